import { defineConfig } from 'vitest/config';
import { writeContractModule } from '../../../contract/generate.mjs';
import { buildDefines } from '../../build-defines.mjs';

// The page's shell modules import the bridge contract's TypeScript view.
writeContractModule();

// The interface in Debian's Chromium: the built page and the static-data mirror on loopback,
// a fake shell bridge and Playwright's fake clock. One file at a time: each drives a browser.
export default defineConfig({
  // Test-side helpers read the catalogue code too, with the bundle's compiled-in values.
  define: buildDefines({}),
  test: {
    include: ['ui/test/browser/**/*.browser.test.ts'],
    environment: 'node',
    globalSetup: ['ui/test/browser/support/global-setup.ts'],
    fileParallelism: false,
    testTimeout: 30000,
    hookTimeout: 60000,
  },
});

import { configDefaults, defineConfig } from 'vitest/config';
import { writeContractModule } from './contract/generate.mjs';
import { buildDefines } from './ui/build-defines.mjs';

// The tests import the bridge contract's TypeScript view.
writeContractModule();

// Unit tests see the same compiled-in values as the bundle, taken from the same defaults.
export default defineConfig({
  define: buildDefines({}),
  test: {
    include: ['ui/test/**/*.test.ts', 'tools/**/*.test.ts'],
    // The browser tests have their own run (npm run test:browser).
    exclude: [...configDefaults.exclude, 'ui/test/browser/**'],
    environment: 'node',
  },
});

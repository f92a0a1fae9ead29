import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vitest/config';
import { writeContractModule } from '../contract/generate.mjs';
import { buildDefines } from '../ui/build-defines.mjs';

// The tests and their fakes import the bridge contract's TypeScript view.
writeContractModule();

// The real app under Xvfb: one file at a time (each starts its own display, driver and app),
// with time limits sized for starting WebKit rather than for unit tests.
// The simulated game loads the bundled catalogue through the interface's data module, which reads
// the bundle's compiled-in values.
export default defineConfig({
  define: buildDefines({}),
  root: fileURLToPath(new URL('..', import.meta.url)),
  test: {
    include: ['e2e/**/*.e2e.ts'],
    environment: 'node',
    pool: 'forks',
    poolOptions: { forks: { singleFork: true } },
    fileParallelism: false,
    testTimeout: 60000,
    hookTimeout: 120000,
    teardownTimeout: 30000,
  },
});

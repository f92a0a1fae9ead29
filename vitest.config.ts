import { configDefaults, defineConfig } from 'vitest/config';
import { buildDefines } from './ui/build-defines.mjs';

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

#!/usr/bin/env node
// Bundles the interface into the folder the host's asset packer embeds:
//   node ui/build.mjs --out DIR [--data-dragon-url URL] [--version X.Y.Z]
import { build } from 'esbuild';
import { mkdir, copyFile } from 'node:fs/promises';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';
import { buildDefines } from './build-defines.mjs';

const uiDir = dirname(fileURLToPath(import.meta.url));
const { values } = parseArgs({
  options: {
    out: { type: 'string' },
    'data-dragon-url': { type: 'string' },
    version: { type: 'string' },
  },
});
if (!values.out) {
  console.error('usage: node ui/build.mjs --out DIR [--data-dragon-url URL] [--version X.Y.Z]');
  process.exit(2);
}
const outDir = resolve(values.out);
const define = buildDefines({ dataDragonUrl: values['data-dragon-url'], version: values.version });

await mkdir(outDir, { recursive: true });
await build({
  entryPoints: { app: join(uiDir, 'src/main.ts') },
  outdir: outDir,
  bundle: true,
  format: 'esm',
  target: 'es2022',
  minify: true,
  sourcemap: false,
  define,
  logLevel: 'warning',
});
await copyFile(join(uiDir, 'index.html'), join(outDir, 'index.html'));
await copyFile(join(uiDir, 'style.css'), join(outDir, 'style.css'));

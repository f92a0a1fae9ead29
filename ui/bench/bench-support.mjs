// What the benchmark scripts share: loading our TypeScript without a build step, and the
// bundled static-data snapshot.
import { build } from 'esbuild';
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { buildDefines } from '../build-defines.mjs';

export const snapshotVersion = '14.10.1';

/** A path relative to this folder, as a file-system path. */
export const benchPath = (relative) => fileURLToPath(new URL(relative, import.meta.url));

/** Bundles a TypeScript entry in memory, with the bundle's compiled-in values, and imports it. */
export async function importTypeScript(relativeEntry) {
  const bundle = await build({
    entryPoints: [benchPath(relativeEntry)],
    bundle: true,
    write: false,
    format: 'esm',
    platform: 'neutral',
    define: buildDefines({}),
    logLevel: 'warning',
  });
  return import(`data:text/javascript;base64,${Buffer.from(bundle.outputFiles[0].text).toString('base64')}`);
}

/** The `data` member of one catalogue file of the snapshot ("champion.json" or "item.json"). */
export function snapshotData(file) {
  return JSON.parse(readFileSync(benchPath(`../../tools/ddragon/${snapshotVersion}/${file}`), 'utf8')).data;
}

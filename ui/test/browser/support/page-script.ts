// One of the interface's modules bundled on the fly for a page's script tag, with the bundle's
// compiled-in values.
import { fileURLToPath } from 'node:url';
import { build } from 'esbuild';
import { buildDefines } from '../../../build-defines.mjs';

/** The module at `entry` and what it imports as one script; its exports become `window[globalName]` when one is given. */
export async function pageScript(entry: URL, globalName?: string): Promise<string> {
  const result = await build({
    entryPoints: [fileURLToPath(entry)],
    bundle: true,
    write: false,
    format: 'iife',
    ...(globalName === undefined ? {} : { globalName }),
    target: 'es2022',
    define: buildDefines({}),
  });
  return result.outputFiles[0]?.text ?? '';
}

#!/usr/bin/env node
// Serves a static-data snapshot on loopback in Data Dragon's URL shapes:
//   node tools/mirror/serve.mjs [--port N] [--dir FOLDER]
// --port 0 (the default) takes a free port; the first line printed is the mirror's URL.
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';
import { startMirror } from './mirror.mjs';

const defaultDir = fileURLToPath(new URL('../ddragon/', import.meta.url));

let values;
try {
  ({ values } = parseArgs({ options: { port: { type: 'string', default: '0' }, dir: { type: 'string', default: defaultDir } } }));
} catch (error) {
  console.error(`${error.message}\nusage: node tools/mirror/serve.mjs [--port N] [--dir FOLDER]`);
  process.exit(2);
}
const port = Number(values.port);
if (!Number.isInteger(port) || port < 0 || port > 65535) {
  console.error(`mirror: not a port: ${values.port}`);
  process.exit(2);
}

const mirror = await startMirror({ dir: values.dir, port });
console.log(mirror.url);
for (const signal of ['SIGINT', 'SIGTERM']) {
  process.once(signal, () => {
    void mirror.close().then(() => process.exit(0));
  });
}

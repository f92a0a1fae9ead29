// A local static-data mirror: serves a snapshot folder in Data Dragon's URL shapes on loopback,
// so the app and the end-to-end tests run without the internet.
//
// The snapshot folder holds versions.json and one folder per version with champion.json and
// item.json. Pictures are placeholders drawn from the catalogue's names. Only the fixed path
// shapes below are answered; nothing of a request ever names a file by itself.

import { readdir, readFile, stat } from 'node:fs/promises';
import { createServer } from 'node:http';
import { join, resolve, sep } from 'node:path';
import { placeholderSvg } from './placeholder.mjs';

const version = String.raw`(\d+(?:\.\d+)*)`;
const versionOnly = new RegExp(`^${version}$`);
const routes = [
  { kind: 'versions', pattern: /^\/api\/versions\.json$/ },
  { kind: 'catalogue', pattern: new RegExp(String.raw`^/cdn/${version}/data/en_US/(champion|item)\.json$`) },
  { kind: 'champion', pattern: new RegExp(String.raw`^/cdn/${version}/img/champion/([A-Za-z0-9]+)\.png$`) },
  { kind: 'item', pattern: new RegExp(String.raw`^/cdn/${version}/img/item/(\d+)\.png$`) },
  { kind: 'splash', pattern: /^\/cdn\/img\/champion\/splash\/([A-Za-z0-9]+)_0\.jpg$/ },
];

function compareVersionsDescending(a, b) {
  const x = a.split('.').map(Number);
  const y = b.split('.').map(Number);
  for (let i = 0; i < Math.max(x.length, y.length); i += 1) {
    const d = (y[i] ?? 0) - (x[i] ?? 0);
    if (d !== 0) return d;
  }
  return 0;
}

/** Serves one snapshot folder. */
export function createMirror(dir) {
  const root = resolve(dir);
  const catalogues = new Map();

  /** A file under the snapshot folder; the resolved path must stay inside it. */
  function snapshotPath(...parts) {
    const path = resolve(root, join(...parts));
    if (!path.startsWith(root + sep)) throw new Error('outside the snapshot');
    return path;
  }

  async function hasCatalogues(v) {
    try {
      await Promise.all(['champion', 'item'].map((name) => stat(snapshotPath(v, `${name}.json`))));
      return true;
    } catch {
      return false;
    }
  }

  /**
   * The versions this snapshot can serve, newest first. The snapshot's versions.json usually
   * lists newer versions than the folders hold, and a client takes the first entry: so only
   * versions with both catalogues are listed, in the file's order.
   */
  async function servedVersions() {
    let listed = [];
    try {
      const parsed = JSON.parse(await readFile(snapshotPath('versions.json'), 'utf8'));
      if (Array.isArray(parsed)) listed = parsed.filter((v) => typeof v === 'string');
    } catch {
      // No list: the folders alone decide.
    }
    const folders = (await readdir(root, { withFileTypes: true }))
      .filter((entry) => entry.isDirectory() && versionOnly.test(entry.name))
      .map((entry) => entry.name);
    const candidates = [...listed, ...folders.filter((f) => !listed.includes(f)).sort(compareVersionsDescending)];
    const served = [];
    for (const v of candidates) {
      if (versionOnly.test(v) && !served.includes(v) && (await hasCatalogues(v))) served.push(v);
    }
    return served;
  }

  /** The parsed `data` member of a version's catalogue, or undefined when there is none. */
  async function catalogueData(v, name) {
    const key = `${v}/${name}`;
    if (!catalogues.has(key)) {
      try {
        const parsed = JSON.parse(await readFile(snapshotPath(v, `${name}.json`), 'utf8'));
        catalogues.set(key, parsed?.data ?? {});
      } catch {
        catalogues.set(key, undefined);
      }
    }
    return catalogues.get(key);
  }

  async function championName(v, id) {
    const champ = (await catalogueData(v, 'champion'))?.[id];
    return typeof champ?.name === 'string' ? champ.name : undefined;
  }

  async function answer(path) {
    for (const { kind, pattern } of routes) {
      const match = pattern.exec(path);
      if (match === null) continue;
      switch (kind) {
        case 'versions':
          return { type: 'application/json; charset=utf-8', body: JSON.stringify(await servedVersions()) };
        case 'catalogue':
          try {
            return { type: 'application/json; charset=utf-8', body: await readFile(snapshotPath(match[1], `${match[2]}.json`)) };
          } catch {
            return undefined;
          }
        case 'champion': {
          const name = Object.hasOwn((await catalogueData(match[1], 'champion')) ?? {}, match[2])
            ? await championName(match[1], match[2])
            : undefined;
          return name === undefined ? undefined : svg('champion', name);
        }
        case 'item': {
          const items = (await catalogueData(match[1], 'item')) ?? {};
          if (!Object.hasOwn(items, match[2])) return undefined;
          const name = items[match[2]]?.name;
          return svg('item', typeof name === 'string' ? name : match[2]);
        }
        case 'splash': {
          // The splash path carries no version: any served version that knows the champion will do.
          for (const v of await servedVersions()) {
            const data = await catalogueData(v, 'champion');
            if (data !== undefined && Object.hasOwn(data, match[1])) {
              return svg('splash', (await championName(v, match[1])) ?? match[1]);
            }
          }
          return undefined;
        }
      }
    }
    return undefined;
  }

  function svg(kind, name) {
    return { type: 'image/svg+xml', body: placeholderSvg(kind, name) };
  }

  return createServer(async (request, response) => {
    response.setHeader('Access-Control-Allow-Origin', '*');
    response.setHeader('Cache-Control', 'no-cache');
    if (request.method === 'OPTIONS') {
      response.writeHead(204, { 'Access-Control-Allow-Methods': 'GET, HEAD', 'Access-Control-Allow-Headers': '*' }).end();
      return;
    }
    if (request.method !== 'GET' && request.method !== 'HEAD') {
      response.writeHead(405, { Allow: 'GET, HEAD' }).end();
      return;
    }
    let found;
    try {
      // Matched undecoded: an encoded "/" or "." can never form a path shape.
      const path = new URL(request.url ?? '/', 'http://mirror').pathname;
      found = await answer(path);
    } catch {
      found = undefined;
    }
    if (found === undefined) {
      response.writeHead(404, { 'Content-Type': 'text/plain; charset=utf-8' }).end('not found\n');
      return;
    }
    response.writeHead(200, { 'Content-Type': found.type, 'Content-Length': Buffer.byteLength(found.body) });
    response.end(request.method === 'HEAD' ? undefined : found.body);
  });
}

/** Starts a mirror on 127.0.0.1; port 0 takes a free port. Resolves with its URL and a closer. */
export async function startMirror({ dir, port = 0 }) {
  const server = createMirror(dir);
  await new Promise((resolveListen, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => resolveListen());
  });
  const address = server.address();
  return {
    url: `http://127.0.0.1:${address.port}`,
    close: () =>
      new Promise((resolveClose) => {
        server.close(() => resolveClose());
        // Clients keep connections alive; the mirror should stop at once.
        server.closeAllConnections();
      }),
  };
}

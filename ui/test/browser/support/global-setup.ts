// Builds the page once against the local static-data mirror and serves both on loopback.
import { execFile } from 'node:child_process';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import type { TestProject } from 'vitest/node';
import { startMirror } from '../../../../tools/mirror/mirror.mjs';
import { serveFolder } from './static-server';

declare module 'vitest' {
  export interface ProvidedContext {
    /** The built page's index.html. */
    pageUrl: string;
    /** The static-data mirror the page was built against. */
    mirrorUrl: string;
  }
}

const root = fileURLToPath(new URL('../../../../', import.meta.url));

export default async function setup(project: TestProject): Promise<() => Promise<void>> {
  const mirror = await startMirror({ dir: join(root, 'tools/ddragon'), port: 0 });
  const bundle = await mkdtemp(join(tmpdir(), 'rarezaru-page-'));
  await promisify(execFile)(process.execPath, ['ui/build.mjs', '--out', bundle, '--data-dragon-url', mirror.url], { cwd: root });
  const page = await serveFolder(bundle);
  project.provide('pageUrl', `${page.url}/index.html`);
  project.provide('mirrorUrl', mirror.url);
  return async () => {
    await Promise.all([page.close(), mirror.close()]);
    await rm(bundle, { recursive: true, force: true });
  };
}

// The static-data service of a test build: the build compiles its address in, so a build pointed at
// a loopback address gets the bundled snapshot served there by the local mirror.
import { existsSync, readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { startMirror } from '../../tools/mirror/mirror.mjs';
import { repoRoot } from '../../tools/harness/app';

export interface StaticDataService {
  /** The base address the build uses. */
  url: string;
  /** Stops the mirror this call started; nothing when the service was already there. */
  close: () => Promise<void>;
}

/** The static-data address compiled into the build that holds `binary`, read from its CMake cache. */
export function compiledStaticDataUrl(binary: string): string | undefined {
  for (let dir = dirname(binary); dir !== dirname(dir); dir = dirname(dir)) {
    const cache = join(dir, 'CMakeCache.txt');
    if (!existsSync(cache)) continue;
    return /^RAREZARU_DATA_DRAGON_URL:[A-Z]+=(.*)$/m.exec(readFileSync(cache, 'utf8'))?.[1]?.trim();
  }
  return undefined;
}

async function answersVersions(url: string): Promise<boolean> {
  const response = await fetch(`${url}/api/versions.json`, { signal: AbortSignal.timeout(5000) }).catch(() => undefined);
  return response?.ok === true;
}

/**
 * Serves the bundled snapshot where the build looks for static data, when that is a loopback
 * address. A mirror already answering there (another run's) serves the same snapshot and is used
 * as it is. A build against the real service needs no mirror, and fails here when that service
 * cannot be reached: the views under test need the catalogue.
 */
export async function staticDataFor(binary: string): Promise<StaticDataService> {
  const url = compiledStaticDataUrl(binary);
  if (!url) throw new Error(`no RAREZARU_DATA_DRAGON_URL in the CMake cache above ${binary}`);
  const loopback = /^http:\/\/127\.0\.0\.1:(\d+)\/?$/.exec(url);
  if (!loopback) {
    if (await answersVersions(url)) return { url, close: async () => undefined };
    throw new Error(`${url} cannot be reached: configure the test build with -DRAREZARU_DATA_DRAGON_URL=http://127.0.0.1:PORT (./test does)`);
  }
  try {
    const mirror = await startMirror({ dir: join(repoRoot, 'tools/ddragon'), port: Number(loopback[1]) });
    return { url, close: () => mirror.close() };
  } catch (error) {
    if (await answersVersions(url)) return { url, close: async () => undefined };
    throw error;
  }
}

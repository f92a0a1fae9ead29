// The values the bundle shares with the host. CMake passes them on the command line, so the page,
// the CSP and the update check can never disagree. Unit tests and benchmarks, which run without
// CMake, read the same defaults out of CMakeLists.txt, so those values still have one source.
import { readFileSync } from 'node:fs';

function cmakeDefaults() {
  const text = readFileSync(new URL('../CMakeLists.txt', import.meta.url), 'utf8');
  const version = /project\(\s*rarezaru\s+VERSION\s+([0-9.]+)/.exec(text)?.[1];
  const dataDragonUrl = /set\(\s*RAREZARU_DATA_DRAGON_URL\s+"([^"]+)"/.exec(text)?.[1];
  if (!version || !dataDragonUrl) {
    throw new Error('CMakeLists.txt no longer declares the project version and RAREZARU_DATA_DRAGON_URL where build-defines.mjs looks');
  }
  return { version, dataDragonUrl };
}

export const { version: defaultVersion, dataDragonUrl: defaultDataDragonUrl } = cmakeDefaults();

export function buildDefines({ dataDragonUrl = defaultDataDragonUrl, version = defaultVersion }) {
  return {
    __RAREZARU_DATA_DRAGON_URL__: JSON.stringify(dataDragonUrl),
    __RAREZARU_VERSION__: JSON.stringify(version),
  };
}

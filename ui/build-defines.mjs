// The values the bundle shares with the host. CMake passes them on the command line, so the page,
// the CSP and the update check can never disagree; the defaults here mirror CMake's for unit tests.
export const defaultDataDragonUrl = 'https://ddragon.leagueoflegends.com';
export const defaultVersion = '0.3.0';

export function buildDefines({ dataDragonUrl = defaultDataDragonUrl, version = defaultVersion }) {
  return {
    __RAREZARU_DATA_DRAGON_URL__: JSON.stringify(dataDragonUrl),
    __RAREZARU_VERSION__: JSON.stringify(version),
  };
}

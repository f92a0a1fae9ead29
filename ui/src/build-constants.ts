// Replaced at build time by the values CMake compiles into the host.
declare const __RAREZARU_DATA_DRAGON_URL__: string;
declare const __RAREZARU_VERSION__: string;

/** Base URL of the static-data service, without a trailing slash. */
export const dataDragonBaseUrl: string = __RAREZARU_DATA_DRAGON_URL__.replace(/\/+$/, '');
/** The program version, e.g. "0.3.0". */
export const programVersion: string = __RAREZARU_VERSION__;

// Loads the catalogue of the current game version from Data Dragon. The members of the raw
// downloads that the builder reads are kept in local storage, one entry per version, so a start
// on a known version needs only the small version list. The load either yields a whole catalogue or fails; never a part of one.

import { dataDragonBaseUrl } from '../build-constants';
import { buildStaticData, readMembers } from './catalogue-build';
import type { FetchLike, LoadOptions, RawCatalogue, StaticData, StorageLike } from './catalogue-types';
import { isJsonObject } from './json-object';

/** The version is placed in request paths and a storage key, so it must look like one. */
const versionPattern = /^\d+(?:\.\d+)*$/;

const cacheKeyPrefix = 'rs-static-';

export function cacheKey(version: string): string {
  return `${cacheKeyPrefix}${version}`;
}

/** Orders dotted versions by their numbers, part by part: "14.10.1" is newer than "14.9.3". */
function compareVersions(a: string, b: string): number {
  const left = a.split('.').map(Number);
  const right = b.split('.').map(Number);
  for (let i = 0; i < Math.max(left.length, right.length); i += 1) {
    const difference = (left[i] ?? 0) - (right[i] ?? 0);
    if (difference !== 0) return difference;
  }
  return 0;
}

/** The versions with an entry in storage, newest first; none when storage cannot be listed. */
function cachedVersions(storage: StorageLike): string[] {
  const versions: string[] = [];
  try {
    for (let i = 0; i < storage.length; i += 1) {
      const key = storage.key(i);
      if (key === null || !key.startsWith(cacheKeyPrefix)) continue;
      const version = key.slice(cacheKeyPrefix.length);
      if (versionPattern.test(version)) versions.push(version);
    }
  } catch {
    return [];
  }
  return versions.sort((a, b) => compareVersions(b, a));
}

async function fetchJson(fetchFn: FetchLike, url: string, again = false): Promise<unknown> {
  const response = await (again ? fetchFn(url, { cache: 'no-store' }) : fetchFn(url));
  if (!response.ok) throw new Error(`${url}: status ${response.status}`);
  return JSON.parse(await response.text()) as unknown;
}

async function fetchCatalogueData(fetchFn: FetchLike, url: string): Promise<Readonly<Record<string, unknown>>> {
  const body = await fetchJson(fetchFn, url);
  const data = isJsonObject(body) ? body['data'] : undefined;
  if (!isJsonObject(data)) throw new Error(`${url}: no data object`);
  return data;
}

/** The cached raw catalogue, or undefined when the entry is missing, unreadable or malformed. */
function readCache(storage: StorageLike | null, key: string): RawCatalogue | undefined {
  if (storage === null) return undefined;
  try {
    const text = storage.getItem(key);
    if (text === null || text === '') return undefined;
    const value = JSON.parse(text) as unknown;
    if (!isJsonObject(value)) return undefined;
    const { champs, items } = value;
    return isJsonObject(champs) && isJsonObject(items) ? { champs, items } : undefined;
  } catch {
    return undefined;
  }
}

function writeCache(storage: StorageLike | null, version: string, raw: RawCatalogue): void {
  if (storage === null) return;
  try {
    const kept = readMembers(raw);
    storage.setItem(cacheKey(version), JSON.stringify({ champs: kept.champs, items: kept.items }));
  } catch {
    // Full or refused storage costs only the next start's download.
    return;
  }
  removeOlderEntries(storage, version);
}

/**
 * Drops the entries of versions older than the one just kept. Each patch's entry is a few hundred
 * kilobytes and the origin's storage is a few megabytes, so without this the storage fills within
 * months and from then on every start downloads the catalogues again. Only the newest entry is
 * read, by a start on the same version or one without the service.
 */
function removeOlderEntries(storage: StorageLike, version: string): void {
  try {
    for (const older of cachedVersions(storage).filter((cached) => compareVersions(cached, version) < 0)) {
      storage.removeItem(cacheKey(older));
    }
  } catch {
    // An entry left behind costs only its space.
  }
}

function pageStorage(): StorageLike | null {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    // Reading localStorage itself throws where the page may not use storage.
    return null;
  }
}

function pageFetch(): FetchLike {
  return (url, init) => globalThis.fetch(url, init);
}

/**
 * Loads the catalogue: the version list, then the cached raw data of that version or, without a
 * usable entry, both English catalogues at once. Rejects when no whole catalogue can be built.
 */
export async function loadStaticData(options: LoadOptions = {}): Promise<StaticData> {
  const fetchFn = options.fetch ?? pageFetch();
  const storage = options.storage === undefined ? pageStorage() : options.storage;
  const baseUrl = options.baseUrl ?? dataDragonBaseUrl;

  // The document preloads this same address (ui/build.mjs), so on a page start the answer is
  // usually in hand by now; a different address here would send the request twice.
  const versions = await fetchJson(fetchFn, `${baseUrl}/api/versions.json`, options.again);
  const version: unknown = Array.isArray(versions) ? versions[0] : undefined;
  if (typeof version !== 'string' || !versionPattern.test(version)) {
    throw new Error('the version list names no version');
  }

  const key = cacheKey(version);
  const cached = readCache(storage, key);
  if (cached !== undefined) {
    try {
      return buildStaticData(version, cached);
    } catch {
      // An entry that no longer builds is as good as absent: download it again.
    }
  }

  const dataUrl = `${baseUrl}/cdn/${version}/data/en_US`;
  const [champs, items] = await Promise.all([
    fetchCatalogueData(fetchFn, `${dataUrl}/champion.json`),
    fetchCatalogueData(fetchFn, `${dataUrl}/item.json`),
  ]);
  const raw: RawCatalogue = { champs, items };
  const data = buildStaticData(version, raw);
  // Cached only once it builds, so a broken download is never kept for the next start.
  writeCache(storage, version, raw);
  return data;
}

/**
 * The newest catalogue an earlier start kept, built without the network, for a start that cannot
 * load the current one: undefined when storage holds none that builds.
 */
export function loadNewestCached(options: Pick<LoadOptions, 'storage'> = {}): StaticData | undefined {
  const storage = options.storage === undefined ? pageStorage() : options.storage;
  if (storage === null) return undefined;
  for (const version of cachedVersions(storage)) {
    const cached = readCache(storage, cacheKey(version));
    if (cached === undefined) continue;
    try {
      return buildStaticData(version, cached);
    } catch {
      // An entry that no longer builds: an older one may still do.
    }
  }
  return undefined;
}

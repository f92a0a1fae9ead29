// The static game catalogue: champions and items of the current game version, loaded from
// Data Dragon and cached per version in local storage.
export type {
  Champion,
  ChampionBase,
  ChampionInfo,
  FetchLike,
  Item,
  LoadOptions,
  RawCatalogue,
  StaticData,
  StatsAtLevel,
  StorageLike,
} from './catalogue-types';
export { buildStaticData, isFinalForm, normalizeName } from './catalogue-build';
export { cacheKey, loadNewestCached, loadStaticData } from './catalogue-load';
export {
  championIconUrl,
  championSplashUrl,
  findChampion,
  findItem,
  isCompleteBoots,
  isCompletedItem,
  itemIconUrl,
  statsAtLevel,
} from './catalogue-lookup';

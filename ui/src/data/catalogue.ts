// The static game catalogue: champions and items of the current game version.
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

import type { Champion, Item, LoadOptions, RawCatalogue, StaticData, StatsAtLevel } from './catalogue-types';

const notYet = (): never => {
  throw new Error('not yet');
};

export function normalizeName(text: string): string {
  return text.toLowerCase().replace(/[^a-z0-9]/g, '');
}
export function isFinalForm(_rawItem: unknown): boolean {
  return notYet();
}
export function buildStaticData(_version: string, _raw: RawCatalogue): StaticData {
  return notYet();
}
export function loadStaticData(_options: LoadOptions = {}): Promise<StaticData> {
  return notYet();
}
export function findChampion(_data: StaticData, _nameOrId: string): Champion | undefined {
  return notYet();
}
export function findItem(_data: StaticData, _name: string): Item | undefined {
  return notYet();
}
export function championIconUrl(_data: StaticData, _champion: Champion): string {
  return notYet();
}
export function itemIconUrl(_data: StaticData, _itemId: number): string {
  return notYet();
}
export function championSplashUrl(_champion: Champion): string {
  return notYet();
}
export function statsAtLevel(_champion: Champion, _level?: number, _items: readonly Item[] = []): StatsAtLevel {
  return notYet();
}
export function isCompleteBoots(_item: Item): boolean {
  return notYet();
}
export function isCompletedItem(_item: Item): boolean {
  return notYet();
}

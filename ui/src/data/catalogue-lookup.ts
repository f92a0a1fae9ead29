// Reading the built catalogue: name lookups, image URLs, stats at a level, item predicates.
// Nothing here throws or changes the catalogue.

import { dataDragonBaseUrl } from '../build-constants';
import { normalizeName } from './catalogue-build';
import type { Champion, Item, StaticData, StatsAtLevel } from './catalogue-types';
import { flatItemStat } from './item-stats';

const maxLevel = 18;
const completeBootsMinGold = 900;

/** The champion under a display name or Data Dragon id, in any case and punctuation. */
export function findChampion(data: StaticData, nameOrId: string): Champion | undefined {
  return data.champByName.get(normalizeName(nameOrId));
}

/** The purchasable map-11 item under a name, in any case and punctuation. */
export function findItem(data: StaticData, name: string): Item | undefined {
  return data.itemByName.get(normalizeName(name));
}

export function championIconUrl(data: StaticData, champion: Champion): string {
  return `${dataDragonBaseUrl}/cdn/${data.version}/img/champion/${encodeURIComponent(champion.id)}.png`;
}

export function itemIconUrl(data: StaticData, itemId: number): string {
  return `${dataDragonBaseUrl}/cdn/${data.version}/img/item/${itemId}.png`;
}

/** The splash art carries no version in its path. */
export function championSplashUrl(champion: Champion): string {
  return `${dataDragonBaseUrl}/cdn/img/champion/splash/${encodeURIComponent(champion.id)}_0.jpg`;
}

/** The game's growth curve: exactly 17 × perLevel at level 18, 0.72 × perLevel at level 2. */
function grown(base: number, perLevel: number, level: number): number {
  const steps = level - 1;
  return base + perLevel * steps * (0.7025 + 0.0175 * steps);
}

/**
 * A champion's stats at a level (absent or 0 counts as 1, clamped to 1..18, fractions kept)
 * plus the flat modifiers of each listed item, once per occurrence.
 */
export function statsAtLevel(champion: Champion, level?: number, items: readonly Item[] = []): StatsAtLevel {
  const wanted = level === undefined || Number.isNaN(level) || level === 0 ? 1 : level;
  const at = Math.min(maxLevel, Math.max(1, wanted));
  const { base } = champion;
  let hp = grown(base.hp, base.hpperlevel, at);
  let armor = grown(base.armor, base.armorperlevel, at);
  let mr = grown(base.spellblock, base.spellblockperlevel, at);
  let ad = grown(base.attackdamage, base.attackdamageperlevel, at);
  let ap = 0;
  for (const item of items) {
    hp += flatItemStat(item, 'hp');
    armor += flatItemStat(item, 'armor');
    mr += flatItemStat(item, 'mr');
    ad += flatItemStat(item, 'ad');
    ap += flatItemStat(item, 'ap');
  }
  return { hp, armor, mr, ad, ap };
}

/** Boots of 900 gold or more; the basic boots are not complete. */
export function isCompleteBoots(item: Item): boolean {
  return item.tags.includes('Boots') && item.gold >= completeBootsMinGold;
}

/** An item that fills a build slot: one in its final form, or complete boots. */
export function isCompletedItem(item: Item): boolean {
  return item.finalForm || isCompleteBoots(item);
}

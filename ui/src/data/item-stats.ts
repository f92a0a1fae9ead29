// The flat item modifiers the analysis reads, under the names the static-data service gives them.
import type { Item } from './catalogue-types';

export const itemStatKeys = {
  hp: 'FlatHPPoolMod',
  armor: 'FlatArmorMod',
  mr: 'FlatSpellBlockMod',
  ad: 'FlatPhysicalDamageMod',
  ap: 'FlatMagicDamageMod',
} as const;

export type ItemStat = keyof typeof itemStatKeys;

/** The item's flat modifier of `stat`, 0 when it has none. */
export function flatItemStat(item: Item, stat: ItemStat): number {
  return item.stats[itemStatKeys[stat]] ?? 0;
}

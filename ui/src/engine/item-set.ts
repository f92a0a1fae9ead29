// The item set the game client keeps for a champion, made from the plan, so that the in-game shop
// shows the build as a recommended set. Pure: the host writes it (send_item_set).
import { findItem, type Champion, type StaticData } from '../data/catalogue';
import type { BuildPlan } from './planner';
import type { Recommendation } from './recommendations';

/** Summoner's Rift, as the game client numbers its maps. */
export const summonersRiftMapId = 11;
/** The longest block label the shop shows whole. */
export const blockLabelLimit = 32;
/** The enemies named in the title before it trails off. */
const namedEnemies = 3;

export interface ItemSetItem {
  readonly id: string;
  readonly count: number;
}

export interface ItemSetBlock {
  readonly type: string;
  readonly items: readonly ItemSetItem[];
}

/** One item set as the host's send_item_set takes it. */
export interface ItemSet {
  readonly title: string;
  readonly associatedChampions: readonly number[];
  readonly associatedMaps: readonly number[];
  readonly blocks: readonly ItemSetBlock[];
}

/** What a set is made from: the player's champion, the enemies known so far, the plan and its counters. */
export interface ItemSetInput {
  readonly catalogue: StaticData;
  readonly me: Champion;
  readonly enemies: readonly (Champion | undefined)[];
  readonly plan: BuildPlan;
  readonly recs: readonly Recommendation[];
}

/** Shortens a label to what the shop shows: "Penetration vs their frontli…". */
export function blockLabel(text: string): string {
  return text.length <= blockLabelLimit ? text : `${text.slice(0, blockLabelLimit - 1).trimEnd()}…`;
}

/** "Rarezaru vs Zed, Aatrox, Ahri, …", or "Rarezaru plan" before any enemy is known. */
export function itemSetTitle(enemies: readonly (Champion | undefined)[]): string {
  const names = enemies.flatMap((champ) => (champ ? [champ.name] : []));
  if (names.length === 0) return 'Rarezaru plan';
  const shown = names.slice(0, namedEnemies).join(', ');
  return `Rarezaru vs ${shown}${names.length > namedEnemies ? ', …' : ''}`;
}

/** The items in order of first appearance, an id that comes again counted on its first entry. */
function itemsOf(ids: readonly number[]): ItemSetItem[] {
  const counts = new Map<number, number>();
  for (const id of ids) counts.set(id, (counts.get(id) ?? 0) + 1);
  return [...counts].map(([id, count]) => ({ id: String(id), count }));
}

/**
 * The set for this champion on Summoner's Rift: the six-item plan in order, then a block per
 * counter with its items, labelled with the counter's title, then the first item's components.
 * A counter none of whose items the catalogue knows, and an item built from nothing, add no block.
 */
export function makeItemSet(input: ItemSetInput): ItemSet {
  const { catalogue, me, plan } = input;
  const blocks: ItemSetBlock[] = [];
  if (plan.slots.length > 0) blocks.push({ type: 'Six-item plan', items: itemsOf(plan.slots.map((slot) => slot.item.id)) });
  for (const rec of input.recs) {
    const ids = rec.items.flatMap((name) => {
      const item = findItem(catalogue, name);
      return item ? [item.id] : [];
    });
    if (ids.length > 0) blocks.push({ type: blockLabel(rec.title), items: itemsOf(ids) });
  }
  const first = plan.slots[0]?.item;
  if (first && first.from.length > 0) blocks.push({ type: blockLabel(`${first.name} parts`), items: itemsOf(first.from) });
  return {
    title: itemSetTitle(input.enemies),
    associatedChampions: [Number(me.key)],
    associatedMaps: [summonersRiftMapId],
    blocks,
  };
}

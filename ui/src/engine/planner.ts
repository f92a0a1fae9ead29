// The six-item build plan: owned completed items, a pair of boots, the counter items the
// recommendations ask for and core items, in the order to buy them, with the threat answer moved
// to its target slot, the next item's components and the changes against the previous plan.
// Pure: nothing is remembered between calls, and the inputs are never changed.
import {
  findItem,
  isCompleteBoots,
  isCompletedItem,
  type Champion,
  type Item,
  type StaticData,
} from '../data/catalogue';
import { coreItemsByClass, type ChampionClass } from '../data/knowledge';
import type { MetaStore } from '../data/meta-store';
import type { LiveItem } from '../data/game-interfaces';
import { roundHalfUp } from '../data/numbers';
import type { Recommendation } from './recommendations';

/** A build has six item slots. */
export const maxPlanSlots = 6;

/** Statistics games a champion needs before its core items come from them. */
const minCoreGames = 8;
/** Below this many core candidates the class's curated list fills in. */
const minCoreCandidates = 4;
/** Components cheaper than this are not worth an extra trip to the shop. */
const minUrgentComponentGold = 600;

export type PlanRole = 'boots' | 'core' | 'counter' | 'owned';
export type PlanStatus = 'owned' | 'next' | 'planned';

export interface PlanInput {
  readonly S: StaticData;
  readonly me: Champion;
  readonly cls: ChampionClass;
  /** The recommendations, in the order `buildRecommendations` gives them. */
  readonly recs: readonly Recommendation[];
  /** The player's inventory; empty before the game. */
  readonly owned: readonly LiveItem[];
  readonly meta?: MetaStore | undefined;
  /** The slot item ids of the previous plan; absent when there is none. */
  readonly prevSlots?: readonly number[] | undefined;
  /** Whether the top threat asks for its component now; absent before the game. */
  readonly componentNow?: boolean | undefined;
}

export interface PlanSlot {
  readonly item: Item;
  readonly role: PlanRole;
  readonly reason: string;
  readonly status: PlanStatus;
  /** 1 to 6: owned slots first, then the buy order. */
  readonly order: number;
}

export interface NextItem {
  readonly slot: PlanSlot;
  /** The player's components that belong to the item's recipe (two levels deep). */
  readonly have: readonly Item[];
  /** The recipe's first-level components the player does not have. */
  readonly missing: readonly Item[];
  readonly goldNeeded: number;
}

export interface UrgentComponent {
  readonly item: Item;
  /** The threat recommendation's title. */
  readonly because: string;
}

export interface PlanChange {
  readonly text: string;
  readonly removed?: number;
  readonly added?: number;
}

export interface BuildPlan {
  /** At most six, sorted by `order`. */
  readonly slots: readonly PlanSlot[];
  readonly next: NextItem | undefined;
  /** The second and third items of the buy order. */
  readonly then: readonly PlanSlot[];
  /** "data" when the core came from the statistics, else "curated". */
  readonly source: 'data' | 'curated';
  readonly changes: readonly PlanChange[];
  readonly urgent: UrgentComponent | undefined;
}

/** The most plan changes remembered. */
export const changeHistoryLimit = 5;

/**
 * What the controller keeps of its plans from one build to the next, and forgets together when
 * no game or champion select is in progress: the last plan's slot ids, the recent changes (newest
 * first), and the enemy pinned as the threat the plans answer.
 */
export interface PlanMemory {
  readonly prevSlots: readonly number[] | undefined;
  readonly changeHistory: readonly PlanChange[];
  readonly pinnedThreatId: string | undefined;
}

/** The memory before any plan, and after it is forgotten. */
export const emptyPlanMemory: PlanMemory = { prevSlots: undefined, changeHistory: [], pinnedThreatId: undefined };

/** The memory after a plan: its slot ids, and its changes in front of the old ones, at most five. */
export function rememberPlan(memory: PlanMemory, plan: BuildPlan | undefined): PlanMemory {
  if (!plan) return memory;
  const changeHistory =
    plan.changes.length > 0 ? [...plan.changes, ...memory.changeHistory].slice(0, changeHistoryLimit) : memory.changeHistory;
  return { ...memory, prevSlots: plan.slots.map((slot) => slot.item.id), changeHistory };
}

interface PlanCandidate {
  readonly item: Item;
  readonly reason: string;
}

/** A slot before it is numbered. */
interface DraftSlot {
  readonly item: Item;
  readonly role: PlanRole;
  readonly reason: string;
  readonly owned: boolean;
}

/** The items without later repeats of an id, in the order of first occurrence. */
export function dedupeById(items: readonly Item[]): Item[] {
  const seen = new Set<number>();
  return items.filter((item) => {
    if (seen.has(item.id)) return false;
    seen.add(item.id);
    return true;
  });
}

/** Lays out the player's six-item build; see the module comment for what goes in. */
export function planBuild(input: PlanInput): BuildPlan {
  const { S, recs } = input;
  const inventory = resolveIds(S, input.owned.map((entry) => entry.itemID));
  const ownedCompleted = dedupeById(inventory.filter(isCompletedItem));
  const ownedComponents = inventory.filter((item) => !isCompletedItem(item) && item.gold > 0);
  const hasBoots = ownedCompleted.some(isCompleteBoots);

  const { core, source } = coreCandidates(input);
  const bootsRec = recs.find((rec) => rec.id === 'boots');
  const bootsItem = bootsRec && firstResolving(S, bootsRec.items, () => true);
  const counters = counterCandidates(S, recs);

  const drafts: DraftSlot[] = [];
  const addSlot = (item: Item, role: PlanRole, reason: string, owned: boolean): void => {
    if (drafts.some((d) => d.item.id === item.id) || drafts.length >= maxPlanSlots) return;
    if (role === 'boots' && hasBoots && !ownedCompleted.some((o) => o.id === item.id)) return;
    drafts.push({ item, role, reason, owned });
  };
  for (const item of ownedCompleted) {
    const asCore = core.find((c) => c.item.id === item.id);
    const asCounter = [...counters.severe, ...counters.moderate].find((c) => c.item.id === item.id);
    const role: PlanRole = isCompleteBoots(item) ? 'boots' : asCore ? 'core' : asCounter ? 'counter' : 'owned';
    addSlot(item, role, asCore?.reason ?? asCounter?.reason ?? 'In your inventory', true);
  }
  if (!hasBoots && bootsRec && bootsItem) addSlot(bootsItem, 'boots', bootsRec.reason, false);
  for (const c of counters.severe) addSlot(c.item, 'counter', c.reason, false);
  for (const c of core) addSlot(c.item, 'core', c.reason, false);
  for (const c of counters.moderate) addSlot(c.item, 'counter', c.reason, false);

  const ownedSlots = drafts.filter((d) => d.owned);
  const buyOrder = buyOrderOf(
    drafts.filter((d) => !d.owned),
    ownedCompleted.every(isCompleteBoots),
    counters.severe,
  );

  const threatRec = recs.find((rec) => rec.id === 'threat');
  const threatItem = threatRec && firstResolving(S, threatRec.items, isCompletedItem);
  if (threatRec?.slot !== undefined && threatItem) {
    moveThreatItem(buyOrder, threatItem, threatRec.slot - 1 - ownedCompleted.length);
  }

  const numbered: PlanSlot[] = [
    ...ownedSlots.map((d, i) => toSlot(d, 'owned', i + 1)),
    ...buyOrder.map((d, i) => toSlot(d, i === 0 ? 'next' : 'planned', ownedSlots.length + i + 1)),
  ];
  const firstToBuy = numbered[ownedSlots.length];

  return {
    slots: numbered,
    next: firstToBuy && nextItemOf(S, firstToBuy, ownedComponents),
    then: numbered.slice(ownedSlots.length + 1, ownedSlots.length + 3),
    source,
    changes: input.prevSlots ? planChanges(S, input.prevSlots, numbered.map((s) => s.item.id)) : [],
    urgent:
      input.componentNow && threatRec && threatItem && !ownedCompleted.some((o) => o.id === threatItem.id)
        ? urgentComponentOf(S, threatItem, ownedComponents, threatRec.title)
        : undefined,
  };
}

function resolveIds(S: StaticData, ids: readonly number[]): Item[] {
  const items: Item[] = [];
  for (const id of ids) {
    const item = S.itemById.get(id);
    if (item) items.push(item);
  }
  return items;
}

function firstResolving(
  S: StaticData,
  names: readonly string[],
  accept: (item: Item) => boolean,
): Item | undefined {
  for (const name of names) {
    const item = findItem(S, name);
    if (item && accept(item)) return item;
  }
  return undefined;
}

function coreCandidates(input: PlanInput): { core: PlanCandidate[]; source: 'data' | 'curated' } {
  const { S, me, cls } = input;
  const core: PlanCandidate[] = [];
  let source: 'data' | 'curated' = 'curated';
  const stats = input.meta?.champStats(me.id);
  if (stats && stats.games >= minCoreGames) {
    source = 'data';
    for (const entry of stats.top) {
      const item = S.itemById.get(entry.id);
      if (!item || isCompleteBoots(item)) continue;
      const pct = roundHalfUp((entry.picks * 100) / stats.games);
      core.push({ item, reason: `Core - ${pct}% of Diamond+ ${me.name} games` });
    }
  }
  if (core.length < minCoreCandidates) {
    for (const name of coreItemsByClass[cls]) {
      const item = findItem(S, name);
      if (item && !core.some((c) => c.item.id === item.id)) core.push({ item, reason: `Core ${cls} item` });
    }
  }
  return { core, source };
}

// Each counter record claims its first completed item; a later record wanting the same item
// adds nothing, so the more severe (then earlier) record keeps it.
function counterCandidates(
  S: StaticData,
  recs: readonly Recommendation[],
): { severe: PlanCandidate[]; moderate: PlanCandidate[] } {
  const severe: PlanCandidate[] = [];
  const moderate: PlanCandidate[] = [];
  const claimed = new Set<number>();
  for (const rec of recs) {
    if (rec.id === 'boots' || rec.severity < 2) continue;
    const item = firstResolving(S, rec.items, isCompletedItem);
    if (!item || claimed.has(item.id)) continue;
    claimed.add(item.id);
    (rec.severity === 3 ? severe : moderate).push({ item, reason: `${rec.title} - ${rec.reason}` });
  }
  return { severe, moderate };
}

// Without a completed item besides boots the player's power spike comes first; then boots,
// the pressing counters, the core and whatever is left.
function buyOrderOf(
  planned: readonly DraftSlot[],
  coreFirst: boolean,
  severe: readonly PlanCandidate[],
): DraftSlot[] {
  const order: DraftSlot[] = [];
  const place = (slot: DraftSlot | undefined): void => {
    if (slot && !order.includes(slot)) order.push(slot);
  };
  if (coreFirst) place(planned.find((d) => d.role === 'core'));
  planned.filter((d) => d.role === 'boots').forEach(place);
  planned.filter((d) => d.role === 'counter' && severe.some((c) => c.item.id === d.item.id)).forEach(place);
  planned.filter((d) => d.role === 'core').forEach(place);
  planned.forEach(place);
  return order;
}

// The target slot counts the owned completed items, so the position within the buy order is
// the slot less those; it is held inside the order.
function moveThreatItem(buyOrder: DraftSlot[], threatItem: Item, position: number): void {
  const at = buyOrder.findIndex((d) => d.item.id === threatItem.id);
  if (at < 0) return;
  const [slot] = buyOrder.splice(at, 1) as [DraftSlot];
  buyOrder.splice(Math.min(Math.max(position, 0), buyOrder.length), 0, slot);
}

function toSlot(draft: DraftSlot, status: PlanStatus, order: number): PlanSlot {
  return { item: draft.item, role: draft.role, reason: draft.reason, status, order };
}

function nextItemOf(S: StaticData, slot: PlanSlot, ownedComponents: readonly Item[]): NextItem {
  const firstLevel = resolveIds(S, slot.item.from);
  const recipe = new Set<number>();
  for (const component of firstLevel) {
    recipe.add(component.id);
    component.from.forEach((id) => recipe.add(id));
  }
  const have = dedupeById(ownedComponents.filter((item) => recipe.has(item.id)));
  const missing = firstLevel.filter((component) => !have.some((h) => h.id === component.id));
  const haveGold = have.reduce((sum, item) => sum + item.gold, 0);
  return { slot, have, missing, goldNeeded: Math.max(0, slot.item.gold - haveGold) };
}

function urgentComponentOf(
  S: StaticData,
  threatItem: Item,
  ownedComponents: readonly Item[],
  because: string,
): UrgentComponent | undefined {
  for (const id of threatItem.from) {
    const component = S.itemById.get(id);
    if (!component || component.gold < minUrgentComponentGold) continue;
    if (ownedComponents.some((owned) => owned.id === id)) continue;
    return { item: component, because };
  }
  return undefined;
}

// Added and removed ids pair up by position, so a swap reads as one change.
function planChanges(S: StaticData, prev: readonly number[], current: readonly number[]): PlanChange[] {
  const added = current.filter((id) => !prev.includes(id));
  const removed = prev.filter((id) => !current.includes(id));
  const nameOf = (id: number): string => S.itemById.get(id)?.name ?? String(id);
  const changes: PlanChange[] = [];
  for (let i = 0; i < Math.max(added.length, removed.length); i += 1) {
    const a = added[i];
    const r = removed[i];
    if (a !== undefined && r !== undefined) changes.push({ text: `${nameOf(r)} -> ${nameOf(a)}`, removed: r, added: a });
    else if (a !== undefined) changes.push({ text: `+ ${nameOf(a)}`, added: a });
    else if (r !== undefined) changes.push({ text: `- ${nameOf(r)}`, removed: r });
  }
  return changes;
}

// Queries over one champion's statistics, the store's one way into them: each finds the champion's
// entry itself and reads it through the file's forgiving readers. Each answers only when the
// sample behind it is large enough; below its threshold it answers undefined (or 0, or an empty
// list), never a guess.

import type { MetaChampionEntry, MetaChampions } from './meta-file';
import { isJsonObject } from './json-object';
import { countMember, itemRecord, itemRecordsAscending, objectMember } from './meta-file';

/** Smallest samples behind each answer. */
export const metaThresholds = {
  /** Champion games before `champStats` answers. */
  statsGames: 5,
  /** Picks of an item before it counts as a core item. */
  coreItemPicks: 3,
  /** Recorded build positions (or timed purchases) before `ord` (or `avgMin`) is given. */
  slotSamples: 3,
  /** Champion games before `pickRate` answers. */
  pickRateGames: 8,
  /** Item picks before `pickRate` answers. */
  pickRatePicks: 2,
  /** Item picks before `itemWinRate` answers. */
  winRatePicks: 3,
  /** Bucket games before `bucketRate` and `bucketTop` answer. */
  bucketGames: 5,
  /** Item picks in a bucket before `bucketRate` answers or `bucketTop` lists it. */
  bucketPicks: 2,
  /** Counted purchases before `defensiveResponseRate` answers. */
  responseTotal: 10,
} as const;

/** At most this many core items are kept. */
const coreItemCount = 6;
/** Build position given to items whose position is unknown, so they sort after every known one. */
const unknownOrd = 9;

/** One core item of a champion. */
export interface CoreItemStat {
  readonly id: number;
  readonly picks: number;
  readonly wins: number;
  /** Average build position from 1 to 3; undefined with fewer than 3 recorded positions. */
  readonly ord: number | undefined;
  /** Average game minute of the purchase; undefined with fewer than 3 timed purchases. */
  readonly avgMin: number | undefined;
}

/** A champion's games, win rate and up to six most-picked items in build order. */
export interface ChampStats {
  readonly games: number;
  readonly winrate: number;
  readonly top: readonly CoreItemStat[];
}

/** One item bought in a bucket's games. */
export interface BucketTopEntry {
  readonly id: number;
  readonly picks: number;
  readonly wins: number;
  /** Picks divided by the bucket's games. */
  readonly rate: number;
  /** Wins divided by picks. */
  readonly winrate: number;
}

/** The share of defensive next purchases after a situation, and how many purchases were counted. */
export interface DefensiveResponse {
  readonly rate: number;
  readonly total: number;
}

/**
 * The key under which `agg` holds a champion: the exact id, else the first key (in the file's
 * order) equal to it ignoring letter case, else the id itself, which then finds nothing.
 */
export function findAggKey(agg: MetaChampions, championId: string): string {
  if (Object.hasOwn(agg, championId)) return championId;
  const wanted = championId.toLowerCase();
  return Object.keys(agg).find((key) => key.toLowerCase() === wanted) ?? championId;
}

/** The champion's entry, or undefined when the file has none (or a malformed one). */
function championEntry(agg: MetaChampions, championId: string): MetaChampionEntry | undefined {
  const key = findAggKey(agg, championId);
  if (!Object.hasOwn(agg, key)) return undefined;
  const entry: unknown = agg[key];
  return isJsonObject(entry) ? entry : undefined;
}

function coreCandidate(id: number, record: object, slot: object): CoreItemStat {
  const o1 = countMember(slot, 'o1');
  const o2 = countMember(slot, 'o2');
  const o3 = countMember(slot, 'o3');
  const positions = o1 + o2 + o3;
  const minN = countMember(slot, 'minN');
  return {
    id,
    picks: countMember(record, 'p'),
    wins: countMember(record, 'w'),
    ord: positions >= metaThresholds.slotSamples ? (o1 + 2 * o2 + 3 * o3) / positions : undefined,
    avgMin: minN >= metaThresholds.slotSamples ? countMember(slot, 'mins') / minN : undefined,
  };
}

/**
 * The six most-picked items (3 picks or more) put in build order; items of unknown position last.
 * Undefined under 5 games or when no item qualifies.
 */
export function champStatsIn(agg: MetaChampions, championId: string): ChampStats | undefined {
  const entry = championEntry(agg, championId);
  const games = countMember(entry, 'games');
  if (entry === undefined || games < metaThresholds.statsGames) return undefined;
  const slots = objectMember(entry, 'slots');
  const mostPicked = itemRecordsAscending(objectMember(entry, 'items'))
    .map(({ id, record }) => coreCandidate(id, record, objectMember(slots, String(id))))
    .filter((item) => item.picks >= metaThresholds.coreItemPicks)
    .sort((a, b) => b.picks - a.picks)
    .slice(0, coreItemCount);
  if (mostPicked.length === 0) return undefined;
  const top = mostPicked.sort(
    (a, b) => (a.ord ?? unknownOrd) - (b.ord ?? unknownOrd) || b.picks - a.picks,
  );
  return { games, winrate: countMember(entry, 'wins') / games, top };
}

/** Share of the champion's games in which the item was bought; needs 8 games and 2 picks. */
export function pickRateIn(agg: MetaChampions, championId: string, itemId: number): number | undefined {
  const entry = championEntry(agg, championId);
  const games = countMember(entry, 'games');
  if (entry === undefined || games < metaThresholds.pickRateGames) return undefined;
  const picks = countMember(itemRecord(objectMember(entry, 'items'), itemId), 'p');
  return picks < metaThresholds.pickRatePicks ? undefined : picks / games;
}

/** Share of the item's games that were won; needs 3 picks, whatever the champion's games. */
export function itemWinRateIn(agg: MetaChampions, championId: string, itemId: number): number | undefined {
  const entry = championEntry(agg, championId);
  if (entry === undefined) return undefined;
  const record = itemRecord(objectMember(entry, 'items'), itemId);
  const picks = countMember(record, 'p');
  return picks < metaThresholds.winRatePicks ? undefined : countMember(record, 'w') / picks;
}

/** The champion's games that fall in the bucket; 0 when nothing is recorded. */
export function bucketGamesIn(agg: MetaChampions, championId: string, bucket: string): number {
  return entryBucketGames(championEntry(agg, championId), bucket);
}

function entryBucketGames(entry: MetaChampionEntry | undefined, bucket: string): number {
  return countMember(objectMember(entry, 'bucketGames'), bucket);
}

/** Share of the bucket's games in which the item was bought; needs 5 bucket games and 2 picks. */
export function bucketRateIn(agg: MetaChampions, championId: string, itemId: number, bucket: string): number | undefined {
  const entry = championEntry(agg, championId);
  if (entry === undefined) return undefined;
  const games = entryBucketGames(entry, bucket);
  if (games < metaThresholds.bucketGames) return undefined;
  const buckets = objectMember(entry, 'buckets');
  const picks = countMember(itemRecord(objectMember(buckets, bucket), itemId), 'p');
  return picks < metaThresholds.bucketPicks ? undefined : picks / games;
}

/** The bucket's most-picked items (2 picks or more), at most `limit`; ties keep ascending id. */
export function bucketTopIn(agg: MetaChampions, championId: string, bucket: string, limit: number): BucketTopEntry[] {
  const entry = championEntry(agg, championId);
  if (entry === undefined) return [];
  const games = entryBucketGames(entry, bucket);
  if (games < metaThresholds.bucketGames) return [];
  const records = objectMember(objectMember(entry, 'buckets'), bucket);
  return itemRecordsAscending(records)
    .map(({ id, record }) => ({ id, picks: countMember(record, 'p'), wins: countMember(record, 'w') }))
    .filter((item) => item.picks >= metaThresholds.bucketPicks)
    .sort((a, b) => b.picks - a.picks)
    .slice(0, Math.max(0, limit))
    .map((item) => ({ ...item, rate: item.picks / games, winrate: item.wins / item.picks }));
}

/** How often the next purchases after the bucket's situation were defensive; needs 10 purchases. */
export function defensiveResponseIn(agg: MetaChampions, championId: string, bucket: string): DefensiveResponse | undefined {
  const entry = championEntry(agg, championId);
  const response = objectMember(objectMember(entry, 'resp'), bucket);
  const total = countMember(response, 'total');
  return total < metaThresholds.responseTotal ? undefined : { rate: countMember(response, 'def') / total, total };
}

// The statistics store: high-rank item statistics per champion, filled once at start-up from the
// statistics file or from the demo seed, then only read. Every query looks the champion up by
// its Data Dragon id (letter case forgiven) and answers undefined below its sample threshold.

import type { StaticData } from './catalogue';
import { countMember, isMetaFile, textMember } from './meta-file';
import type { MetaChampions } from './meta-file';
import { isStale } from './meta-freshness';
import { demoAgeMs, demoChampionEntry, demoChampionId, demoTotalGames } from './meta-demo';
import type { ItemIdResolver } from './meta-demo';
import {
  bucketGamesIn,
  bucketRateIn,
  bucketTopIn,
  champStatsIn,
  defensiveResponseIn,
  findAggKey,
  itemWinRateIn,
  pickRateIn,
} from './meta-queries';
import type { BucketTopEntry, ChampStats, DefensiveResponse } from './meta-queries';

export type {
  MetaChampionEntry,
  MetaChampions,
  MetaFile,
  MetaItemRecord,
  MetaItemRecords,
  MetaResponseRecord,
  MetaSlotRecord,
} from './meta-file';
export { isMetaFile } from './meta-file';
export { ageInDays, isStale, minorVersion, parseUtcTime, staleAfterDays } from './meta-freshness';
export type { ItemIdResolver } from './meta-demo';
export { demoAgeMs, demoChampionEntry, demoChampionId, demoTotalGames } from './meta-demo';
export type { BucketTopEntry, ChampStats, CoreItemStat, DefensiveResponse } from './meta-queries';
export { metaThresholds } from './meta-queries';

/** Milliseconds since the epoch, now. The application passes `Date.now`; tests pass a fixed time. */
export type Clock = () => number;

/** Where the store's data came from. */
export type MetaSource = 'none' | 'file' | 'demo';

/** The store's status, as the views report it. */
export interface MetaInfo {
  /** Data is present: a load or the seed succeeded. */
  readonly loaded: boolean;
  readonly source: MetaSource;
  /** Total games behind the data. */
  readonly games: number;
  /** The game version of the sampled games. */
  readonly version?: string;
  /** When the data was produced, as ISO 8601 text in UTC. */
  readonly generatedAt?: string;
  /** Older than 14 days or from another game version; the data is still used. */
  readonly stale: boolean;
}

/** Bucket-top lists are this long unless the caller asks otherwise. */
export const defaultBucketTopLimit = 4;

const emptyInfo: MetaInfo = { loaded: false, source: 'none', games: 0, stale: false };

export class MetaStore {
  /** The catalogue the store was created for; only its version is read. */
  readonly S: StaticData;
  #agg: MetaChampions = {};
  #info: MetaInfo = emptyInfo;
  readonly #clock: Clock;

  constructor(S: StaticData, clock: Clock) {
    this.S = S;
    this.#clock = clock;
  }

  /** Champion entries under their Data Dragon ids; empty until a load or the seed. */
  get agg(): MetaChampions {
    return this.#agg;
  }

  get info(): MetaInfo {
    return this.#info;
  }

  /**
   * Takes the parsed statistics file. Refuses (false, nothing changed) anything but an object
   * with `schema` 1 and a `champions` object. Old or other-version data is kept but marked stale.
   */
  load(content: unknown): boolean {
    if (!isMetaFile(content)) return false;
    const generatedAt = textMember(content, 'generatedAt');
    const version = textMember(content, 'version');
    this.#agg = content.champions;
    this.#info = {
      loaded: true,
      source: 'file',
      games: countMember(content, 'games'),
      ...(version === undefined ? {} : { version }),
      ...(generatedAt === undefined ? {} : { generatedAt }),
      stale: isStale(generatedAt, version, this.S.version, this.#clock()),
    };
    return true;
  }

  /** Fills the built-in demo statistics; entries already present stay. */
  seedDemo(resolveItemId: ItemIdResolver): void {
    this.#agg = { ...this.#agg, [demoChampionId]: demoChampionEntry(resolveItemId) };
    this.#info = {
      loaded: true,
      source: 'demo',
      games: demoTotalGames,
      version: this.S.version,
      generatedAt: new Date(this.#clock() - demoAgeMs).toISOString(),
      stale: false,
    };
  }

  /** The key under which the champion's entry is held: exact id first, then ignoring case. */
  aggKey(championId: string): string {
    return findAggKey(this.#agg, championId);
  }

  /** Games, win rate and up to six core items in build order; undefined under 5 games. */
  champStats(championId: string): ChampStats | undefined {
    return champStatsIn(this.#agg, championId);
  }

  /** Share of the champion's games with the item; needs 8 games and 2 picks. */
  pickRate(championId: string, itemId: number): number | undefined {
    return pickRateIn(this.#agg, championId, itemId);
  }

  /** Share of the item's games that were won; needs 3 picks. */
  itemWinRate(championId: string, itemId: number): number | undefined {
    return itemWinRateIn(this.#agg, championId, itemId);
  }

  /** Share of the bucket's games with the item; needs 5 bucket games and 2 picks. */
  bucketRate(championId: string, itemId: number, bucket: string): number | undefined {
    return bucketRateIn(this.#agg, championId, itemId, bucket);
  }

  /** The champion's games in the bucket; 0 when not recorded. */
  bucketGames(championId: string, bucket: string): number {
    return bucketGamesIn(this.#agg, championId, bucket);
  }

  /** The bucket's most-picked items; empty under 5 bucket games. */
  bucketTop(championId: string, bucket: string, limit: number = defaultBucketTopLimit): BucketTopEntry[] {
    return bucketTopIn(this.#agg, championId, bucket, limit);
  }

  /** How often players answered the bucket's situation defensively; needs 10 counted purchases. */
  defensiveResponseRate(championId: string, bucket: string): DefensiveResponse | undefined {
    return defensiveResponseIn(this.#agg, championId, bucket);
  }
}

// Records of the static game catalogue: one game version's champions and items.
// Everything here is immutable once built; every reader shares the same records.

/** A champion's Data Dragon damage ratings. */
export interface ChampionInfo {
  readonly attack: number;
  readonly magic: number;
}

/** A champion's base stats and their growth per level, under Data Dragon's names. */
export interface ChampionBase {
  readonly hp: number;
  readonly hpperlevel: number;
  readonly armor: number;
  readonly armorperlevel: number;
  readonly spellblock: number;
  readonly spellblockperlevel: number;
  readonly attackdamage: number;
  readonly attackdamageperlevel: number;
}

export interface Champion {
  /** Data Dragon's identifier, e.g. "MonkeyKing"; used in image paths and as the statistics key. */
  readonly id: string;
  /** The numeric champion id in decimal, as champion select reports it. */
  readonly key: string;
  /** The English display name, e.g. "Dr. Mundo". */
  readonly name: string;
  /** Data Dragon's tags in its own order; the first decides the class. */
  readonly tags: readonly string[];
  readonly info: ChampionInfo;
  readonly base: ChampionBase;
}

export interface Item {
  readonly id: number;
  readonly name: string;
  /** The full price, components included. */
  readonly gold: number;
  /** Builds into nothing (upgrades only an ally grants aside), costs at least 1100, is purchasable
   *  and is available on map 11. */
  readonly finalForm: boolean;
  readonly tags: readonly string[];
  /** Component item ids in Data Dragon's order. */
  readonly from: readonly number[];
  readonly plaintext: string;
  readonly description: string;
  /** The flat modifiers the analysis reads (item-stats.ts), under Data Dragon's names, e.g. FlatArmorMod. */
  readonly stats: Readonly<Record<string, number>>;
}

/** A champion's stats at a level with items; unrounded. */
export interface StatsAtLevel {
  readonly hp: number;
  readonly armor: number;
  readonly mr: number;
  readonly ad: number;
  readonly ap: number;
}

export interface StaticData {
  /** The game data version, e.g. "14.10.1". */
  readonly version: string;
  /** By the champion's numeric key in decimal. */
  readonly champByKey: ReadonlyMap<string, Champion>;
  /** By the normalised display name and by the normalised id. */
  readonly champByName: ReadonlyMap<string, Champion>;
  /** By normalised name; only purchasable map-11 items, the lowest id holding a shared name. */
  readonly itemByName: ReadonlyMap<string, Item>;
  /** Every item of the downloaded catalogue. */
  readonly itemById: ReadonlyMap<number, Item>;
}

/** The `data` members of the two catalogues: as downloaded, or as the cache keeps them (the members the builder reads). */
export interface RawCatalogue {
  readonly champs: Readonly<Record<string, unknown>>;
  readonly items: Readonly<Record<string, unknown>>;
}

/** The part of the fetch API the loader uses. */
export type FetchLike = (url: string, init?: { readonly cache: 'no-store' }) => Promise<{
  readonly ok: boolean;
  readonly status: number;
  text(): Promise<string>;
}>;

/** The part of the Storage API the loader uses. Any member may throw. */
export interface StorageLike {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
  removeItem(key: string): void;
  /** With `key`, lists the stored entries, to find the newest catalogue kept. */
  readonly length: number;
  key(index: number): string | null;
}

/** Where the loader reaches the network and storage; each defaults to the page's own. */
export interface LoadOptions {
  readonly fetch?: FetchLike;
  /** `null` runs without a cache. */
  readonly storage?: StorageLike | null;
  readonly baseUrl?: string;
  /**
   * Asks the service itself for the version list, past the page's caches: the web view keeps a
   * failed answer to the document's preload of that address and hands it to every later request.
   */
  readonly again?: boolean;
}

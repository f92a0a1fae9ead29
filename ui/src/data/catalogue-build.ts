// Builds the catalogue's records and maps from the raw `data` members of Data Dragon's
// champion and item catalogues. Missing or mistyped members take their defaults; only a
// champion without an identity (id, key, name) makes the catalogue unusable.

import type { Champion, ChampionBase, Item, RawCatalogue, StaticData } from './catalogue-types';
import { itemStatKeys } from './item-stats';
import { isJsonObject, ownMember, type JsonObject } from './json-object';

/** Summoner's Rift in Data Dragon's map numbering. */
const riftMapId = '11';
const finalFormMinGold = 1100;

/** Lower case, keeping only a-z and 0-9: "Nunu & Willump" gives "nunuwillump". */
export function normalizeName(text: string): string {
  return text.toLowerCase().replace(/[^a-z0-9]/g, '');
}

const member = ownMember;

/** Every member of a champion's base stats, as the record keeps them. */
const championStatNames = [
  'hp',
  'hpperlevel',
  'armor',
  'armorperlevel',
  'spellblock',
  'spellblockperlevel',
  'attackdamage',
  'attackdamageperlevel',
] as const satisfies readonly (keyof ChampionBase)[];

/** The flat item modifiers an item record keeps: the ones the analysis reads. */
const itemStatNames: readonly string[] = Object.values(itemStatKeys);

/** The members of a raw record the builder reads, each either whole (true) or with the members read below it. */
interface Shape {
  readonly [member: string]: true | Shape;
}

const championShape: Shape = {
  id: true,
  key: true,
  name: true,
  tags: true,
  info: { attack: true, magic: true },
  stats: Object.fromEntries(championStatNames.map((name) => [name, true])),
};

const itemShape: Shape = {
  name: true,
  gold: { total: true, purchasable: true },
  into: true,
  // Read on the items named in another item's `into`, by the final-form rule.
  requiredAlly: true,
  maps: { [riftMapId]: true },
  tags: true,
  from: true,
  plaintext: true,
  description: true,
  stats: Object.fromEntries(itemStatNames.map((name) => [name, true])),
};

function pick(value: unknown, shape: Shape): unknown {
  if (!isJsonObject(value)) return value;
  const kept: Record<string, unknown> = {};
  for (const [name, below] of Object.entries(shape)) {
    const inner = member(value, name);
    if (inner !== undefined) kept[name] = below === true ? inner : pick(inner, below);
  }
  return kept;
}

function pickEach(records: Readonly<Record<string, unknown>>, shape: Shape): Record<string, unknown> {
  return Object.fromEntries(Object.entries(records).map(([name, record]) => [name, pick(record, shape)]));
}

/**
 * The raw catalogue cut to the members the builder reads: it builds the same records, in about
 * three fifths of the download's text (the item descriptions are half of what is left). The page's
 * engine holds local storage in memory for as long as the page lives, so what the cache keeps, the
 * page keeps.
 */
export function readMembers(raw: RawCatalogue): RawCatalogue {
  return { champs: pickEach(raw.champs, championShape), items: pickEach(raw.items, itemShape) };
}

function numberOr(value: unknown, fallback: number): number {
  return typeof value === 'number' && Number.isFinite(value) ? value : fallback;
}

function textOr(value: unknown, fallback: string): string {
  return typeof value === 'string' ? value : fallback;
}

function texts(value: unknown): readonly string[] {
  return Array.isArray(value) ? value.filter((entry): entry is string => typeof entry === 'string') : [];
}

/** Reads an id written as decimal text or as a number; undefined when it is neither. */
function integerId(value: unknown): number | undefined {
  if (typeof value === 'number') return Number.isSafeInteger(value) ? value : undefined;
  if (typeof value === 'string' && /^\d+$/.test(value)) {
    const id = Number(value);
    return Number.isSafeInteger(id) ? id : undefined;
  }
  return undefined;
}

function isPurchasable(rawItem: unknown): boolean {
  return member(member(rawItem, 'gold'), 'purchasable') !== false;
}

function isOnRift(rawItem: unknown): boolean {
  return member(member(rawItem, 'maps'), riftMapId) !== false;
}

/**
 * An upgrade that only an allied champion can grant (Data Dragon marks it with `requiredAlly`).
 * Nobody buys it, so an item that leads only to such upgrades is still the end of its line.
 */
function isAllyUpgrade(id: unknown, catalogue: JsonObject | undefined): boolean {
  if (catalogue === undefined || (typeof id !== 'string' && typeof id !== 'number')) return false;
  const ally = member(member(catalogue, String(id)), 'requiredAlly');
  return typeof ally === 'string' && ally !== '';
}

/**
 * The final-form rule: the item builds into nothing, costs at least 1100 in total, is
 * purchasable and is available on map 11. Absent members count as purchasable and available.
 * Given the item catalogue, upgrades that only an ally can grant do not count as building into.
 */
export function isFinalForm(rawItem: unknown, catalogue?: Readonly<Record<string, unknown>>): boolean {
  const into = member(rawItem, 'into');
  const buildsInto = Array.isArray(into) && into.some((id) => !isAllyUpgrade(id, catalogue));
  const gold = numberOr(member(member(rawItem, 'gold'), 'total'), 0);
  return !buildsInto && gold >= finalFormMinGold && isPurchasable(rawItem) && isOnRift(rawItem);
}

/** Makes a champion record; throws when the object lacks its id, key or name. */
export function buildChampion(raw: unknown): Champion {
  const id = member(raw, 'id');
  const name = member(raw, 'name');
  const rawKey = member(raw, 'key');
  const key = typeof rawKey === 'number' && Number.isSafeInteger(rawKey) ? String(rawKey) : rawKey;
  if (typeof id !== 'string' || typeof name !== 'string' || typeof key !== 'string') {
    throw new Error('a champion lacks its id, key or name');
  }
  const info = member(raw, 'info');
  const stats = member(raw, 'stats');
  const stat = (statName: keyof ChampionBase): number => numberOr(member(stats, statName), 0);
  return {
    id,
    key,
    name,
    tags: texts(member(raw, 'tags')),
    info: { attack: numberOr(member(info, 'attack'), 5), magic: numberOr(member(info, 'magic'), 5) },
    base: {
      hp: stat('hp'),
      hpperlevel: stat('hpperlevel'),
      armor: stat('armor'),
      armorperlevel: stat('armorperlevel'),
      spellblock: stat('spellblock'),
      spellblockperlevel: stat('spellblockperlevel'),
      attackdamage: stat('attackdamage'),
      attackdamageperlevel: stat('attackdamageperlevel'),
    },
  };
}

function flatStats(value: unknown): Readonly<Record<string, number>> {
  // No prototype, so a stat name such as "constructor" can never answer with something else.
  const stats: Record<string, number> = Object.create(null) as Record<string, number>;
  for (const name of itemStatNames) {
    const amount = member(value, name);
    if (typeof amount === 'number' && Number.isFinite(amount)) stats[name] = amount;
  }
  return stats;
}

/** Makes an item record from the catalogue member named `idText` of `catalogue`. */
export function buildItem(id: number, idText: string, raw: unknown, catalogue?: Readonly<Record<string, unknown>>): Item {
  const from = member(raw, 'from');
  return {
    id,
    name: textOr(member(raw, 'name'), idText),
    gold: numberOr(member(member(raw, 'gold'), 'total'), 0),
    finalForm: isFinalForm(raw, catalogue),
    tags: texts(member(raw, 'tags')),
    from: Array.isArray(from) ? from.map(integerId).filter((c): c is number => c !== undefined) : [],
    plaintext: textOr(member(raw, 'plaintext'), ''),
    description: textOr(member(raw, 'description'), ''),
    stats: flatStats(member(raw, 'stats')),
  };
}

/**
 * Builds the catalogue of one version. Throws when a champion lacks its identity, so that a
 * caller never sees a catalogue with champions missing.
 */
export function buildStaticData(version: string, raw: RawCatalogue): StaticData {
  const champByKey = new Map<string, Champion>();
  const champByName = new Map<string, Champion>();
  for (const rawChampion of Object.values(raw.champs)) {
    const champion = buildChampion(rawChampion);
    champByKey.set(champion.key, champion);
    // A text that normalises to nothing would make every punctuation-only lookup find it.
    for (const name of [normalizeName(champion.name), normalizeName(champion.id)]) {
      if (name !== '') champByName.set(name, champion);
    }
  }

  const itemEntries: [number, string, unknown][] = [];
  for (const [idText, rawItem] of Object.entries(raw.items)) {
    const id = integerId(idText);
    if (id !== undefined) itemEntries.push([id, idText, rawItem]);
  }
  itemEntries.sort((a, b) => a[0] - b[0]);

  const itemById = new Map<number, Item>();
  const itemByName = new Map<string, Item>();
  for (const [id, idText, rawItem] of itemEntries) {
    const item = buildItem(id, idText, rawItem, raw.items);
    itemById.set(id, item);
    const name = normalizeName(item.name);
    if (name !== '' && isPurchasable(rawItem) && isOnRift(rawItem) && !itemByName.has(name)) {
      itemByName.set(name, item);
    }
  }

  return { version, champByKey, champByName, itemByName, itemById };
}

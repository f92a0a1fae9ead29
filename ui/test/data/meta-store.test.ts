import { afterEach, describe, expect, test } from 'vitest';
import { findItem } from '../../src/data/catalogue';
import type { StaticData } from '../../src/data/catalogue';
import { MetaStore, parseUtcTime } from '../../src/data/meta-store';
import type { ItemIdResolver, MetaChampionEntry, MetaInfo } from '../../src/data/meta-store';
import { realStaticData } from '../fixtures/static-data';

const minute = 60_000;
const day = 86_400_000;
/** The fixed "now" of every test: 2024-05-30 12:00 UTC. */
const now = Date.UTC(2024, 4, 30, 12, 0, 0);
const clock = (): number => now;

function catalogue(version?: string): StaticData {
  const data = realStaticData();
  return version === undefined ? data : { ...data, version };
}

function storeWith(champions: Record<string, unknown>, S: StaticData = catalogue()): MetaStore {
  const store = new MetaStore(S, clock);
  expect(store.load({ schema: 1, champions })).toBe(true);
  return store;
}

/** An entry whose items are all given as [id, picks, wins]. */
function entryWithItems(games: number, items: ReadonlyArray<readonly [number, number, number]>): MetaChampionEntry {
  return {
    games,
    wins: Math.floor(games / 2),
    items: Object.fromEntries(items.map(([id, p, w]) => [String(id), { p, w }])),
  };
}

const emptyInfo: MetaInfo = { loaded: false, source: 'none', games: 0, stale: false };

describe('load', () => {
  test.each<[string, unknown]>([
    ['null', null],
    ['an array', [{ schema: 1, champions: {} }]],
    ['text', '{"schema":1,"champions":{}}'],
    ['schema 2', { schema: 2, champions: {} }],
    ['schema as text', { schema: '1', champions: {} }],
    ['no schema', { champions: {} }],
    ['no champions', { schema: 1 }],
    ['null champions', { schema: 1, champions: null }],
    ['champions as a list', { schema: 1, champions: [] }],
    ['champions as text', { schema: 1, champions: 'Lux' }],
  ])('refuses %s and changes nothing', (_name, content) => {
    const fresh = new MetaStore(catalogue(), clock);
    expect(fresh.load(content)).toBe(false);
    expect(fresh.info).toEqual(emptyInfo);
    expect(fresh.agg).toEqual({});

    const loaded = storeWith({ Lux: { games: 9, items: { '3020': { p: 3 } } } });
    const infoBefore = loaded.info;
    expect(loaded.load(content)).toBe(false);
    expect(loaded.info).toBe(infoBefore);
    expect(loaded.pickRate('Lux', 3020)).toBe(3 / 9);
  });

  test('accepts a file and reports it in info', () => {
    const store = new MetaStore(catalogue(), clock);
    const generatedAt = new Date(now - 3 * day).toISOString();
    expect(store.load({ schema: 1, generatedAt, version: '14.10.2', games: 812, champions: {} })).toBe(true);
    expect(store.info).toEqual({ loaded: true, source: 'file', games: 812, version: '14.10.2', generatedAt, stale: false });
  });

  test.each<[string, Record<string, unknown>, MetaInfo]>([
    ['no optional members', {}, { loaded: true, source: 'file', games: 0, stale: false }],
    ['a version that is not text', { version: 14.1, games: '812' }, { loaded: true, source: 'file', games: 0, stale: false }],
    ['an empty generatedAt', { generatedAt: '' }, { loaded: true, source: 'file', games: 0, generatedAt: '', stale: false }],
  ])('reads %s as absent or 0', (_name, members, info) => {
    const store = new MetaStore(catalogue(), clock);
    expect(store.load({ schema: 1, champions: {}, ...members })).toBe(true);
    expect(store.info).toEqual(info);
  });
});

describe('staleness', () => {
  const isoAgo = (ms: number): string => new Date(now - ms).toISOString();

  test.each<[string, Record<string, unknown>, string, boolean]>([
    ['generated exactly 14 days ago', { generatedAt: isoAgo(14 * day) }, '14.10.1', false],
    ['generated 14 days and a minute ago', { generatedAt: isoAgo(14 * day + minute) }, '14.10.1', true],
    ['generated 14 days and a minute ago, same version', { generatedAt: isoAgo(14 * day + minute), version: '14.10.1' }, '14.10.1', true],
    ['generated in the future', { generatedAt: isoAgo(-day) }, '14.10.1', false],
    ['no generatedAt and no version', {}, '14.10.1', false],
    ['a generatedAt that is not a date', { generatedAt: 'last tuesday' }, '14.10.1', false],
    ['a time without zone, read as UTC', { generatedAt: '2024-05-16T11:59:00' }, '14.10.1', true],
    ['the same minor version', { version: '14.23' }, '14.23.1', false],
    ['the same minor version, other patch', { version: '14.23.7' }, '14.23.1', false],
    ['another second part', { version: '14.22.1' }, '14.23.1', true],
    ['another first part', { version: '15.23.1' }, '14.23.1', true],
    ['an empty version, judged by age', { version: '', generatedAt: isoAgo(day) }, '14.23.1', false],
    ['another version but fresh', { version: '14.9.1', generatedAt: isoAgo(day) }, '14.10.1', true],
  ])('%s', (_name, members, catalogueVersion, stale) => {
    const store = new MetaStore(catalogue(catalogueVersion), clock);
    expect(store.load({ schema: 1, champions: {}, ...members })).toBe(true);
    expect(store.info.stale).toBe(stale);
    expect(store.info.loaded).toBe(true);
  });

  describe('on a machine far from UTC', () => {
    const savedZone = process.env['TZ'];
    afterEach(() => {
      if (savedZone === undefined) delete process.env['TZ'];
      else process.env['TZ'] = savedZone;
    });

    test('a time without zone is still read as UTC', () => {
      process.env['TZ'] = 'Pacific/Kiritimati';
      expect(parseUtcTime('2024-05-16T12:00:00')).toBe(Date.UTC(2024, 4, 16, 12, 0, 0));
      expect(parseUtcTime('2024-05-16T12:00:00+02:00')).toBe(Date.UTC(2024, 4, 16, 10, 0, 0));
      const store = new MetaStore(catalogue(), clock);
      store.load({ schema: 1, champions: {}, generatedAt: '2024-05-16T12:00:00' });
      expect(store.info.stale).toBe(false);
    });

    // ISO 8601 lets the date and time be joined by a space, as many producers write them.
    test.each([
      ['2024-05-16 12:00:00', Date.UTC(2024, 4, 16, 12, 0, 0)],
      ['2024-05-16 12:00:00.250', Date.UTC(2024, 4, 16, 12, 0, 0, 250)],
      ['2024-05-16t12:00', Date.UTC(2024, 4, 16, 12, 0, 0)],
      ['2024-05-16 12:00:00+02:00', Date.UTC(2024, 4, 16, 10, 0, 0)],
    ])('%j is read as that time in UTC', (text, expected) => {
      process.env['TZ'] = 'Pacific/Kiritimati';
      expect(parseUtcTime(text)).toBe(expected);
    });
  });
});

describe('champion keys', () => {
  const entry = entryWithItems(10, [[3020, 4, 2]]);

  test.each<[string, string[], string, string]>([
    ['the exact key', ['Ahri', 'Lux'], 'Lux', 'Lux'],
    ['a lower-case key', ['lux'], 'Lux', 'lux'],
    ['the first key equal ignoring case, in file order', ['LUX', 'lux'], 'Lux', 'LUX'],
    ['the exact key over an earlier case-insensitive one', ['lux', 'Lux'], 'Lux', 'Lux'],
    ['the id itself when no key matches', ['Ahri'], 'Lux', 'Lux'],
  ])('%s', (_name, keys, id, expected) => {
    const store = storeWith(Object.fromEntries(keys.map((key) => [key, entry])));
    expect(store.aggKey(id)).toBe(expected);
  });

  test('every query answers for "Lux" from a file keyed "lux"', () => {
    const store = storeWith({
      lux: {
        games: 10,
        wins: 6,
        items: { '3020': { p: 4, w: 3 } },
        buckets: { heal: { '3165': { p: 3, w: 1 } } },
        bucketGames: { heal: 6 },
        resp: { diedToAD2: { def: 4, total: 10 } },
      },
    });
    expect(store.champStats('Lux')?.games).toBe(10);
    expect(store.pickRate('Lux', 3020)).toBe(0.4);
    expect(store.itemWinRate('Lux', 3020)).toBe(0.75);
    expect(store.bucketRate('Lux', 3165, 'heal')).toBe(0.5);
    expect(store.bucketGames('Lux', 'heal')).toBe(6);
    expect(store.bucketTop('Lux', 'heal').map((item) => item.id)).toEqual([3165]);
    expect(store.defensiveResponseRate('Lux', 'diedToAD2')).toEqual({ rate: 0.4, total: 10 });
  });
});

describe('champStats', () => {
  test.each<[string, MetaChampionEntry, boolean]>([
    ['4 games', entryWithItems(4, [[3020, 4, 2]]), false],
    ['5 games but no item with 3 picks', entryWithItems(5, [[3020, 2, 1], [3157, 2, 2]]), false],
    ['5 games and an item with 3 picks', entryWithItems(5, [[3020, 3, 1]]), true],
    ['no items member', { games: 20, wins: 10 }, false],
    ['items that are not an object', { games: 20, wins: 10, items: [{ p: 9 }] } as unknown as MetaChampionEntry, false],
  ])('%s', (_name, entry, answers) => {
    expect(storeWith({ Lux: entry }).champStats('Lux') !== undefined).toBe(answers);
  });

  test('games and win rate', () => {
    const stats = storeWith({ Lux: { games: 40, wins: 22, items: { '3020': { p: 3, w: 2 } } } }).champStats('Lux');
    expect(stats).toEqual({ games: 40, winrate: 0.55, top: [{ id: 3020, picks: 3, wins: 2, ord: undefined, avgMin: undefined }] });
  });

  test('keeps the six most picked; on equal picks at the cut the lower id stays', () => {
    const store = storeWith({
      Lux: entryWithItems(50, [
        [3135, 4, 2], // ties the item below at the cut, but has the higher id
        [3020, 20, 10],
        [3157, 18, 9],
        [3089, 16, 8],
        [6655, 12, 6],
        [3165, 10, 5],
        [3102, 4, 2],
      ]),
    });
    // No slot records: every ord is unknown, so the picks order stands.
    expect(store.champStats('Lux')?.top.map((item) => item.id)).toEqual([3020, 3157, 3089, 6655, 3165, 3102]);
  });

  test('puts the core items in build order, unknown positions last', () => {
    const store = storeWith({
      Lux: {
        games: 30,
        wins: 15,
        items: {
          '1001': { p: 10, w: 5 },
          '1002': { p: 12, w: 6 },
          '1003': { p: 8, w: 4 },
          '1004': { p: 9, w: 4 },
          '1005': { p: 8, w: 4 },
          '1006': { p: 8, w: 4 },
        },
        slots: {
          '1001': { o3: 3 },
          // 1002 has no slot record
          '1003': { o1: 1, o2: 1, mins: 30, minN: 3 }, // 2 positions: too few for an order
          '1004': { o1: 2, o2: 1, mins: 20, minN: 2 }, // 2 timed purchases: too few for a minute
          '1005': { o1: 3 },
          '1006': { o1: 3 },
        },
      },
    });
    expect(store.champStats('Lux')?.top).toEqual([
      { id: 1005, picks: 8, wins: 4, ord: 1, avgMin: undefined },
      { id: 1006, picks: 8, wins: 4, ord: 1, avgMin: undefined },
      { id: 1004, picks: 9, wins: 4, ord: 4 / 3, avgMin: undefined },
      { id: 1001, picks: 10, wins: 5, ord: 3, avgMin: undefined },
      { id: 1002, picks: 12, wins: 6, ord: undefined, avgMin: undefined },
      { id: 1003, picks: 8, wins: 4, ord: undefined, avgMin: 10 },
    ]);
  });
});

describe('rate queries at their thresholds', () => {
  const lux = (entry: MetaChampionEntry): MetaStore => storeWith({ Lux: entry });
  const bucketEntry = (games: number | undefined, picks: number): MetaChampionEntry => ({
    games: 50,
    buckets: { heal: { '3165': { p: picks, w: 1 } } },
    ...(games === undefined ? {} : { bucketGames: { heal: games } }),
  });

  test.each<[string, () => unknown, unknown]>([
    ['pickRate: 7 games', () => lux(entryWithItems(7, [[3020, 5, 2]])).pickRate('Lux', 3020), undefined],
    ['pickRate: 8 games, 1 pick', () => lux(entryWithItems(8, [[3020, 1, 1]])).pickRate('Lux', 3020), undefined],
    ['pickRate: 8 games, 2 picks', () => lux(entryWithItems(8, [[3020, 2, 1]])).pickRate('Lux', 3020), 0.25],
    ['pickRate: an item not in the file', () => lux(entryWithItems(8, [[3020, 2, 1]])).pickRate('Lux', 3157), undefined],
    ['itemWinRate: 2 picks', () => lux(entryWithItems(40, [[3020, 2, 2]])).itemWinRate('Lux', 3020), undefined],
    ['itemWinRate: 3 picks, whatever the games', () => lux(entryWithItems(0, [[3020, 3, 2]])).itemWinRate('Lux', 3020), 2 / 3],
    ['itemWinRate: 3 picks, no wins', () => lux(entryWithItems(9, [[3020, 3, 0]])).itemWinRate('Lux', 3020), 0],
    ['bucketRate: 4 bucket games', () => lux(bucketEntry(4, 3)).bucketRate('Lux', 3165, 'heal'), undefined],
    ['bucketRate: no bucket count', () => lux(bucketEntry(undefined, 3)).bucketRate('Lux', 3165, 'heal'), undefined],
    ['bucketRate: 5 bucket games, 1 pick', () => lux(bucketEntry(5, 1)).bucketRate('Lux', 3165, 'heal'), undefined],
    ['bucketRate: 5 bucket games, 2 picks', () => lux(bucketEntry(5, 2)).bucketRate('Lux', 3165, 'heal'), 0.4],
    ['bucketRate: another bucket', () => lux(bucketEntry(5, 2)).bucketRate('Lux', 3165, 'tanks'), undefined],
    ['bucketGames: counted', () => lux(bucketEntry(4, 3)).bucketGames('Lux', 'heal'), 4],
    ['bucketGames: no count', () => lux(bucketEntry(undefined, 3)).bucketGames('Lux', 'heal'), 0],
    ['bucketGames: no entry', () => lux(bucketEntry(4, 3)).bucketGames('Ahri', 'heal'), 0],
    ['bucketTop: 4 bucket games', () => lux(bucketEntry(4, 3)).bucketTop('Lux', 'heal'), []],
    ['defensiveResponseRate: 9 purchases', () => lux({ resp: { fedAD: { def: 5, total: 9 } } }).defensiveResponseRate('Lux', 'fedAD'), undefined],
    ['defensiveResponseRate: 10 purchases', () => lux({ resp: { fedAD: { def: 3, total: 10 } } }).defensiveResponseRate('Lux', 'fedAD'), { rate: 0.3, total: 10 }],
    ['defensiveResponseRate: no defensive buys', () => lux({ resp: { fedAD: { total: 12 } } }).defensiveResponseRate('Lux', 'fedAD'), { rate: 0, total: 12 }],
    ['defensiveResponseRate: no record', () => lux({ resp: {} }).defensiveResponseRate('Lux', 'fedAD'), undefined],
  ])('%s', (_name, query, expected) => {
    expect(query()).toEqual(expected);
  });

  test('bucketTop lists items with 2 picks or more, most picked first, ties by ascending id, up to the limit', () => {
    const store = lux({
      games: 50,
      bucketGames: { diedToAP2: 20 },
      buckets: {
        diedToAP2: {
          '3157': { p: 6, w: 3 },
          '3102': { p: 6, w: 2 },
          '3135': { p: 1, w: 1 },
          '3089': { p: 2, w: 0 },
          '3165': { p: 3, w: 3 },
          '3020': { p: 2, w: 1 },
        },
      },
    });
    expect(store.bucketTop('Lux', 'diedToAP2', 10)).toEqual([
      { id: 3102, picks: 6, wins: 2, rate: 0.3, winrate: 1 / 3 },
      { id: 3157, picks: 6, wins: 3, rate: 0.3, winrate: 0.5 },
      { id: 3165, picks: 3, wins: 3, rate: 0.15, winrate: 1 },
      { id: 3020, picks: 2, wins: 1, rate: 0.1, winrate: 0.5 },
      { id: 3089, picks: 2, wins: 0, rate: 0.1, winrate: 0 },
    ]);
    expect(store.bucketTop('Lux', 'diedToAP2').map((item) => item.id)).toEqual([3102, 3157, 3165, 3020]);
    expect(store.bucketTop('Lux', 'diedToAP2', 3).map((item) => item.id)).toEqual([3102, 3157, 3165]);
  });

  test('an empty store gives every query its empty answer', () => {
    const store = new MetaStore(catalogue(), clock);
    expect(store.info).toEqual(emptyInfo);
    expect(store.aggKey('Lux')).toBe('Lux');
    expect(store.champStats('Lux')).toBeUndefined();
    expect(store.pickRate('Lux', 3020)).toBeUndefined();
    expect(store.itemWinRate('Lux', 3020)).toBeUndefined();
    expect(store.bucketRate('Lux', 3020, 'heal')).toBeUndefined();
    expect(store.bucketGames('Lux', 'heal')).toBe(0);
    expect(store.bucketTop('Lux', 'heal')).toEqual([]);
    expect(store.defensiveResponseRate('Lux', 'diedToAD2')).toBeUndefined();
  });
});

describe('demo seed on the real catalogue', () => {
  const S = catalogue();
  const byName: ItemIdResolver = (name) => findItem(S, name)?.id;
  const id = (name: string): number => {
    const item = findItem(S, name);
    if (item === undefined) throw new Error(`the catalogue lacks ${name}`);
    return item.id;
  };
  const seeded = (resolve: ItemIdResolver = byName): MetaStore => {
    const store = new MetaStore(S, clock);
    store.seedDemo(resolve);
    return store;
  };

  test('reports demo data two days old for the catalogue version', () => {
    expect(seeded().info).toEqual({
      loaded: true,
      source: 'demo',
      games: 5137,
      version: '14.10.1',
      generatedAt: '2024-05-28T12:00:00.000Z',
      stale: false,
    });
  });

  test('champStats for Lux: six core items in build order, Morellonomicon cut', () => {
    const stats = seeded().champStats('Lux');
    expect(stats?.games).toBe(41);
    expect(stats?.winrate).toBe(23 / 41);
    expect(stats?.top.map((item) => [item.id, item.ord, item.picks])).toEqual([
      [id("Luden's Companion"), 1, 34],
      [id("Sorcerer's Shoes"), 1, 33],
      [id('Shadowflame'), 44 / 24, 31],
      [id("Zhonya's Hourglass"), 43 / 17, 24],
      [id("Rabadon's Deathcap"), 3, 22],
      [id('Void Staff'), 3, 19],
    ]);
    expect(stats?.top[0]?.avgMin).toBe(360 / 34);
  });

  test('the death-by-AD bucket: top three, defensive response', () => {
    const store = seeded();
    expect(store.bucketTop('Lux', 'diedToAD2', 3)).toEqual([
      { id: id('Shadowflame'), picks: 15, wins: 8, rate: 0.375, winrate: 8 / 15 },
      { id: id("Rabadon's Deathcap"), picks: 9, wins: 5, rate: 0.225, winrate: 5 / 9 },
      { id: id("Zhonya's Hourglass"), picks: 4, wins: 2, rate: 0.1, winrate: 0.5 },
    ]);
    expect(store.defensiveResponseRate('Lux', 'diedToAD2')).toEqual({ rate: 5 / 60, total: 60 });
  });

  test.each<[string, (store: MetaStore) => unknown, unknown]>([
    ['no item rate in a bucket without records', (s) => s.bucketRate('Lux', id("Zhonya's Hourglass"), 'diedToAP2'), undefined],
    ['the bucket still counts its games', (s) => s.bucketGames('Lux', 'diedToAP2'), 12],
    ['anti-heal in the heal bucket', (s) => s.bucketRate('Lux', id('Morellonomicon'), 'heal'), 17 / 24],
    ["Banshee's Veil against magic damage", (s) => s.bucketRate('Lux', id("Banshee's Veil"), 'ap'), 6 / 16],
    ['pick rate of the shoes', (s) => s.pickRate('Lux', id("Sorcerer's Shoes")), 33 / 41],
    ['a response with no bucket items', (s) => s.defensiveResponseRate('Lux', 'fedAP'), { rate: 0.1, total: 30 }],
    ['lower-case champion id', (s) => s.champStats('lux')?.games, 41],
    ['another champion', (s) => s.champStats('Ahri'), undefined],
  ])('%s', (_name, query, expected) => {
    expect(query(seeded())).toEqual(expected);
  });

  test('leaves out names the catalogue lacks', () => {
    const store = seeded((name) => (name === 'Shadowflame' ? undefined : byName(name)));
    expect(store.champStats('Lux')?.top.map((item) => item.id)).toEqual([
      id("Luden's Companion"),
      id("Sorcerer's Shoes"),
      id('Morellonomicon'),
      id("Zhonya's Hourglass"),
      id("Rabadon's Deathcap"),
      id('Void Staff'),
    ]);
    expect(store.bucketTop('Lux', 'diedToAD2').map((item) => item.id)).toEqual([
      id("Rabadon's Deathcap"),
      id("Zhonya's Hourglass"),
    ]);
  });

  test('keeps entries already loaded', () => {
    const store = storeWith({ Ahri: entryWithItems(12, [[3020, 6, 3]]) });
    store.seedDemo(byName);
    expect(store.pickRate('Ahri', 3020)).toBe(0.5);
    expect(store.champStats('Lux')?.games).toBe(41);
    expect(store.info.source).toBe('demo');
  });
});

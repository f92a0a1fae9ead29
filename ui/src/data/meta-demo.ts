// Built-in statistics for demo mode: one champion, Lux, with numbers that exercise every query.

import type { MetaChampionEntry, MetaItemRecord, MetaResponseRecord, MetaSlotRecord } from './meta-file';

/** From an item's display name to its id; undefined when the catalogue lacks the name. */
export type ItemIdResolver = (itemName: string) => number | undefined;

/** The champion the demo statistics describe. */
export const demoChampionId = 'Lux';
/** Total games the demo data claims to summarise. */
export const demoTotalGames = 5137;
/** The demo data is shown as this old: two days. */
export const demoAgeMs = 172_800_000;

interface DemoItem {
  readonly name: string;
  readonly picks: MetaItemRecord;
  readonly slot: MetaSlotRecord;
}

const demoItems: readonly DemoItem[] = [
  { name: "Sorcerer's Shoes", picks: { p: 33, w: 19 }, slot: { o1: 25, mins: 280, minN: 33 } },
  { name: "Luden's Companion", picks: { p: 34, w: 20 }, slot: { o1: 28, mins: 360, minN: 34 } },
  { name: 'Shadowflame', picks: { p: 31, w: 18 }, slot: { o1: 4, o2: 20, mins: 620, minN: 31 } },
  { name: "Zhonya's Hourglass", picks: { p: 24, w: 15 }, slot: { o2: 8, o3: 9, mins: 740, minN: 24 } },
  { name: "Rabadon's Deathcap", picks: { p: 22, w: 14 }, slot: { o3: 12, mins: 1080, minN: 22 } },
  { name: 'Void Staff', picks: { p: 19, w: 12 }, slot: { o3: 11, mins: 1010, minN: 19 } },
  { name: 'Morellonomicon', picks: { p: 12, w: 6 }, slot: { o2: 5, mins: 700, minN: 12 } },
];

interface DemoBucket {
  readonly name: string;
  readonly games: number;
  readonly items: ReadonlyArray<readonly [itemName: string, record: MetaItemRecord]>;
  readonly resp?: MetaResponseRecord;
}

const demoBuckets: readonly DemoBucket[] = [
  { name: 'heal', games: 24, items: [['Morellonomicon', { p: 17, w: 9 }]] },
  { name: 'tanks', games: 18, items: [['Void Staff', { p: 13, w: 8 }]] },
  { name: 'adburst', games: 22, items: [["Zhonya's Hourglass", { p: 16, w: 11 }]] },
  { name: 'ap', games: 16, items: [["Banshee's Veil", { p: 6, w: 4 }]] },
  { name: 'behind', games: 15, items: [["Zhonya's Hourglass", { p: 10, w: 5 }]] },
  { name: 'ahead', games: 18, items: [["Rabadon's Deathcap", { p: 14, w: 11 }]] },
  {
    name: 'diedToAD2',
    games: 40,
    items: [
      ['Shadowflame', { p: 15, w: 8 }],
      ["Rabadon's Deathcap", { p: 9, w: 5 }],
      ["Zhonya's Hourglass", { p: 4, w: 2 }],
    ],
    resp: { def: 5, total: 60 },
  },
  { name: 'diedToAP2', games: 12, items: [], resp: { def: 2, total: 20 } },
  { name: 'fedAD', games: 30, items: [], resp: { def: 4, total: 50 } },
  { name: 'fedAP', games: 20, items: [], resp: { def: 3, total: 30 } },
];

/** Every count of a slot record, the ones not given as 0. */
function fullSlot(slot: MetaSlotRecord): MetaSlotRecord {
  return { o1: 0, o2: 0, o3: 0, mins: 0, minN: 0, ...slot };
}

/** The demo champion's entry, keyed by the ids `resolve` gives; names it cannot resolve are left out. */
export function demoChampionEntry(resolve: ItemIdResolver): MetaChampionEntry {
  const items: Record<string, MetaItemRecord> = {};
  const slots: Record<string, MetaSlotRecord> = {};
  for (const item of demoItems) {
    const id = resolve(item.name);
    if (id === undefined) continue;
    items[String(id)] = { ...item.picks };
    slots[String(id)] = fullSlot(item.slot);
  }
  const buckets: Record<string, Record<string, MetaItemRecord>> = {};
  const bucketGames: Record<string, number> = {};
  const resp: Record<string, MetaResponseRecord> = {};
  for (const bucket of demoBuckets) {
    bucketGames[bucket.name] = bucket.games;
    const records: Record<string, MetaItemRecord> = {};
    for (const [name, record] of bucket.items) {
      const id = resolve(name);
      if (id !== undefined) records[String(id)] = { ...record };
    }
    buckets[bucket.name] = records;
    if (bucket.resp !== undefined) resp[bucket.name] = { ...bucket.resp };
  }
  return { games: 41, wins: 23, items, slots, buckets, bucketGames, resp };
}

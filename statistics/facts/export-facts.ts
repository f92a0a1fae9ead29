// Writes the facts file that the statistics producer reads: what the app itself knows about a
// catalogue's items and champions, so the producer judges games exactly as the app judges them.
//
//   vite-node --config vitest.config.ts statistics/facts/export-facts.ts -- --catalogue DIR --out FILE
//
// The census cases at the end are teams judged by the app's own recommendation rules; the producer's
// tests check that its census reaches the same buckets for every one of them.
import { readFileSync, renameSync, writeFileSync } from 'node:fs';
import { buildStaticData, isCompletedItem, type Champion, type StaticData } from '../../ui/src/data/catalogue';
import { profileComposition } from '../../ui/src/data/census';
import { flatItemStat } from '../../ui/src/data/item-stats';
import {
  championClass,
  championClasses,
  classCounterItems,
  damageSplit,
  hardCcChampions,
  majorHealers,
  minorHealers,
} from '../../ui/src/data/knowledge';
import { killLeadMin } from '../../ui/src/engine/live-analysis';
import {
  buildRecommendations,
  hardCCBootsCount,
  isFragile,
  magicBootsShare,
  penetrationTanks,
} from '../../ui/src/engine/recommendations';
import { fedGoldLead } from '../../ui/src/engine/threats';
import { withoutFloatNoise } from '../../ui/src/data/numbers';

/** The buckets whose numbers the app shows beside its pre-game advice for `me` against `enemies`. */
export function consultedBuckets(S: StaticData, me: Champion, enemies: readonly Champion[]): string[] {
  const buckets = new Set<string>();
  for (const rec of buildRecommendations(S, me, profileComposition(enemies), undefined, undefined)) {
    if (rec.bucket !== undefined) buckets.add(rec.bucket);
  }
  return [...buckets].sort();
}

function healerRank(champion: Champion): number {
  if (majorHealers.includes(champion.name)) return 1;
  if (minorHealers.includes(champion.name)) return 2;
  return 0;
}

/** Teams that put every champion of the catalogue first, and in several company, against a player. */
function censusTeams(champions: readonly Champion[]): Array<{ player: Champion; enemies: Champion[] }> {
  const n = champions.length;
  const at = (i: number): Champion => champions[((i % n) + n) % n] as Champion;
  const cases: Array<{ player: Champion; enemies: Champion[] }> = [];
  for (let i = 0; i < n; i += 1) {
    for (const stride of [1, 7, 37]) {
      cases.push({
        player: at(i * 13 + stride),
        enemies: [0, 1, 2, 3, 4].map((k) => at(i + k * stride)),
      });
    }
  }
  return cases;
}

/**
 * Teams of one to five whose magic share sums to just under the magic-boots threshold and reaches it
 * only once float noise is dropped, found by a fixed walk through the catalogue: the cases where a
 * restated census most easily parts from the app's.
 */
function thresholdTeams(champions: readonly Champion[]): Array<{ player: Champion; enemies: Champion[] }> {
  const found: Array<{ player: Champion; enemies: Champion[] }> = [];
  let state = 12345;
  const next = (n: number): number => {
    state = (Math.imul(state, 1103515245) + 12345) >>> 0;
    return state % n;
  };
  for (let i = 0; i < 200000 && found.length < 24; i += 1) {
    const enemies = Array.from({ length: 1 + next(5) }, () => champions[next(champions.length)] as Champion);
    const magic = profileComposition(enemies).magic;
    if (magic < magicBootsShare && withoutFloatNoise(magic) >= magicBootsShare) {
      found.push({ player: champions[next(champions.length)] as Champion, enemies });
    }
  }
  return found;
}

export function exportFacts(S: StaticData): unknown {
  const items: Record<string, unknown> = {};
  for (const item of [...S.itemById.values()].sort((a, b) => a.id - b.id)) {
    items[String(item.id)] = {
      completed: isCompletedItem(item),
      armor: flatItemStat(item, 'armor'),
      mr: flatItemStat(item, 'mr'),
    };
  }
  const champions = [...new Set(S.champByKey.values())].sort((a, b) => (a.id < b.id ? -1 : a.id > b.id ? 1 : 0));
  const championFacts: Record<string, unknown> = {};
  for (const champion of champions) {
    const split = damageSplit(champion);
    championFacts[champion.id] = {
      name: champion.name,
      class: championClass(champion),
      phys: split.phys,
      magic: split.magic,
      tru: split.tru,
      healer: healerRank(champion),
      tank: champion.tags.includes('Tank'),
      assassin: champion.tags.includes('Assassin'),
      hardCC: hardCcChampions.includes(champion.name),
    };
  }
  const classes: Record<string, unknown> = {};
  for (const cls of championClasses) {
    const kit = classCounterItems[cls];
    classes[cls] = {
      fragile: isFragile(cls),
      antiheal: (kit.antiheal ?? []).length > 0,
      antitank: (kit.antitank ?? []).length > 0,
      vsPhysBurst: (kit.vsPhysBurst ?? []).length > 0,
      vsMagicBurst: (kit.vsMagicBurst ?? []).length > 0,
    };
  }
  return {
    version: S.version,
    rules: { fedGoldLead, killLeadMin, magicBootsShare, hardCCBootsCount, penetrationTanks },
    items,
    champions: championFacts,
    classes,
    censusCases: [...censusTeams(champions), ...thresholdTeams(champions)].map(({ player, enemies }) => ({
      player: player.id,
      enemies: enemies.map((e) => e.id),
      buckets: consultedBuckets(S, player, enemies),
    })),
  };
}

function catalogueData(path: string): Record<string, unknown> {
  const parsed = JSON.parse(readFileSync(path, 'utf8')) as { data?: Record<string, unknown> };
  if (typeof parsed.data !== 'object' || parsed.data === null) throw new Error(`${path} has no "data" object`);
  return parsed.data;
}

function catalogueVersion(champions: string, fallback: string): string {
  const parsed = JSON.parse(readFileSync(champions, 'utf8')) as { version?: unknown };
  return typeof parsed.version === 'string' ? parsed.version : fallback;
}

function main(argv: readonly string[]): void {
  const option = (name: string): string | undefined => {
    const at = argv.indexOf(name);
    return at >= 0 ? argv[at + 1] : undefined;
  };
  const dir = option('--catalogue');
  const out = option('--out');
  if (!dir || !out) {
    process.stderr.write('usage: export-facts.ts --catalogue DIR --out FILE\n');
    process.exit(2);
  }
  const championPath = `${dir}/champion.json`;
  const S = buildStaticData(catalogueVersion(championPath, dir.split('/').filter(Boolean).pop() ?? ''), {
    champs: catalogueData(championPath),
    items: catalogueData(`${dir}/item.json`),
  });
  const temporary = `${out}.tmp-${process.pid}`;
  writeFileSync(temporary, JSON.stringify(exportFacts(S)));
  renameSync(temporary, out);
}

if (process.argv.includes('--catalogue')) main(process.argv.slice(2));

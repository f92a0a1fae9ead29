// The engine's cost per live poll: one full analysis (context -> census -> threats -> timing ->
// recommendations -> plan) of the sample game and of a busy ten-player game with 300 events.
// engine.bench.mjs bundles and runs it (`npm run bench:engine`); it asserts nothing.
import { buildStaticData, type RawCatalogue } from '../src/data/catalogue';
import { demoSnapshot } from '../src/engine/demo';
import type { LiveEvent, LiveSnapshot } from '../src/data/game-interfaces';
import { analyzeLive, demoMetaStore, type AnalysisOptions } from '../src/engine/live-analysis';

// The statistics store's clock: a fixed day, so the seeded statistics are the same age every run.
const sampleDay = (): number => Date.UTC(2024, 4, 20);

const warmUpRuns = 1000;

export interface BenchFigure {
  readonly name: string;
  readonly medianMicros: number;
  readonly p90Micros: number;
}

/** Times `runs` analyses of each game on the catalogue built from `raw`. */
export function runEngineBench(version: string, raw: RawCatalogue, runs: number): BenchFigure[] {
  const S = buildStaticData(version, raw);
  const options: AnalysisOptions = { meta: demoMetaStore(S, sampleDay) };
  const demo = demoSnapshot(S);
  const busy = busyGame(demo);
  const cases: Array<[string, () => unknown]> = [
    ['sample game (10 players, 6 events)', () => analyzeLive(S, demo, options)],
    ['busy game (10 players, 300 events)', () => analyzeLive(S, busy, options)],
  ];
  // Warm both first, so that neither figure carries the compiler's start-up work.
  for (const [, run] of cases) for (let i = 0; i < warmUpRuns; i += 1) run();
  return cases.map(([name, run]) => measure(name, run, runs));
}

// The sample's players with a long event log: kills between every pair of players, dragons,
// and events the context ignores, in a fixed rotation.
function busyGame(sample: LiveSnapshot): LiveSnapshot {
  const names = (sample.allPlayers ?? []).map((p) => p.riotIdGameName ?? p.championName);
  const events: LiveEvent[] = [];
  for (let i = 0; i < 300; i += 1) {
    const killer = names[i % names.length] ?? '';
    const victim = names[(i * 7 + 3) % names.length] ?? '';
    const time = 60 + i * 5;
    if (i % 10 === 9) events.push({ EventID: i, EventName: 'DragonKill', EventTime: time, KillerName: killer, DragonType: 'Fire' });
    else if (i % 10 === 4) events.push({ EventID: i, EventName: 'TurretKilled', EventTime: time, KillerName: killer });
    else events.push({ EventID: i, EventName: 'ChampionKill', EventTime: time, KillerName: killer, VictimName: victim });
  }
  return { ...sample, events: { Events: events } };
}

function measure(name: string, run: () => unknown, runs: number): BenchFigure {
  const micros: number[] = [];
  for (let i = 0; i < runs; i += 1) {
    const start = performance.now();
    run();
    micros.push((performance.now() - start) * 1000);
  }
  micros.sort((a, b) => a - b);
  const at = (share: number): number => micros[Math.min(micros.length - 1, Math.floor(micros.length * share))] ?? 0;
  return { name, medianMicros: at(0.5), p90Micros: at(0.9) };
}

// The resource budget: Rarezaru beside the floor (tools/measure/floor: a GTK window with a WebKitGTK
// view whose page runs one script), both on one private display, interleaved run by run, each
// figure printed against the floor and against its target. Prints figures; asserts nothing.
//
//   npm run measure [-- --runs 3 --duration 60]
//
// Builds (Release, the static data from a local mirror on a fixed port): build/measure-release, a
// plain release build, for memory in demo mode; build/measure-auto, the same with automation on,
// which is what lets the app follow the simulated game (its live origin and game root come from
// the environment) and lets WebKitWebDriver read the page's own clock.
//
// 1. memory: whole process tree Pss after `duration` seconds of the demo game (plain build) and of
//    following the simulated live game (automation build), minus the floor's after as long.
// 2. start-up: process start to the first painted view (demo, warm static-data cache) over process
//    start to the floor's first script; both launched by WebKitWebDriver.
// 3. poll cost: processor time of the whole tree over `duration` seconds of the live game (one poll
//    a second) as a share of one core; and in the window, one poll from its answers in hand to its
//    drawn view (the page's own figures: building the view, then the frame that draws it).
// 4. command overhead: live_get through the bridge over a bare libcurl request to the same server,
//    both with a fresh connection for each request and with one kept open between them as the
//    app keeps its own.
//
// Beside the floor, the view floor: the same floor program showing a still copy of the app's view
// of the live game, taken from the running app, with a script that replays the view's changes as
// the app's polls made them (tools/measure/floor/view-floor.js). It is what WebKit alone costs to
// show and redraw that view; what the app costs over it is the app's own (its scripts, its host,
// the bridge and the requests). The same copy changing only the game clock, one number a second,
// is the least any view of a running game asks of WebKit.
import { spawnSync } from 'node:child_process';
import { mkdir, mkdtemp, rm } from 'node:fs/promises';
import { cpus, loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import { parseArgs } from 'node:util';
import { startMirror } from '../mirror/mirror.mjs';
import { startSimulator, type Simulator } from '../simulator/simulator';
import { launchApp, privateEnvironment, repoRoot } from '../../e2e/support/app';
import { shellModules } from '../../e2e/support/bridge';
import { startDisplay, type Display } from '../../e2e/support/display';
import { firstViewMark, pollFrameMeasure, pollScriptMeasure } from '../../ui/src/app/loop/timing';
import { livePath } from '../../ui/src/data/game-interfaces';
import { waitForFirstView } from '../../e2e/support/page_view';
import { gameEnvironment } from '../../e2e/support/simulated_game';
import { copyLiveView, replayCheck, viewFloorMark, type ViewCopy } from './view-copy';
import { delay, output, spawnGroup } from '../../e2e/support/processes';
import { startedAtMs } from '../../e2e/support/proctree';
import { cpuSecondsBetween, treeCpuSeconds, treeMemory, type PartName, type TreeMemory } from './resources';
import { X11 } from '../../e2e/support/x11';

// The mirror's port is compiled into the builds' content security policy, so it is fixed.
const mirrorPort = 47461;
const floorMark = 'floor:first-script';

const targets = {
  memoryMb: 25,
  startupRatio: 1.15,
  pollCpuPercent: 0.5,
  pollMs: 10,
  commandRatio: 1.2,
} as const;

interface Programs {
  release: string;
  automation: string;
  floor: string;
  bareGet: string;
  /** The interface as the app carries it (style sheet, typeface, pictures): the view floor's copy uses it. */
  uiAssets: string;
}

function cmake(args: string[]): void {
  const result = spawnSync('cmake', args, { cwd: repoRoot, stdio: ['ignore', 'ignore', 'inherit'] });
  if (result.status !== 0) throw new Error(`cmake ${args.join(' ')} failed`);
}

/** Configures and builds what the measurement runs; quick when they are up to date. */
function build(): Programs {
  const common = ['-G', 'Ninja', '-DCMAKE_BUILD_TYPE=Release', '-DRAREZARU_TESTS=OFF', `-DRAREZARU_DATA_DRAGON_URL=http://127.0.0.1:${mirrorPort}`];
  const release = join(repoRoot, 'build/measure-release');
  const automation = join(repoRoot, 'build/measure-auto');
  cmake(['-S', '.', '-B', release, ...common]);
  cmake(['--build', release, '--parallel', '2', '--target', 'rarezaru']);
  cmake(['-S', '.', '-B', automation, ...common, '-DRAREZARU_AUTOMATION=ON']);
  cmake(['--build', automation, '--parallel', '2', '--target', 'rarezaru', 'rarezaru_floor', 'bare_get']);
  return {
    release: join(release, 'host/src/app/rarezaru'),
    automation: join(automation, 'host/src/app/rarezaru'),
    floor: join(automation, 'tools/measure/rarezaru_floor'),
    bareGet: join(automation, 'tools/measure/bare_get'),
    uiAssets: join(automation, 'ui'),
  };
}

interface Homes {
  app: string;
  floor: string;
}

interface Game {
  simulator: Simulator;
  env: Record<string, string>;
}

/** What a program started directly costs after `seconds`: its tree's memory and processor share. */
interface Settled {
  memory: TreeMemory;
  cpuShare: number;
  /** Each process's share of one core over the same time, by process id. */
  cpuShareByPid: Map<number, number>;
}

async function runFor(display: Display, binary: string, args: string[], home: string, env: Record<string, string>, seconds: number, onWindow?: () => void): Promise<Settled> {
  const program = spawnGroup(binary, args, { env: { ...privateEnvironment(display, home), ...env }, cwd: home });
  try {
    const pid = program.child.pid ?? 0;
    await new X11(display.env).windowOf(pid);
    await startupOver(pid);
    onWindow?.();
    const before = await treeCpuSeconds(pid);
    await delay(seconds * 1000);
    const after = await treeCpuSeconds(pid);
    const memory = await treeMemory(pid);
    const cpuShareByPid = new Map([...after].map(([id, used]) => [id, (used - (before.get(id) ?? 0)) / seconds]));
    return { memory, cpuShare: cpuSecondsBetween(before, after) / seconds, cpuShareByPid };
  } finally {
    await program.stop();
  }
}

/**
 * Waits until the start-up is over: at least `settleSeconds` after the window showed, and the tree
 * has used less than a twentieth of a core over a second. A quiet second alone is not enough: the
 * app's start has a quiet second before its later steps (the first poll's follow-ups, the update
 * check a few seconds in), which would otherwise be counted as what a poll costs.
 */
const settleSeconds = 15;

async function startupOver(pid: number): Promise<void> {
  const shown = Date.now();
  let last = await treeCpuSeconds(pid);
  for (let second = 0; second < 60; second += 1) {
    await delay(1000);
    const now = await treeCpuSeconds(pid);
    if (cpuSecondsBetween(last, now) < 0.05 && Date.now() - shown >= settleSeconds * 1000) return;
    last = now;
  }
}

interface StartTimes {
  /** Process start to the page's own mark. */
  markMs: number;
  /** Process start to the end of the document's own scripts (its DOMContentLoaded). */
  scriptsMs: number;
  /** Navigation start (the page's time origin) to the page's own mark: without the program's launch. */
  fromNavigationMs: number;
}

/** Times from process start on the page's own clock, the program launched by WebKitWebDriver. */
async function timeToMark(display: Display, binary: string, args: string[], home: string, mark: string): Promise<StartTimes> {
  const app = await launchApp(display, { binary, args, home });
  try {
    const started = await startedAtMs(app.pid);
    const times = await app.session.execute<{ marked: number; scripts: number; fromNavigation: number } | null>(
      `const [name] = arguments;
       for (let tries = 0; tries < 600; tries += 1) {
         const [entry] = performance.getEntriesByName(name);
         const [navigation] = performance.getEntriesByType('navigation');
         if (entry) {
           // An inline document (the floor's) may have no navigation entry: its script is its first.
           const loaded = navigation && navigation.domContentLoadedEventStart > 0 ? navigation.domContentLoadedEventStart : entry.startTime;
           return { marked: performance.timeOrigin + entry.startTime, scripts: performance.timeOrigin + loaded, fromNavigation: entry.startTime };
         }
         await new Promise((resolve) => setTimeout(resolve, 25));
       }
       return null;`,
      mark,
    );
    if (times === null) throw new Error(`${binary} never marked ${mark}`);
    return { markMs: times.marked - started, scriptsMs: times.scripts - started, fromNavigationMs: times.fromNavigation };
  } finally {
    await app.stop();
  }
}

interface WindowFigures {
  /** Per poll: answers in hand to the view built, and the frame that drew it, in ms. */
  pollScriptMs: number[];
  pollFrameMs: number[];
  /**
   * Per batch of calls, the mean time of one call: the page's clock counts in whole milliseconds,
   * too coarse for one call, so each figure is a batch's total over its number of calls.
   */
  bridgeMs: number[];
  /** A bare request with a new handle each time: it connects, handshakes and loads the root again. */
  bareMs: number[];
  /** A bare request on one kept handle: the same work as the app's live_get on its kept connection. */
  bareReusedMs: number[];
  /** A bridge call that needs no network (read_meta with no statistics file): the bridge's own round trip. */
  roundTripMs: number[];
  /** Size of the live game's answer, in bytes. */
  answerBytes: number;
}

/** The app following the game under the driver: its own figures for each poll, as it draws them. */
async function pollsInWindow(display: Display, programs: Programs, home: string, game: Game, samples: number): Promise<Pick<WindowFigures, 'pollScriptMs' | 'pollFrameMs'>> {
  // Played, so each poll has a new answer and changes the view as a game in progress does; a
  // poll whose draw changed nothing needs no frame at all.
  await game.simulator.seek('first-back');
  const app = await launchApp(display, { binary: programs.automation, home, env: game.env });
  game.simulator.play();
  const figures = { pollScriptMs: [] as number[], pollFrameMs: [] as number[] };
  try {
    const seen = new Set<number>();
    for (let sample = 0; sample < samples * 3 && seen.size < samples; sample += 1) {
      await delay(1000);
      const poll = await app.session.execute<{ at: number; script: number; frame: number } | null>(
        `const [scriptName, frameName] = arguments;
         const [script] = performance.getEntriesByName(scriptName);
         const [frame] = performance.getEntriesByName(frameName);
         return script && frame ? { at: script.startTime, script: script.duration, frame: frame.duration } : null;`,
        pollScriptMeasure,
        pollFrameMeasure,
      );
      if (poll && !seen.has(poll.at)) {
        seen.add(poll.at);
        figures.pollScriptMs.push(poll.script);
        figures.pollFrameMs.push(poll.frame);
      }
    }
  } finally {
    game.simulator.pause();
    await app.stop();
  }
  return figures;
}

/**
 * live_get through the bridge beside a bare libcurl request to the same server. The app shows the
 * demo game, whose next poll is a minute away, so its own polls do not share the page's thread
 * with the calls; the live origin still points at the simulated game.
 */
async function commandsInWindow(display: Display, programs: Programs, home: string, game: Game, requests: number): Promise<Omit<WindowFigures, 'pollScriptMs' | 'pollFrameMs'>> {
  const app = await launchApp(display, { binary: programs.automation, args: ['--demo'], home, env: game.env });
  const figures = { bridgeMs: [] as number[], bareMs: [] as number[], bareReusedMs: [] as number[], roundTripMs: [] as number[], answerBytes: 0 };
  try {
    await waitForFirstView(app.session);
    const url = `https://127.0.0.1:${game.simulator.livePort}${livePath}`;
    const mean = (values: number[]): number => values.reduce((sum, value) => sum + value, 0) / values.length;
    // Batches in turn, so all three see the same machine. The app's first call opens the
    // connection that the counted ones keep, as bare_get's kept handle does.
    await app.session.execute(
      `const [coreModule, path] = arguments;
       await (await import(coreModule)).invoke('live_get', { path });`,
      shellModules.core,
      livePath,
    );
    for (let batch = 0; batch < 5; batch += 1) {
      figures.bridgeMs.push(
        await app.session.execute<number>(
          `const [coreModule, path, count] = arguments;
           const { invoke } = await import(coreModule);
           const start = performance.now();
           for (let i = 0; i < count; i += 1) await invoke('live_get', { path });
           return (performance.now() - start) / count;`,
          shellModules.core,
          livePath,
          requests,
        ),
      );
      for (const [mode, means] of [['fresh', figures.bareMs], ['reuse', figures.bareReusedMs]] as const) {
        const bare = await output(programs.bareGet, [url, game.simulator.rootCertPath, String(requests), mode]);
        means.push(mean(bare.trim().split('\n').map(Number)));
      }
    }
    const roundTrips = await app.session.execute<{ times: number[]; bytes: number }>(
      `const [coreModule, path, count] = arguments;
       const { invoke } = await import(coreModule);
       const start = performance.now();
       for (let i = 0; i < count; i += 1) await invoke('read_meta', {}).catch(() => undefined);
       const times = [(performance.now() - start) / count];
       return { times, bytes: JSON.stringify(await invoke('live_get', { path })).length };`,
      shellModules.core,
      livePath,
      requests,
    );
    figures.roundTripMs = roundTrips.times;
    figures.answerBytes = roundTrips.bytes;
  } finally {
    await app.stop();
  }
  return figures;
}

interface Run {
  appStart: StartTimes;
  floorStartMs: number;
  floorFromNavigationMs: number;
  floor: Settled;
  viewFloorStart: StartTimes;
  viewFloor: Settled;
  viewFloorClock: Settled;
  demo: Settled;
  live: Settled;
  window: WindowFigures;
}

async function oneRun(display: Display, programs: Programs, homes: Homes, game: Game, view: ViewCopy, seconds: number): Promise<Run> {
  const appStart = await timeToMark(display, programs.automation, ['--demo'], homes.app, firstViewMark);
  const floorStart = await timeToMark(display, programs.floor, [], homes.floor, floorMark);
  const floorStartMs = floorStart.markMs;
  const floorFromNavigationMs = floorStart.fromNavigationMs;
  const floor = await runFor(display, programs.floor, [], homes.floor, {}, seconds);
  const viewFloorStart = await timeToMark(display, programs.floor, ['--page', view.page], homes.floor, viewFloorMark);
  const viewFloor = await runFor(display, programs.floor, ['--page', view.page], homes.floor, {}, seconds);
  const viewFloorClock = await runFor(display, programs.floor, ['--page', view.clockPage], homes.floor, {}, seconds);
  const demo = await runFor(display, programs.release, ['--demo'], homes.app, {}, seconds);
  await game.simulator.seek('game-on');
  game.simulator.pause();
  const live = await runFor(display, programs.automation, [], homes.app, game.env, seconds, () => game.simulator.play());
  game.simulator.pause();
  const window = {
    ...(await pollsInWindow(display, programs, homes.app, game, Math.min(15, seconds))),
    ...(await commandsInWindow(display, programs, homes.app, game, 10)),
  };
  return { appStart, floorStartMs, floorFromNavigationMs, floor, viewFloorStart, viewFloor, viewFloorClock, demo, live, window };
}

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? (sorted[middle] ?? 0) : ((sorted[middle - 1] ?? 0) + (sorted[middle] ?? 0)) / 2;
}

const mb = (kb: number): string => `${(kb / 1024).toFixed(1)} MB`;
const verdict = (met: boolean): string => (met ? 'met' : 'NOT met');

function printTree(label: string, settled: Settled): void {
  console.log(`  ${label}: ${mb(settled.memory.totalKb)}, ${(settled.cpuShare * 100).toFixed(2)} % of a core`);
  for (const entry of settled.memory.processes) {
    const cpu = ((settled.cpuShareByPid.get(entry.pid) ?? 0) * 100).toFixed(2);
    console.log(
      `    ${mb(entry.pssKb).padStart(9)}  ${entry.name.padEnd(20)} anon ${mb(entry.anonKb)}, files ${mb(entry.fileKb)}, shared memory ${mb(entry.shmemKb)}; ${cpu} % of a core`,
    );
    // Where it is: the heaps (the process's own), then each library's pages with what of them is
    // anonymous (written at load). Parts under half a MB are left out.
    const parts = entry.parts
      .filter((part) => part.pssKb >= 512)
      .map((part) => (part.name === 'heaps' ? `heaps ${mb(part.pssKb)}` : `${part.name} ${mb(part.pssKb)} (anon ${mb(part.anonKb)})`));
    if (parts.length > 0) console.log(`${' '.repeat(15)}${parts.join(', ')}`);
  }
}

/** The tree's Pss by part over the floor's, biggest difference first: where the gap is. */
function printPartsOverFloor(label: string, settled: Settled, floor: Settled, floorName = 'the floor'): void {
  const byPart = (memory: TreeMemory): Map<PartName, number> => {
    const totals = new Map<PartName, number>();
    for (const part of memory.processes.flatMap((entry) => entry.parts)) totals.set(part.name, (totals.get(part.name) ?? 0) + part.pssKb);
    return totals;
  };
  const app = byPart(settled.memory);
  const base = byPart(floor.memory);
  const differences = [...new Set([...app.keys(), ...base.keys()])]
    .map((name) => ({ name, kb: (app.get(name) ?? 0) - (base.get(name) ?? 0) }))
    .sort((a, b) => Math.abs(b.kb) - Math.abs(a.kb));
  console.log(`  ${label} over ${floorName}, by part: ${differences.map(({ name, kb }) => `${name} ${kb >= 0 ? '+' : '-'}${mb(Math.abs(kb))}`).join(', ')}`);
  console.log('    (a library\'s share moves with whatever else maps it at the time; the heaps are the programs\' own)');
}

function report(runs: Run[], seconds: number): void {
  const each = (values: number[], digits: number): string => values.map((value) => value.toFixed(digits)).join(', ');
  const last = runs[runs.length - 1];
  if (!last) return;
  console.log(`\nwhere the memory is (last run, after ${seconds} s):`);
  printTree('floor', last.floor);
  printTree('view floor (the floor program showing a still copy of the live view, replaying its changes)', last.viewFloor);
  printTree('Rarezaru, demo (plain release build)', last.demo);
  printTree('Rarezaru, following the live game (automation build)', last.live);
  printPartsOverFloor('demo', last.demo, last.floor);
  printPartsOverFloor('live game', last.live, last.floor);
  printPartsOverFloor('view floor', last.viewFloor, last.floor);
  printPartsOverFloor('live game', last.live, last.viewFloor, 'the view floor');

  const demoDiff = runs.map((run) => (run.demo.memory.totalKb - run.floor.memory.totalKb) / 1024);
  const liveDiff = runs.map((run) => (run.live.memory.totalKb - run.floor.memory.totalKb) / 1024);
  // Shared library pages count towards every process on the machine that maps them, so the whole
  // Pss moves with what else runs; the anonymous part is the tree's own.
  const anonKb = (memory: TreeMemory): number => memory.processes.reduce((sum, entry) => sum + entry.anonKb, 0);
  const demoAnon = runs.map((run) => (anonKb(run.demo.memory) - anonKb(run.floor.memory)) / 1024);
  const liveAnon = runs.map((run) => (anonKb(run.live.memory) - anonKb(run.floor.memory)) / 1024);
  const floorMb = runs.map((run) => run.floor.memory.totalKb / 1024);
  const startRatio = runs.map((run) => run.appStart.markMs / run.floorStartMs);
  const liveCpu = runs.map((run) => run.live.cpuShare * 100);
  const floorCpu = runs.map((run) => run.floor.cpuShare * 100);
  const viewFloorCpu = runs.map((run) => run.viewFloor.cpuShare * 100);
  const viewClockCpu = runs.map((run) => run.viewFloorClock.cpuShare * 100);
  const viewFloorMb = runs.map((run) => (run.viewFloor.memory.totalKb - run.floor.memory.totalKb) / 1024);
  const liveOverViewMb = runs.map((run) => (run.live.memory.totalKb - run.viewFloor.memory.totalKb) / 1024);
  const viewStartRatio = runs.map((run) => run.viewFloorStart.markMs / run.floorStartMs);
  const demoCpu = runs.map((run) => run.demo.cpuShare * 100);
  const pollMs = runs.flatMap((run) => run.window.pollScriptMs.map((script, i) => script + (run.window.pollFrameMs[i] ?? 0)));
  const scriptMs = runs.flatMap((run) => run.window.pollScriptMs);
  const frameMs = runs.flatMap((run) => run.window.pollFrameMs);
  const commandRatio = runs.map((run) => median(run.window.bridgeMs) / median(run.window.bareReusedMs));
  const freshRatio = runs.map((run) => median(run.window.bridgeMs) / median(run.window.bareMs));

  console.log(`\nfigures (median of ${runs.length} interleaved runs; each run's value in brackets)`);
  console.log(`  floor: ${median(floorMb).toFixed(1)} MB after ${seconds} s [${each(floorMb, 1)}]; first script ${median(runs.map((r) => r.floorStartMs)).toFixed(0)} ms after process start; ${median(floorCpu).toFixed(2)} % of a core`);
  const memoryLine = (label: string, values: number[], anon: number[]): void =>
    console.log(
      `  memory, ${label}: floor + ${median(values).toFixed(1)} MB [${each(values, 1)}] (anonymous memory: floor + ${median(anon).toFixed(1)} MB)  target <= ${targets.memoryMb} MB: ${verdict(median(values) <= targets.memoryMb)}`,
    );
  memoryLine('demo', demoDiff, demoAnon);
  memoryLine('live game', liveDiff, liveAnon);
  // What WebKit alone costs to show the same view, and what the app costs over that.
  console.log(
    `    (the view floor, showing a still copy of the live view: floor + ${median(viewFloorMb).toFixed(1)} MB [${each(viewFloorMb, 1)}]; the app following the game over it: + ${median(liveOverViewMb).toFixed(1)} MB [${each(liveOverViewMb, 1)}])`,
  );
  console.log(
    `  start-up: ${median(runs.map((r) => r.appStart.markMs)).toFixed(0)} ms to the first painted view = ${median(startRatio).toFixed(2)} x the floor's first script [${each(startRatio, 2)}]  target <= ${targets.startupRatio}: ${verdict(median(startRatio) <= targets.startupRatio)}`,
  );
  console.log(
    `    (the view floor's first painted frame of the same view, with no script of the app's: ${median(runs.map((r) => r.viewFloorStart.markMs)).toFixed(0)} ms = ${median(viewStartRatio).toFixed(2)} x [${each(viewStartRatio, 2)}]; ${median(runs.map((r) => r.viewFloorStart.fromNavigationMs)).toFixed(0)} ms from navigation start)`,
  );
  console.log(`    (the app's own scripts have run ${median(runs.map((r) => r.appStart.scriptsMs)).toFixed(0)} ms after process start; the rest is the catalogue from its cache, the analysis and the first frame)`);
  // Both programs spend about as long launching (and, for the app, entering its sandbox) before
  // their page starts; from the page's own start, the launch's noise is out of the figure.
  console.log(
    `    (from navigation start: the app's first painted view ${median(runs.map((r) => r.appStart.fromNavigationMs)).toFixed(0)} ms, the floor's first script ${median(runs.map((r) => r.floorFromNavigationMs)).toFixed(0)} ms)`,
  );
  console.log(
    `  poll cost: ${median(liveCpu).toFixed(2)} % of a core over ${seconds} s of the live game [${each(liveCpu, 2)}] (floor ${median(floorCpu).toFixed(2)} %, demo ${median(demoCpu).toFixed(2)} %)  target <= ${targets.pollCpuPercent} %: ${verdict(median(liveCpu) <= targets.pollCpuPercent)}`,
  );
  console.log(
    `    (the view floor replaying the same changes, which is WebKit's own share of drawing them: ${median(viewFloorCpu).toFixed(2)} % [${each(viewFloorCpu, 2)}]; the app over it: ${median(runs.map((r) => (r.live.cpuShare - r.viewFloor.cpuShare) * 100)).toFixed(2)} %)`,
  );
  console.log(
    `    (the view floor changing only the game clock, one number a second: ${median(viewClockCpu).toFixed(2)} % [${each(viewClockCpu, 2)}])`,
  );
  console.log(
    `  one poll in the window: ${median(pollMs).toFixed(1)} ms answers to drawn view (view built ${median(scriptMs).toFixed(1)} ms + its frame ${median(frameMs).toFixed(1)} ms; ${pollMs.length} polls, max ${Math.max(...pollMs).toFixed(1)} ms)  target <= ${targets.pollMs} ms: ${verdict(median(pollMs) <= targets.pollMs)}`,
  );
  // The app keeps its connection between calls, so the like-for-like reference is the bare request
  // on a kept handle; against a fresh connection each time, the ratio also counts what keeping saves.
  console.log(
    `  command overhead: live_get through the bridge ${median(runs.flatMap((r) => r.window.bridgeMs)).toFixed(2)} ms, bare libcurl on a kept connection ${median(runs.flatMap((r) => r.window.bareReusedMs)).toFixed(2)} ms = ${median(commandRatio).toFixed(2)} x [${each(commandRatio, 2)}]  target <= ${targets.commandRatio} x: ${verdict(median(commandRatio) <= targets.commandRatio)}`,
  );
  console.log(
    `    (against bare libcurl with a new connection each time, ${median(runs.flatMap((r) => r.window.bareMs)).toFixed(2)} ms: ${median(freshRatio).toFixed(2)} x [${each(freshRatio, 2)}])`,
  );
  console.log(
    `    (the bridge's own round trip, a call that needs no network: ${median(runs.flatMap((r) => r.window.roundTripMs)).toFixed(2)} ms; the live game's answer is ${(last.window.answerBytes / 1024).toFixed(0)} kB of JSON)`,
  );
}

async function main(): Promise<void> {
  const { values } = parseArgs({ options: { runs: { type: 'string', default: '3' }, duration: { type: 'string', default: '60' } } });
  const runs = Math.max(1, Number(values.runs));
  const seconds = Math.max(5, Number(values.duration));
  const programs = build();
  console.log(`machine: ${cpus().length} x ${cpus()[0]?.model ?? '?'}; load average at start ${loadavg().map((load) => load.toFixed(2)).join(' ')}`);

  const mirror = await startMirror({ dir: join(repoRoot, 'tools/ddragon'), port: mirrorPort });
  const scratch = await mkdtemp(join(tmpdir(), 'rarezaru-measure-'));
  const homes: Homes = { app: join(scratch, 'app'), floor: join(scratch, 'floor') };
  await mkdir(homes.app);
  await mkdir(homes.floor);
  const simulator = await startSimulator(join(repoRoot, 'tools/simulator/scenarios/ranked-draft.json'), {
    lockfilePath: join(scratch, 'lockfile'),
    livePort: 0,
    autoplay: false,
    speed: 1,
    startAt: 'game-on',
    certificateDir: join(scratch, 'certs'),
  });
  const game: Game = {
    simulator,
    env: gameEnvironment(simulator),
  };
  const display = await startDisplay();
  try {
    // Warm-up, not counted: the app fills its static-data cache, both programs make their folders.
    await runFor(display, programs.release, ['--demo'], homes.app, {}, 5);
    await runFor(display, programs.floor, [], homes.floor, {}, 1);
    const view = await copyLiveView(display, { app: programs.automation, home: homes.app, simulator, uiAssets: programs.uiAssets }, join(scratch, 'view-floor'), 20);
    const replay = await replayCheck(display, programs.floor, homes.floor, view);
    console.log(
      `view floor: the app's live view with ${view.changes} changes over ${view.seconds} s; the floor program replayed ${replay.applied}, of which ${replay.missed} found no node`,
    );
    // The frames the app's changes take WebKit alone, timed as the app times its own.
    console.log(
      `  its frames for the app's change lists: median ${median(replay.frames).toFixed(1)} ms, max ${Math.max(0, ...replay.frames).toFixed(1)} ms (${replay.frames.length} lists)`,
    );
    const results: Run[] = [];
    for (let run = 0; run < runs; run += 1) {
      results.push(await oneRun(display, programs, homes, game, view, seconds));
      console.log(`run ${run + 1} of ${runs} done; load average ${loadavg().map((load) => load.toFixed(2)).join(' ')}`);
    }
    report(results, seconds);
    console.log(`\nload average at the end ${loadavg().map((load) => load.toFixed(2)).join(' ')}`);
  } finally {
    await display.stop();
    await simulator.stop();
    await mirror.close();
    await rm(scratch, { recursive: true, force: true });
  }
}

main().catch((error: unknown) => {
  console.error(error);
  process.exitCode = 1;
});

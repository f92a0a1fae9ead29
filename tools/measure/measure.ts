// The resource budget: Rarezaru beside two references, all on one private display, interleaved run
// by run, each figure printed against its reference and its target. Prints figures; asserts nothing.
//
//   npm run measure [-- --runs 3 --duration 60]
//
// Builds (Release, the static data from a local mirror on a fixed port): build/measure-release, a
// plain release build, for memory in demo mode; build/measure-auto, the same with automation on,
// which is what lets the app follow the simulated game (its live origin and game root come from
// the environment) and lets WebKitWebDriver read the page's own clock.
//
// The references:
// - the floor (tools/measure/floor): a GTK window with a WebKitGTK view whose page runs one script;
// - the view floor: the same program showing a still copy of the app's own view of a live game,
//   taken from the running app, with a script that replays the view's changes as the app's polls
//   made them (tools/measure/view-copy.ts, tools/measure/floor/view-floor.js). It is what WebKit
//   alone costs to show and redraw that view; what the app costs over it is the app's own (its
//   scripts, its host, the bridge and the requests).
// - the bridge floor: the same program whose page asks once a second, through the app's own bridge
//   scripts, for the paused game's live answer, answered from memory, and does nothing with it
//   (floor.c's --bridge): what a program that polls must pay before it does any work.
//
// Two simulated games, each with its own view floor: the fast one (ranked-draft.json from its
// first live step), whose steps run about 30 s of game time a second so each poll changes much of
// the view; and the same game at real cadence (ranked-draft-real-time.json from the middle of the
// game, items bought), one second of game time a second, so a poll changes the clock and now and
// then a score or a level.
//
// Each run, `duration` seconds of each, counted once the program's start-up is over:
// 1. memory, whole process tree Pss: the demo game (plain build) over the floor; the app following
//    each game (automation build) over that game's view floor, and over the floor.
// 2. processor time of the whole tree as a share of one core: the app following each game (one
//    poll a second) over that game's view floor; following the game paused (every poll has the
//    same answer, so none changes anything) over the bridge floor, and over the floor. The paused stretch and the one at real
//    cadence share one launch: the game stands still through the start-up and the first, then plays.
// 3. start-up, the app launched by WebKitWebDriver (demo, warm static-data cache): navigation start
//    to its first painted view over the view floor's navigation start to its first painted frame;
//    also process start to the first painted view over process start to the floor's first script.
// 4. one poll in the window, the fast game: answers in hand to its drawn view (the page's own
//    figures: building the view, then the frame that draws it).
// 5. command overhead: live_get through the bridge over the bridge's empty round trip (a call that
//    needs no network) plus a bare libcurl request to the same server on a kept connection, as the
//    app keeps its own; also over the bare request alone, and with a fresh connection each time.
//
// Targets: memory, app over its view floor <= +16 MB for each game; processor, a game in progress,
// app over its view floor <= 1.2 for each game, and a paused game, app over the bridge floor <= 1.2
// (and, the older figure, over the floor <= 2); command
// overhead <= 1.15; first painted view over the view floor's <= 0.9, both from navigation start.
// Progress lines, with the time since the start, show where a long measurement is.
import { spawnSync } from 'node:child_process';
import { mkdir, mkdtemp, rm, writeFile } from 'node:fs/promises';
import { cpus, loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import { parseArgs } from 'node:util';
import { startMirror } from '../mirror/mirror.mjs';
import { startSimulator, type Simulator } from '../simulator/simulator';
import { launchApp, repoRoot } from '../harness/app';
import { shellModules } from '../harness/bridge';
import { startDisplay, type Display } from '../harness/display';
import { firstViewMark, pollFrameMeasure, pollFramesWanted, pollScriptMeasure } from '../../ui/src/app/loop/timing';
import { livePath } from '../../ui/src/data/game-interfaces';
import { waitForFirstView } from '../harness/page_view';
import { gameEnvironment, liveSnapshot } from '../harness/simulated_game';
import { copyLiveView, replayCheck, viewFloorMark, type ViewCopy } from './view-copy';
import { delay, output } from '../harness/processes';
import { startedAtMs } from '../harness/proctree';
import { runFor, runStretches, type Settled, type Stretch } from './counted-run';
import { median, treeAnonKb, type PartName, type TreeMemory } from './resources';

// The mirror's port is compiled into the builds' content security policy, so it is fixed.
const mirrorPort = 47461;
const floorMark = 'floor:first-script';

const targets = {
  /** The app following a game over the view floor of the same game, in MB of whole-tree Pss. */
  memoryOverViewFloorMb: 16,
  /** The app's processor share over its view floor's, a game in progress. */
  cpuOverViewFloor: 1.2,
  /** The app's processor share over the floor's, a paused game. */
  pausedCpuOverFloor: 2,
  /** The app's processor share over the bridge floor's, a paused game: both carry its answer once a second. */
  pausedCpuOverBridgeFloor: 1.2,
  /** live_get through the bridge over the bridge's empty round trip plus a bare request on a kept connection. */
  commandOverParts: 1.15,
  /** The first painted view over the view floor's first paint, both from navigation start. */
  firstViewOverViewFloor: 0.9,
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
  /** The step the app starts following it at. */
  from: string;
}

/**
 * The simulated live game twice: the fast one runs about 30 s of game time a second, so each poll
 * changes much of the view; the one at real cadence runs a second of game time a second from the
 * middle of the game (items bought), so a poll changes the clock and now and then a score or a level.
 */
interface Games {
  fast: Game;
  cadence: Game;
}

/** The view floor's copy of the app's view of each game. */
interface Views {
  fast: ViewCopy;
  cadence: ViewCopy;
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
  // The page times its polls' frames only when asked: the frames it would ask for cost a share of a
  // core of their own, so the runs that count the processor never ask.
  await app.session.execute('performance.mark(arguments[0]);', pollFramesWanted);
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
    // Batches in turn, so all four see the same machine. The app's first call opens the
    // connection that the counted ones keep, as bare_get's kept handle does.
    await app.session.execute(
      `const [coreModule, path] = arguments;
       await (await import(coreModule)).invoke('live_get', { path });`,
      shellModules.core,
      livePath,
    );
    // The mean of `requests` calls of one command, in ms; a refusal counts as an answer only where
    // it is the expected one (read_meta with no statistics file to read).
    const bridgeBatch = (command: string, args: Record<string, unknown>, refused: boolean): Promise<number> =>
      app.session.execute<number>(
        `const [coreModule, command, args, count, refused] = arguments;
         const { invoke } = await import(coreModule);
         const call = refused ? () => invoke(command, args).catch(() => undefined) : () => invoke(command, args);
         const start = performance.now();
         for (let i = 0; i < count; i += 1) await call();
         return (performance.now() - start) / count;`,
        shellModules.core,
        command,
        args,
        requests,
        refused,
      );
    for (let batch = 0; batch < 5; batch += 1) {
      figures.bridgeMs.push(await bridgeBatch('live_get', { path: livePath }, false));
      figures.roundTripMs.push(await bridgeBatch('read_meta', {}, true));
      for (const [mode, means] of [['fresh', figures.bareMs], ['reuse', figures.bareReusedMs]] as const) {
        const bare = await output(programs.bareGet, [url, game.simulator.rootCertPath, String(requests), mode]);
        means.push(mean(bare.trim().split('\n').map(Number)));
      }
    }
    figures.answerBytes = await app.session.execute<number>(
      `const [coreModule, path] = arguments;
       return JSON.stringify(await (await import(coreModule)).invoke('live_get', { path })).length;`,
      shellModules.core,
      livePath,
    );
  } finally {
    await app.stop();
  }
  return figures;
}

interface Run {
  /** The 1-, 5- and 15-minute load averages as the run began and as it ended. */
  loadBefore: number[];
  loadAfter: number[];
  appStart: StartTimes;
  floorStartMs: number;
  floorFromNavigationMs: number;
  floor: Settled;
  bridgeFloor: Settled;
  viewFloorStart: StartTimes;
  viewFloor: Settled;
  cadenceViewFloor: Settled;
  demo: Settled;
  live: Settled;
  paused: Settled;
  cadence: Settled;
  window: WindowFigures;
}

/** Prints what the measurement does next, with the time since it began. */
type Progress = (what: string) => void;

function progressFrom(started: number): Progress {
  return (what) => {
    const elapsed = Math.round((Date.now() - started) / 1000);
    console.log(`[${Math.floor(elapsed / 60)}:${String(elapsed % 60).padStart(2, '0')}] ${what}`);
  };
}

async function oneRun(display: Display, programs: Programs, homes: Homes, games: Games, views: Views, pausedAnswer: string, seconds: number, progress: Progress): Promise<Run> {
  const loadBefore = loadavg();
  progress('start-up times: the app (demo), the floor, the view floor');
  const appStart = await timeToMark(display, programs.automation, ['--demo'], homes.app, firstViewMark);
  const floorStart = await timeToMark(display, programs.floor, [], homes.floor, floorMark);
  const floorStartMs = floorStart.markMs;
  const floorFromNavigationMs = floorStart.fromNavigationMs;
  const viewFloorStart = await timeToMark(display, programs.floor, ['--page', views.fast.page], homes.floor, viewFloorMark);
  progress(`the floor, ${seconds} s`);
  const floor = await runFor(display, programs.floor, [], homes.floor, {}, seconds);
  progress(`the bridge floor, the paused game's answer once a second, ${seconds} s`);
  const bridgeFloor = await runFor(display, programs.floor, ['--bridge', pausedAnswer], homes.floor, {}, seconds);
  progress(`the view floor of the fast game, ${seconds} s`);
  const viewFloor = await runFor(display, programs.floor, ['--page', views.fast.page], homes.floor, {}, seconds);
  progress(`the view floor of the game at real cadence, ${seconds} s`);
  const cadenceViewFloor = await runFor(display, programs.floor, ['--page', views.cadence.page], homes.floor, {}, seconds);
  progress(`the app, demo game, ${seconds} s`);
  const demo = await runFor(display, programs.release, ['--demo'], homes.app, {}, seconds);
  progress(`the app following the fast game, ${seconds} s`);
  const [live] = await followGame(display, programs, homes.app, games.fast, [{ seconds, onStart: () => games.fast.simulator.play() }]);
  // One launch for two stretches: the game stands still while the app starts and for the first
  // stretch (every poll has the same answer), then plays at its own pace for the second.
  progress(`the app following the paused game, ${seconds} s, then the game at real cadence, ${seconds} s`);
  const [paused, cadence] = await followGame(display, programs, homes.app, games.cadence, [
    { seconds },
    { seconds, onStart: () => games.cadence.simulator.play() },
  ]);
  progress('one poll in the window, and the command overhead');
  const window = {
    ...(await pollsInWindow(display, programs, homes.app, games.fast, Math.min(15, seconds))),
    ...(await commandsInWindow(display, programs, homes.app, games.fast, 10)),
  };
  if (!live || !paused || !cadence) throw new Error('a stretch of the live game went uncounted');
  return {
    loadBefore,
    loadAfter: loadavg(),
    appStart,
    floorStartMs,
    floorFromNavigationMs,
    floor,
    bridgeFloor,
    viewFloorStart,
    viewFloor,
    cadenceViewFloor,
    demo,
    live,
    paused,
    cadence,
    window,
  };
}

/** The automation build following a game from its starting step, the game standing still until a stretch plays it. */
async function followGame(display: Display, programs: Programs, home: string, game: Game, stretches: Stretch[]): Promise<Settled[]> {
  await game.simulator.seek(game.from);
  game.simulator.pause();
  try {
    return await runStretches(display, programs.automation, [], home, game.env, stretches);
  } finally {
    game.simulator.pause();
  }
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
  printTree('bridge floor (the floor program carrying the paused game\'s answer through the bridge once a second)', last.bridgeFloor);
  printTree('view floor of the fast game (the floor program showing a still copy of the live view, replaying its changes)', last.viewFloor);
  printTree('view floor of the game at real cadence', last.cadenceViewFloor);
  printTree('Rarezaru, demo (plain release build)', last.demo);
  printTree('Rarezaru, following the fast game (automation build)', last.live);
  printTree('Rarezaru, following the game at real cadence (automation build)', last.cadence);
  printTree('Rarezaru, following the paused game (automation build)', last.paused);
  printPartsOverFloor('demo', last.demo, last.floor);
  printPartsOverFloor('fast game', last.live, last.floor);
  printPartsOverFloor('view floor', last.viewFloor, last.floor);
  printPartsOverFloor('fast game', last.live, last.viewFloor, 'its view floor');
  printPartsOverFloor('game at real cadence', last.cadence, last.cadenceViewFloor, 'its view floor');
  printPartsOverFloor('paused game', last.paused, last.floor);
  printPartsOverFloor('paused game', last.paused, last.bridgeFloor, 'the bridge floor');

  const mbOver = (settled: (run: Run) => Settled, base: (run: Run) => Settled): number[] =>
    runs.map((run) => (settled(run).memory.totalKb - base(run).memory.totalKb) / 1024);
  const cpuPercent = (settled: (run: Run) => Settled): number[] => runs.map((run) => settled(run).cpuShare * 100);
  const cpuOver = (settled: (run: Run) => Settled, base: (run: Run) => Settled): number[] =>
    runs.map((run) => settled(run).cpuShare / base(run).cpuShare);
  // Shared library pages count towards every process on the machine that maps them, so the whole
  // Pss moves with what else runs; the anonymous part is the tree's own.
  const anonKb = treeAnonKb;
  const anonOver = (settled: (run: Run) => Settled, base: (run: Run) => Settled): number[] =>
    runs.map((run) => (anonKb(settled(run).memory) - anonKb(base(run).memory)) / 1024);
  const floorMb = runs.map((run) => run.floor.memory.totalKb / 1024);
  const startRatio = runs.map((run) => run.appStart.markMs / run.floorStartMs);
  const viewStartRatio = runs.map((run) => run.viewFloorStart.markMs / run.floorStartMs);
  const floorCpu = cpuPercent((run) => run.floor);
  const pollMs = runs.flatMap((run) => run.window.pollScriptMs.map((script, i) => script + (run.window.pollFrameMs[i] ?? 0)));
  const scriptMs = runs.flatMap((run) => run.window.pollScriptMs);
  const frameMs = runs.flatMap((run) => run.window.pollFrameMs);
  const keptRatio = runs.map((run) => median(run.window.bridgeMs) / median(run.window.bareReusedMs));
  const freshRatio = runs.map((run) => median(run.window.bridgeMs) / median(run.window.bareMs));
  const all = (figure: (window: WindowFigures) => number[]): string => median(runs.flatMap((run) => figure(run.window))).toFixed(2);

  console.log(`\nfigures (median of ${runs.length} interleaved runs; each run's value in brackets)`);
  console.log(`  load average (1 min) before/after each run: [${runs.map((run) => `${run.loadBefore[0]?.toFixed(2)}/${run.loadAfter[0]?.toFixed(2)}`).join(', ')}]`);
  console.log(`  floor: ${median(floorMb).toFixed(1)} MB after ${seconds} s [${each(floorMb, 1)}]; first script ${median(runs.map((r) => r.floorStartMs)).toFixed(0)} ms after process start; ${median(floorCpu).toFixed(2)} % of a core [${each(floorCpu, 2)}]`);
  const memoryLine = (label: string, values: number[], anon: number[]): void =>
    console.log(`  memory, ${label}: floor + ${median(values).toFixed(1)} MB [${each(values, 1)}] (anonymous memory: floor + ${median(anon).toFixed(1)} MB)`);
  memoryLine('demo', mbOver((r) => r.demo, (r) => r.floor), anonOver((r) => r.demo, (r) => r.floor));
  memoryLine('following the fast game', mbOver((r) => r.live, (r) => r.floor), anonOver((r) => r.live, (r) => r.floor));
  memoryLine('following the game at real cadence', mbOver((r) => r.cadence, (r) => r.floor), anonOver((r) => r.cadence, (r) => r.floor));
  memoryLine('following the paused game', mbOver((r) => r.paused, (r) => r.floor), anonOver((r) => r.paused, (r) => r.floor));
  memoryLine('bridge floor', mbOver((r) => r.bridgeFloor, (r) => r.floor), anonOver((r) => r.bridgeFloor, (r) => r.floor));
  // What WebKit alone costs to show the same view.
  memoryLine('view floor of the fast game', mbOver((r) => r.viewFloor, (r) => r.floor), anonOver((r) => r.viewFloor, (r) => r.floor));
  memoryLine('view floor of the game at real cadence', mbOver((r) => r.cadenceViewFloor, (r) => r.floor), anonOver((r) => r.cadenceViewFloor, (r) => r.floor));
  console.log(`  start-up: ${median(runs.map((r) => r.appStart.markMs)).toFixed(0)} ms to the first painted view = ${median(startRatio).toFixed(2)} x the floor's first script [${each(startRatio, 2)}]`);
  console.log(
    `    (the view floor's first painted frame of the same view, with no script of the app's: ${median(runs.map((r) => r.viewFloorStart.markMs)).toFixed(0)} ms = ${median(viewStartRatio).toFixed(2)} x [${each(viewStartRatio, 2)}])`,
  );
  console.log(`    (the app's own scripts have run ${median(runs.map((r) => r.appStart.scriptsMs)).toFixed(0)} ms after process start; the rest is the catalogue from its cache, the analysis and the first frame)`);
  console.log(`    (from navigation start, the floor's first script: ${median(runs.map((r) => r.floorFromNavigationMs)).toFixed(0)} ms)`);
  const cpuLine = (label: string, values: number[]): void => console.log(`  processor, ${label}: ${median(values).toFixed(2)} % of a core [${each(values, 2)}]`);
  cpuLine('demo', cpuPercent((r) => r.demo));
  cpuLine(`following the fast game over ${seconds} s`, cpuPercent((r) => r.live));
  cpuLine('its view floor, replaying the same changes', cpuPercent((r) => r.viewFloor));
  cpuLine(`following the game at real cadence over ${seconds} s`, cpuPercent((r) => r.cadence));
  cpuLine('its view floor', cpuPercent((r) => r.cadenceViewFloor));
  cpuLine(`following the paused game over ${seconds} s`, cpuPercent((r) => r.paused));
  cpuLine('the bridge floor, carrying the same answer once a second', cpuPercent((r) => r.bridgeFloor));
  console.log(
    `  one poll in the window, the fast game: ${median(pollMs).toFixed(1)} ms answers to drawn view (view built ${median(scriptMs).toFixed(1)} ms + its frame ${median(frameMs).toFixed(1)} ms; ${pollMs.length} polls, max ${Math.max(...pollMs).toFixed(1)} ms)`,
  );
  // The app keeps its connection between calls, so the like-for-like reference is the bare request
  // on a kept handle; against a fresh connection each time, the ratio also counts what keeping saves.
  console.log(`  command: live_get through the bridge ${all((w) => w.bridgeMs)} ms, bare libcurl on a kept connection ${all((w) => w.bareReusedMs)} ms = ${median(keptRatio).toFixed(2)} x [${each(keptRatio, 2)}]`);
  console.log(`    (against bare libcurl with a new connection each time, ${all((w) => w.bareMs)} ms: ${median(freshRatio).toFixed(2)} x [${each(freshRatio, 2)}])`);
  console.log(`    (the bridge's own round trip, a call that needs no network: ${all((w) => w.roundTripMs)} ms; the live game's answer is ${(last.window.answerBytes / 1024).toFixed(0)} kB of JSON)`);

  console.log(`\ntargets (median of ${runs.length} runs; each run's value in brackets)`);
  const targetLine = (label: string, values: number[], target: number, show: (value: number) => string): void => {
    const value = median(values);
    console.log(`  ${label}: ${show(value)} [${values.map(show).join(', ')}]  target <= ${show(target)}: ${verdict(value <= target)}`);
  };
  const megabytes = (value: number): string => `${value >= 0 ? '+' : '-'}${Math.abs(value).toFixed(1)} MB`;
  // The same difference in the trees' own pages: whole-tree Pss also moves with the library pages
  // other programs on the machine map at the time.
  const anonLine = (values: number[]): void => console.log(`    (anonymous memory only: ${megabytes(median(values))} [${values.map(megabytes).join(', ')}])`);
  const times = (value: number): string => value.toFixed(2);
  targetLine('memory following the fast game, app - its view floor', mbOver((r) => r.live, (r) => r.viewFloor), targets.memoryOverViewFloorMb, megabytes);
  anonLine(anonOver((r) => r.live, (r) => r.viewFloor));
  targetLine('memory following the game at real cadence, app - its view floor', mbOver((r) => r.cadence, (r) => r.cadenceViewFloor), targets.memoryOverViewFloorMb, megabytes);
  anonLine(anonOver((r) => r.cadence, (r) => r.cadenceViewFloor));
  targetLine('processor, the fast game in progress, app / its view floor', cpuOver((r) => r.live, (r) => r.viewFloor), targets.cpuOverViewFloor, times);
  targetLine('processor, the game at real cadence in progress, app / its view floor', cpuOver((r) => r.cadence, (r) => r.cadenceViewFloor), targets.cpuOverViewFloor, times);
  targetLine('processor, paused game, app / the bridge floor', cpuOver((r) => r.paused, (r) => r.bridgeFloor), targets.pausedCpuOverBridgeFloor, times);
  targetLine('processor, paused game, app / the floor (polls nothing)', cpuOver((r) => r.paused, (r) => r.floor), targets.pausedCpuOverFloor, times);
  // The least live_get can cost through the bridge: the bridge's own round trip and the request itself
  // on a kept connection, one after the other.
  const commandRatio = runs.map((run) => median(run.window.bridgeMs) / (median(run.window.roundTripMs) + median(run.window.bareReusedMs)));
  targetLine('command overhead, live_get through the bridge / (its empty round trip + a bare request on a kept connection)', commandRatio, targets.commandOverParts, times);
  // Both programs spend about as long launching (and, for the app, entering its sandbox) before their
  // page starts; from the page's own start, the launch's noise is out of the figure.
  const firstViewRatio = runs.map((run) => run.appStart.fromNavigationMs / run.viewFloorStart.fromNavigationMs);
  targetLine(
    `first painted view from navigation start (${median(runs.map((r) => r.appStart.fromNavigationMs)).toFixed(0)} ms) / the view floor's first paint from navigation start (${median(runs.map((r) => r.viewFloorStart.fromNavigationMs)).toFixed(0)} ms)`,
    firstViewRatio,
    targets.firstViewOverViewFloor,
    times,
  );
}

/** The simulated game of one scenario, standing still at the step the app starts following it at. */
async function startGame(scratch: string, name: string, scenario: string, from: string): Promise<Game> {
  const simulator = await startSimulator(join(repoRoot, 'tools/simulator/scenarios', scenario), {
    lockfilePath: join(scratch, `${name}-lockfile`),
    livePort: 0,
    autoplay: false,
    speed: 1,
    startAt: from,
    certificateDir: join(scratch, 'certs'),
  });
  return { simulator, env: gameEnvironment(simulator), from };
}

/** The view floor's copy of the app's view of one game, checked by a first replay in the floor program. */
async function viewOf(display: Display, programs: Programs, homes: Homes, game: Game, folder: string, label: string): Promise<ViewCopy> {
  const view = await copyLiveView(display, { app: programs.automation, home: homes.app, simulator: game.simulator, step: game.from, uiAssets: programs.uiAssets }, folder, 20);
  const replay = await replayCheck(display, programs.floor, homes.floor, view);
  console.log(
    `view floor of ${label}: the app's live view with ${view.changes} changes over ${view.seconds} s; the floor program replayed ${replay.applied}, of which ${replay.missed} found no node`,
  );
  // The frames the app's changes take WebKit alone, timed as the app times its own.
  console.log(
    `  its frames for the app's change lists: median ${median(replay.frames).toFixed(1)} ms, max ${Math.max(0, ...replay.frames).toFixed(1)} ms (${replay.frames.length} lists)`,
  );
  return view;
}

/** The live answer of a game at its starting step, as JSON text. */
async function liveAnswerText(game: Game): Promise<string> {
  await game.simulator.seek(game.from);
  game.simulator.pause();
  return JSON.stringify(await liveSnapshot(game.simulator));
}

const loads = (values: number[]): string => values.map((load) => load.toFixed(2)).join(' ');

async function main(): Promise<void> {
  const { values } = parseArgs({ options: { runs: { type: 'string', default: '3' }, duration: { type: 'string', default: '60' } } });
  const runs = Math.max(1, Number(values.runs));
  const seconds = Math.max(5, Number(values.duration));
  const programs = build();
  const progress = progressFrom(Date.now());
  console.log(`machine: ${cpus().length} x ${cpus()[0]?.model ?? '?'}; load average at start ${loads(loadavg())}`);

  const mirror = await startMirror({ dir: join(repoRoot, 'tools/ddragon'), port: mirrorPort });
  const scratch = await mkdtemp(join(tmpdir(), 'rarezaru-measure-'));
  const homes: Homes = { app: join(scratch, 'app'), floor: join(scratch, 'floor') };
  await mkdir(homes.app);
  await mkdir(homes.floor);
  const started: Game[] = [];
  let display: Display | undefined;
  try {
    const fast = await startGame(scratch, 'fast', 'ranked-draft.json', 'game-on');
    started.push(fast);
    const cadence = await startGame(scratch, 'cadence', 'ranked-draft-real-time.json', 'mid-game');
    started.push(cadence);
    const games: Games = { fast, cadence };
    display = await startDisplay();
    // Warm-up, not counted: the app fills its static-data cache, both programs make their folders.
    progress('warm-up, and the view floors\' copies of the app\'s live views');
    await runFor(display, programs.release, ['--demo'], homes.app, {}, 5);
    await runFor(display, programs.floor, [], homes.floor, {}, 1);
    const views: Views = {
      fast: await viewOf(display, programs, homes, fast, join(scratch, 'view-floor-fast'), 'the fast game'),
      cadence: await viewOf(display, programs, homes, cadence, join(scratch, 'view-floor-cadence'), 'the game at real cadence'),
    };
    // The answer the paused game gives each poll, for the bridge floor to carry.
    const pausedAnswer = join(scratch, 'paused-answer.json');
    await writeFile(pausedAnswer, await liveAnswerText(cadence));
    const results: Run[] = [];
    for (let run = 0; run < runs; run += 1) {
      const runStarted = Date.now();
      const runProgress: Progress = (what) => progress(`run ${run + 1} of ${runs}: ${what}`);
      runProgress(`load average before ${loads(loadavg())}`);
      const result = await oneRun(display, programs, homes, games, views, pausedAnswer, seconds, runProgress);
      results.push(result);
      runProgress(`done in ${Math.round((Date.now() - runStarted) / 1000)} s; load average after ${loads(result.loadAfter)}`);
    }
    report(results, seconds);
    console.log(`\nload average at the end ${loads(loadavg())}`);
  } finally {
    await display?.stop();
    for (const game of started) await game.simulator.stop();
    await mirror.close();
    await rm(scratch, { recursive: true, force: true });
  }
}

main().catch((error: unknown) => {
  console.error(error);
  process.exitCode = 1;
});

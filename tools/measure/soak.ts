// A long session of the real app against the simulated game, played many times faster than real
// time, printing the memory of the app's whole process tree as it goes. Prints figures and
// judges nothing.
//
//   npm run soak -- [--minutes 30] [--speed 10] [--live-loops 4] [--sample-seconds 15]
//                   [--warmup-minutes 5] [--data-port 47432] [--scenario FILE]
//
// The app (the test build, which allows automation and reads the simulated game's origin and
// root from its environment) polls at its own cadence, once a second in a live game, while the
// simulated game steps through its scenario `speed` times faster than real time. The live part
// of the scenario (from its first step with a live API to the last one before the game ends) is
// played `live-loops` times per pass, so the snapshots keep changing: game clock, gold, items,
// kills and dragons; then the scenario runs on through the end of the game and the lobby, and
// the next pass starts again with no client at all.
//
// Every sample prints the proportional set size (Pss) and the private dirty memory of each
// process of the tree and their totals, and the number of elements in the page. Pss gives each
// process its share of the libraries it maps, so it moves when other programs on the machine
// start or stop WebKit; private dirty memory (heaps, the page's JavaScript heap among them) is
// the figure to read for growth. At the end, a least-squares line through the
// samples after the warm-up gives the growth per simulated hour (simulated time is the
// simulator's clock: wall time times `speed`), per process and in total, with the residual spread
// and the slope's standard error so that growth can be set against noise.
//
// The static data comes from the local mirror, served here on --data-port; the binary must have
// been built against that address (./test's test build is; by hand:
// cmake -S . -B build/test -G Ninja -DRAREZARU_AUTOMATION=ON -DRAREZARU_DATA_DRAGON_URL=http://127.0.0.1:47432).
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { parseArgs } from 'node:util';
import { startMirror } from '../mirror/mirror.mjs';
import { startSimulator, type Simulator } from '../simulator/simulator';
import { appBinary, launchApp, repoRoot, type RunningApp } from '../harness/app';
import { startDisplay } from '../harness/display';
import { gameEnvironment } from '../harness/simulated_game';
import { delay, waitFor } from '../harness/processes';
import { treeMemory } from './resources';
import { fitLine, type Line } from './linear-fit';

interface Options {
  minutes: number;
  speed: number;
  liveLoops: number;
  sampleSeconds: number;
  warmupMinutes: number;
  dataPort: number;
  scenario: string;
  csv: string | undefined;
}

function readOptions(): Options {
  const { values } = parseArgs({
    options: {
      minutes: { type: 'string', default: '30' },
      hours: { type: 'string' },
      speed: { type: 'string', default: '10' },
      'live-loops': { type: 'string', default: '4' },
      'sample-seconds': { type: 'string', default: '15' },
      'warmup-minutes': { type: 'string' },
      'data-port': { type: 'string', default: '47432' },
      scenario: { type: 'string', default: join(repoRoot, 'tools/simulator/scenarios/ranked-draft.json') },
      csv: { type: 'string' },
    },
  });
  const speed = Number(values.speed);
  // --hours names simulated hours; --minutes names wall minutes.
  const minutes = values.hours !== undefined ? (Number(values.hours) * 60) / speed : Number(values.minutes);
  const options: Options = {
    minutes,
    speed,
    liveLoops: Number(values['live-loops']),
    sampleSeconds: Number(values['sample-seconds']),
    warmupMinutes: values['warmup-minutes'] !== undefined ? Number(values['warmup-minutes']) : Math.min(5, minutes / 5),
    dataPort: Number(values['data-port']),
    scenario: values.scenario,
    csv: values.csv,
  };
  for (const [name, value] of Object.entries(options)) {
    if (typeof value === 'number' && !(Number.isFinite(value) && value >= 0)) throw new Error(`--${name}: not a number >= 0`);
  }
  if (!(options.speed > 0) || !(options.sampleSeconds > 0) || !(options.minutes > 0)) {
    throw new Error('--speed, --sample-seconds and the run length must be above 0');
  }
  return options;
}

/**
 * Loops the live part of the scenario: on reaching the step after the live part, goes back to its
 * first step until it has been played `loops` times, then lets the game end and the scenario run
 * to its last step, and from there starts the next pass at the first step.
 */
function loopScenario(simulator: Simulator, loops: number, speed: number): { passes: () => number; stop: () => void } {
  const steps = simulator.scenario.steps;
  const liveStart = steps.findIndex((step) => step.live === 'on');
  const liveEnd = steps.findIndex((step) => step.end !== undefined);
  if (liveStart < 0 || liveEnd <= liveStart) throw new Error('the scenario has no live part to loop');
  const firstLive = steps[liveStart]?.name ?? '';
  const firstStep = steps[0]?.name ?? '';
  const lastStep = steps[steps.length - 1]?.name ?? '';
  const endStep = steps[liveEnd]?.name ?? '';
  let livePlays = 0;
  let passes = 0;
  let lastTimer: NodeJS.Timeout | undefined;
  const stopListening = simulator.onStep((world) => {
    if (world.step === endStep) {
      livePlays += 1;
      if (livePlays < loops) void simulator.seek(firstLive);
      else livePlays = 0;
    } else if (world.step === lastStep) {
      // The last step has no successor to time it; give it its own length, then start over.
      const seconds = steps[steps.length - 1]?.seconds ?? 0;
      lastTimer = setTimeout(() => {
        passes += 1;
        void simulator.seek(firstStep);
      }, (seconds * 1000) / speed);
    }
  });
  return {
    passes: () => passes,
    stop: () => {
      stopListening();
      if (lastTimer) clearTimeout(lastTimer);
    },
  };
}

interface Sample {
  /** Seconds since the app started. */
  wallSeconds: number;
  simulatedHours: number;
  /** By series: "total" and each process name, once as Pss and once as private dirty memory. */
  kb: Map<string, number>;
  elements: number;
  phase: string;
}

/**
 * The tree's memory as named series: Pss and private dirty memory in all and per process, by
 * process name (two processes of one name, say two web processes, are added together).
 */
async function memorySeries(pid: number): Promise<Map<string, number>> {
  const tree = await treeMemory(pid);
  const kb = new Map<string, number>([['total Pss', 0], ['total private', 0]]);
  const add = (name: string, value: number): void => {
    kb.set(name, (kb.get(name) ?? 0) + value);
  };
  for (const memory of tree.processes) {
    const name = memory.pid === pid ? 'host' : memory.name.replace(/^WebKit/, '') || `pid ${memory.pid}`;
    add('total Pss', memory.pssKb);
    add('total private', memory.privateDirtyKb);
    add(`${name} Pss`, memory.pssKb);
    add(`${name} private`, memory.privateDirtyKb);
  }
  return kb;
}

async function pageFigures(app: RunningApp): Promise<{ elements: number; phase: string }> {
  return app.session.execute<{ elements: number; phase: string }>(
    `return { elements: document.getElementsByTagName('*').length,
              phase: document.querySelector('#view')?.dataset.phase ?? '?' };`,
  );
}

/** Clicks the other tab, as a player would now and then, so both views are drawn through the run. */
async function switchTab(app: RunningApp, tab: 'teams' | 'build'): Promise<void> {
  await app.session.execute(`document.querySelector('[data-tab="${tab}"]')?.click();`);
}

const mb = (kb: number): string => `${(kb / 1024).toFixed(1)}`;

function printFit(label: string, line: Line, kbPerSecondToPerSimHour: number): void {
  const perSimHour = line.slope * kbPerSecondToPerSimHour;
  const error = line.slopeError * kbPerSecondToPerSimHour;
  const judged = Math.abs(perSimHour) > 3 * error ? 'beyond noise' : 'within noise';
  console.log(
    `  ${label.padEnd(26)} ${(perSimHour / 1024).toFixed(3).padStart(8)} MB/sim-h  ` +
      `(± ${(error / 1024).toFixed(3)} standard error, residual spread ${mb(line.residualSpread)} MB, ${judged})`,
  );
}

async function main(): Promise<void> {
  const options = readOptions();
  const binary = appBinary();
  const mirror = await startMirror({ dir: join(repoRoot, 'tools/ddragon'), port: options.dataPort });
  const display = await startDisplay();
  const work = await mkdtemp(join(tmpdir(), 'rarezaru-soak-'));
  let simulator: Simulator | undefined;
  let app: RunningApp | undefined;
  let loop: ReturnType<typeof loopScenario> | undefined;
  try {
    // Paused until the page is up, so the first pass is seen from its start.
    simulator = await startSimulator(options.scenario, {
      lockfilePath: join(work, 'lockfile'),
      livePort: 0,
      speed: options.speed,
      autoplay: false,
    });
    app = await launchApp(display, {
      binary,
      env: gameEnvironment(simulator),
    });
    const running = app;
    await waitFor('the page to draw its first view', async () => ((await pageFigures(running)).elements > 0 ? true : undefined), 30000);
    loop = loopScenario(simulator, options.liveLoops, options.speed);
    simulator.play();

    console.log(`soak: ${binary}`);
    console.log(
      `  ${options.minutes.toFixed(1)} wall minutes at ${options.speed}x = ${((options.minutes * options.speed) / 60).toFixed(2)} simulated hours; ` +
        `live part played ${options.liveLoops}x per pass; a sample every ${options.sampleSeconds} s; warm-up ${options.warmupMinutes.toFixed(1)} min`,
    );
    // Ctrl-C (or a TERM) ends the run early; the figures so far are still printed.
    let stopping = false;
    const stop = (): void => {
      stopping = true;
    };
    process.once('SIGINT', stop);
    process.once('SIGTERM', stop);
    const samples: Sample[] = [];
    const started = Date.now();
    const end = started + options.minutes * 60000;
    let tab: 'teams' | 'build' = 'teams';
    let names: string[] = [];
    for (let index = 0; Date.now() < end && !stopping; index += 1) {
      const kb = await memorySeries(app.pid);
      const page = await pageFigures(app);
      const wallSeconds = (Date.now() - started) / 1000;
      const sample: Sample = {
        wallSeconds,
        simulatedHours: (wallSeconds * options.speed) / 3600,
        kb,
        elements: page.elements,
        phase: page.phase,
      };
      samples.push(sample);
      if (names.length === 0) {
        names = [...kb.keys()];
        console.log(['wall s', 'sim h', 'pass', 'phase', 'elements', ...names.map((name) => `${name} MB`)].join('\t'));
      }
      for (const name of kb.keys()) if (!names.includes(name)) names.push(name);
      console.log(
        [
          wallSeconds.toFixed(0),
          sample.simulatedHours.toFixed(3),
          String(loop.passes()),
          page.phase,
          String(page.elements),
          ...names.map((name) => mb(kb.get(name) ?? 0)),
        ].join('\t'),
      );
      // Every fourth sample the other tab, so both views are drawn again and again.
      if (index % 4 === 3) {
        tab = tab === 'teams' ? 'build' : 'teams';
        await switchTab(app, tab);
      }
      const next = started + (index + 1) * options.sampleSeconds * 1000;
      while (!stopping && Date.now() < Math.min(next, end)) await delay(Math.min(500, Math.min(next, end) - Date.now()));
    }

    const kept = samples.filter((sample) => sample.wallSeconds >= options.warmupMinutes * 60);
    console.log();
    console.log(
      `growth after the warm-up (${kept.length} samples from ${options.warmupMinutes.toFixed(1)} min on, ` +
        `${loop.passes()} full passes of the scenario, least-squares line):`,
    );
    if (kept.length < 3) {
      console.log('  too few samples after the warm-up for a line');
    } else {
      const toPerSimHour = 3600 / options.speed;
      const seconds = kept.map((sample) => sample.wallSeconds);
      for (const name of names) printFit(name, fitLine(seconds, kept.map((sample) => sample.kb.get(name) ?? 0)), toPerSimHour);
      const elements = fitLine(seconds, kept.map((sample) => sample.elements));
      console.log(`  page elements: ${(elements.slope * toPerSimHour).toFixed(1)} per sim-h (residual spread ${elements.residualSpread.toFixed(1)})`);
      const first = kept[0] as Sample;
      const last = kept[kept.length - 1] as Sample;
      console.log(
        `  total Pss from ${mb(first.kb.get('total Pss') ?? 0)} MB to ${mb(last.kb.get('total Pss') ?? 0)} MB over ${(last.simulatedHours - first.simulatedHours).toFixed(2)} simulated hours ` +
          `(${((last.wallSeconds - first.wallSeconds) / 60).toFixed(1)} wall minutes, about ${Math.round(last.wallSeconds - first.wallSeconds)} polls)`,
      );
    }
    if (options.csv) {
      const header = ['wall_s', 'sim_h', 'phase', 'elements', ...names.map((name) => `${name.replace(/ /g, '_')}_kb`)].join(',');
      const rows = samples.map((sample) =>
        [sample.wallSeconds.toFixed(1), sample.simulatedHours.toFixed(4), sample.phase, sample.elements, ...names.map((name) => sample.kb.get(name) ?? 0)].join(','),
      );
      await writeFile(options.csv, `${[header, ...rows].join('\n')}\n`);
      console.log(`samples written to ${options.csv}`);
    }
  } finally {
    loop?.stop();
    await app?.stop();
    await simulator?.stop();
    await display.stop();
    await mirror.close();
    await rm(work, { recursive: true, force: true });
  }
}

main().catch((error: unknown) => {
  console.error(error);
  process.exitCode = 1;
});

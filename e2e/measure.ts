// Start-up time and memory of the app, beside a bare WebKitGTK window showing an empty page, on
// one private display in one run. Prints figures and judges nothing.
//
//   npm run measure:startup [-- --runs 5]
//
// Time to the first page script: the app is launched through WebKitWebDriver (so the test build,
// which allows automation), and the page's own navigation timing says when its scripts had run
// (DOMContentLoaded follows the document's module scripts), set against the process's start time.
// Memory: each program is started directly, without the driver, and once its window is up and
// its memory has settled, the proportional set size (Pss) of its whole process tree is added up.
import { existsSync } from 'node:fs';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { basename, join } from 'node:path';
import { parseArgs } from 'node:util';
import { appBinary, launchApp, miniBrowser, privateEnvironment, repoRoot } from './support/app';
import { startDisplay, type Display } from './support/display';
import { delay, spawnGroup, waitFor } from './support/processes';
import { processTree, startedAtMs, treePssKb } from './support/proctree';
import { X11 } from './support/x11';

interface PageTiming {
  timeOrigin: number;
  responseEnd: number;
  domInteractive: number;
  domContentLoaded: number;
}

async function timeToFirstScript(display: Display, binary: string): Promise<{ processToDocument: number; processToScripts: number }> {
  const app = await launchApp(display, { binary });
  try {
    const started = await startedAtMs(app.pid);
    const timing = await app.session.execute<PageTiming>(
      `const [navigation] = performance.getEntriesByType('navigation');
       if (navigation.domContentLoadedEventStart === 0) {
         await new Promise((resolve) => document.addEventListener('DOMContentLoaded', resolve, { once: true }));
       }
       return {
         timeOrigin: performance.timeOrigin,
         responseEnd: navigation.responseEnd,
         domInteractive: navigation.domInteractive,
         domContentLoaded: navigation.domContentLoadedEventStart,
       };`,
    );
    return {
      processToDocument: timing.timeOrigin + timing.responseEnd - started,
      processToScripts: timing.timeOrigin + timing.domContentLoaded - started,
    };
  } finally {
    await app.stop();
  }
}

interface TreeMemory {
  totalKb: number;
  processes: { exe: string; pssKb: number }[];
}

/** Starts `binary` directly, waits for its window and for its memory to settle, and measures it. */
async function settledMemory(display: Display, binary: string, args: readonly string[]): Promise<TreeMemory> {
  const home = await mkdtemp(join(tmpdir(), 'rarezaru-measure-'));
  const env = privateEnvironment(display, home);
  const program = spawnGroup(binary, args, { env, cwd: home });
  try {
    const pid = program.child.pid ?? 0;
    await new X11(env).windowOf(pid);
    await waitFor('a web process', async () => {
      const tree = await processTree(pid);
      return tree.some((info) => basename(info.exe) === 'WebKitWebProcess') ? true : undefined;
    });
    // Sample until two readings a second apart differ by less than half a percent.
    let last = await treePssKb(pid);
    for (let sample = 0; sample < 20; sample += 1) {
      await delay(1000);
      const now = await treePssKb(pid);
      const settled = Math.abs(now.totalKb - last.totalKb) < last.totalKb * 0.005;
      last = now;
      if (settled) break;
    }
    return last;
  } finally {
    await program.stop();
    await rm(home, { recursive: true, force: true });
  }
}

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? (sorted[middle] ?? 0) : ((sorted[middle - 1] ?? 0) + (sorted[middle] ?? 0)) / 2;
}

const mb = (kb: number): string => `${(kb / 1024).toFixed(1)} MB`;

function printTree(label: string, memory: TreeMemory): void {
  console.log(`  ${label}: ${mb(memory.totalKb)}`);
  for (const entry of memory.processes) console.log(`    ${mb(entry.pssKb).padStart(9)}  ${basename(entry.exe) || '?'}`);
}

async function main(): Promise<void> {
  const { values } = parseArgs({ options: { runs: { type: 'string', default: '5' } } });
  const runs = Math.max(1, Number(values.runs));
  const testBuild = appBinary();
  // Memory is best measured on the optimised build when there is one (./run makes it).
  const releaseBuild = join(repoRoot, 'build/release/host/src/app/rarezaru');
  const memoryBuild = process.env.RAREZARU_MEASURE_BINARY ?? (existsSync(releaseBuild) ? releaseBuild : testBuild);

  const display = await startDisplay();
  try {
    console.log(`time from process start to the first page script (${runs} runs, ${testBuild})`);
    const timings = [];
    for (let run = 0; run < runs; run += 1) timings.push(await timeToFirstScript(display, testBuild));
    const toScripts = timings.map((timing) => timing.processToScripts);
    const toDocument = timings.map((timing) => timing.processToDocument);
    console.log(`  document received:        median ${median(toDocument).toFixed(0)} ms`);
    console.log(`  page scripts have run:    median ${median(toScripts).toFixed(0)} ms  (each: ${toScripts.map((ms) => ms.toFixed(0)).join(', ')})`);
    console.log('  (launched through WebKitWebDriver; the start time has 10 ms steps)');

    console.log('whole process tree, proportional set size (Pss), after the window is up and settled');
    const app = await settledMemory(display, memoryBuild, []);
    const bare = await settledMemory(display, miniBrowser(), ['about:blank']);
    printTree(`Rarezaru (${memoryBuild})`, app);
    printTree('bare WebKitGTK window, empty page (MiniBrowser about:blank)', bare);
    console.log(`  difference: ${mb(app.totalKb - bare.totalKb)}`);
  } finally {
    await display.stop();
  }
}

main().catch((error: unknown) => {
  console.error(error);
  process.exitCode = 1;
});

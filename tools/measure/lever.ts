// One lever at a time: the app following the simulated live game, with and without a change,
// alternating run by run on one private display, so that both see the same machine. Prints each
// variant's tree memory (with its anonymous part) and processor share, per run and as medians.
// Asserts nothing.
//
//   npm run measure:lever -- --a BINARY [--a-env K=V,...] --b BINARY [--b-env K=V,...]
//                            [--runs 4] [--duration 30] [--paused] [--step game-on] [--b-bridge]
//
// Both binaries must be automation builds (so they follow the simulated game) made against the
// static-data mirror that `npm run measure` builds and serves; build/measure-auto is one. With
// --b-bridge, B is the floor program (build/measure-auto/tools/measure/rarezaru_floor) given the
// game's live answer at the step to carry through the bridge once a second: the paused app
// (--paused) against its bridge floor.
import { mkdir, mkdtemp, rm, writeFile } from 'node:fs/promises';
import { loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import { parseArgs } from 'node:util';
import { startMirror } from '../mirror/mirror.mjs';
import { startSimulator } from '../simulator/simulator';
import { repoRoot } from '../harness/app';
import { startDisplay } from '../harness/display';
import { gameEnvironment, liveSnapshot } from '../harness/simulated_game';
import { runFor, type Settled } from './counted-run';
import { median, treeAnonKb, type ProcessMemory } from './resources';

const mirrorPort = 47461;

interface Variant {
  label: string;
  binary: string;
  args: string[];
  env: Record<string, string>;
}

function envOf(text: string | undefined): Record<string, string> {
  if (!text) return {};
  return Object.fromEntries(text.split(',').map((pair) => {
    const at = pair.indexOf('=');
    return [pair.slice(0, at), pair.slice(at + 1)];
  }));
}


async function main(): Promise<void> {
  const { values } = parseArgs({
    options: {
      a: { type: 'string' }, 'a-env': { type: 'string' }, b: { type: 'string' }, 'b-env': { type: 'string' },
      runs: { type: 'string', default: '4' }, duration: { type: 'string', default: '30' },
      paused: { type: 'boolean', default: false }, step: { type: 'string', default: 'game-on' },
      scenario: { type: 'string', default: 'ranked-draft.json' },
      'b-bridge': { type: 'boolean', default: false },
    },
  });
  const auto = join(repoRoot, 'build/measure-auto/host/src/app/rarezaru');
  const seconds = Number(values.duration);
  const mirror = await startMirror({ dir: join(repoRoot, 'tools/ddragon'), port: mirrorPort });
  const scratch = await mkdtemp(join(tmpdir(), 'rarezaru-lever-'));
  const simulator = await startSimulator(join(repoRoot, 'tools/simulator/scenarios', values.scenario ?? 'ranked-draft.json'), {
    lockfilePath: join(scratch, 'lockfile'), livePort: 0, autoplay: false, speed: 1, startAt: values.step, certificateDir: join(scratch, 'certs'),
  });
  const bridgeArgs: string[] = [];
  if (values['b-bridge']) {
    const answer = join(scratch, 'live-answer.json');
    await writeFile(answer, JSON.stringify(await liveSnapshot(simulator)));
    bridgeArgs.push('--bridge', answer);
  }
  const variants: Variant[] = [
    { label: 'A', binary: values.a ?? auto, args: [], env: envOf(values['a-env']) },
    {
      label: 'B',
      binary: values.b ?? (values['b-bridge'] ? join(repoRoot, 'build/measure-auto/tools/measure/rarezaru_floor') : auto),
      args: bridgeArgs,
      env: envOf(values['b-env']),
    },
  ];
  const display = await startDisplay();
  const results = new Map<string, Settled[]>(variants.map((variant) => [variant.label, []]));
  try {
    for (const variant of variants) {
      const home = join(scratch, variant.label);
      await mkdir(home);
      // Warm-up: fills the static-data cache of each home.
      await runFor(display, variant.binary, variant.args, home, { ...gameEnvironment(simulator), ...variant.env }, 1);
    }
    for (let run = 0; run < Number(values.runs); run += 1) {
      // ABBA order cancels a drift of the machine within a pair of runs.
      const order = run % 2 === 0 ? variants : [...variants].reverse();
      for (const variant of order) {
        await simulator.seek(values.step ?? 'game-on');
        simulator.pause();
        const got = await runFor(display, variant.binary, variant.args, join(scratch, variant.label), { ...gameEnvironment(simulator), ...variant.env }, seconds, () => {
          if (!values.paused) simulator.play();
        });
        simulator.pause();
        results.get(variant.label)?.push(got);
        console.log(`run ${run + 1} ${variant.label}: ${(got.memory.totalKb / 1024).toFixed(1)} MB (anon ${(treeAnonKb(got.memory) / 1024).toFixed(1)}), ${(got.cpuShare * 100).toFixed(2)} % of a core; load ${loadavg()[0]?.toFixed(2)}`);
      }
    }
    for (const variant of variants) {
      const samples = results.get(variant.label) ?? [];
      // The host is the tree's root, whatever its file is called; WebKit names its own processes.
      const isHost = (entry: ProcessMemory): boolean => !entry.name.startsWith('WebKit') && entry.name !== 'bwrap';
      const per = (which: (entry: ProcessMemory) => boolean): number =>
        median(samples.map((s) => s.memory.processes.filter(which).reduce((sum, p) => sum + p.pssKb, 0) / 1024));
      console.log(
        `${variant.label} (${[variant.binary, ...variant.args].join(' ')} ${JSON.stringify(variant.env)}): ${median(samples.map((s) => s.memory.totalKb / 1024)).toFixed(1)} MB, anon ${median(samples.map((s) => treeAnonKb(s.memory) / 1024)).toFixed(1)} MB, ` +
          `${median(samples.map((s) => s.cpuShare * 100)).toFixed(2)} % of a core; by process: host ${per(isHost).toFixed(1)}, web ${per((p) => p.name === 'WebKitWebProcess').toFixed(1)}, network ${per((p) => p.name === 'WebKitNetworkProcess').toFixed(1)} MB`,
      );
    }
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

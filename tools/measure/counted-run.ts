// One program run on the private display and counted once its start-up is over: its process
// tree's memory and processor share over each stretch that follows.
import { privateEnvironment } from '../harness/app';
import type { Display } from '../harness/display';
import { delay, spawnGroup } from '../harness/processes';
import { X11 } from '../harness/x11';
import { cpuSecondsBetween, startupOver, treeCpuSeconds, treeMemory, type TreeMemory } from './resources';

/** What a program started directly costs after `seconds`: its tree's memory and processor share. */
export interface Settled {
  memory: TreeMemory;
  cpuShare: number;
  /** Each process's share of one core over the same time, by process id. */
  cpuShareByPid: Map<number, number>;
}

/** One counted stretch of a program's run, one after the other: what begins it, and how long it lasts. */
export interface Stretch {
  seconds: number;
  onStart?: (() => void) | undefined;
}

/** What a program started directly costs in each stretch, counted once its start-up is over. */
export async function runStretches(display: Display, binary: string, args: string[], home: string, env: Record<string, string>, stretches: Stretch[]): Promise<Settled[]> {
  const program = spawnGroup(binary, args, { env: { ...privateEnvironment(display, home), ...env }, cwd: home });
  try {
    const pid = program.child.pid ?? 0;
    await new X11(display.env).windowOf(pid);
    await startupOver(pid);
    const settled: Settled[] = [];
    for (const { seconds, onStart } of stretches) {
      onStart?.();
      const before = await treeCpuSeconds(pid);
      await delay(seconds * 1000);
      const after = await treeCpuSeconds(pid);
      const memory = await treeMemory(pid);
      const cpuShareByPid = new Map([...after].map(([id, used]) => [id, (used - (before.get(id) ?? 0)) / seconds]));
      settled.push({ memory, cpuShare: cpuSecondsBetween(before, after) / seconds, cpuShareByPid });
    }
    return settled;
  } finally {
    await program.stop();
  }
}

export async function runFor(display: Display, binary: string, args: string[], home: string, env: Record<string, string>, seconds: number, onStart?: () => void): Promise<Settled> {
  const [settled] = await runStretches(display, binary, args, home, env, [{ seconds, onStart }]);
  if (!settled) throw new Error(`${binary}: nothing counted`);
  return settled;
}

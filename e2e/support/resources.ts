// What a process tree costs the machine, read from /proc: memory by kind for each process, and the
// processor time the whole tree has used.
import { readFile } from 'node:fs/promises';
import { basename } from 'node:path';
import { processTree } from './proctree';

export interface ProcessMemory {
  name: string;
  pid: number;
  /** Proportional set size and its parts, in kB: private and shared anonymous memory, mapped files, shared memory. */
  pssKb: number;
  anonKb: number;
  fileKb: number;
  shmemKb: number;
  /** Private dirty memory in kB: the process's own (its heaps among it), which other programs do not move. */
  privateDirtyKb: number;
}

export interface TreeMemory {
  totalKb: number;
  processes: ProcessMemory[];
}

function field(rollup: string, name: string): number {
  const match = new RegExp(`^${name}:\\s+(\\d+) kB`, 'm').exec(rollup);
  return match ? Number(match[1]) : 0;
}

export async function treeMemory(root: number): Promise<TreeMemory> {
  const tree = await processTree(root);
  const processes = await Promise.all(
    tree.map(async (info): Promise<ProcessMemory> => {
      const rollup = await readFile(`/proc/${info.pid}/smaps_rollup`, 'utf8').catch(() => '');
      return {
        name: basename(info.exe) || '?',
        pid: info.pid,
        pssKb: field(rollup, 'Pss'),
        anonKb: field(rollup, 'Pss_Anon'),
        fileKb: field(rollup, 'Pss_File'),
        shmemKb: field(rollup, 'Pss_Shmem'),
        privateDirtyKb: field(rollup, 'Private_Dirty'),
      };
    }),
  );
  return { totalKb: processes.reduce((sum, entry) => sum + entry.pssKb, 0), processes };
}

// The kernel's USER_HZ, which /proc reports in; it is 100 on every Linux we target.
const ticksPerSecond = 100;

/** User and system time, in seconds, of every process in the tree now, by process id. */
export async function treeCpuSeconds(root: number): Promise<Map<number, number>> {
  const tree = await processTree(root);
  const times = new Map<number, number>();
  await Promise.all(
    tree.map(async (info) => {
      const stat = await readFile(`/proc/${info.pid}/stat`, 'utf8').catch(() => undefined);
      if (!stat) return;
      // Fields after the parenthesised name, counted from the state (field 3): utime is 14, stime 15.
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      times.set(info.pid, (Number(fields[11]) + Number(fields[12])) / ticksPerSecond);
    }),
  );
  return times;
}

/** Processor seconds the tree used between two readings; a process started in between counts from zero. */
export function cpuSecondsBetween(before: Map<number, number>, after: Map<number, number>): number {
  let total = 0;
  for (const [pid, seconds] of after) total += seconds - (before.get(pid) ?? 0);
  return total;
}

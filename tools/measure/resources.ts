// What a process tree costs the machine, read from /proc: memory by kind for each process, the
// processor time the whole tree has used, and when its start-up is over; and the median the
// measurements report.
import { readFile } from 'node:fs/promises';
import { basename } from 'node:path';
import { delay } from '../harness/processes';
import { processTree } from '../harness/proctree';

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
  /** The same Pss by what the pages belong to, biggest first; together they make up pssKb. */
  parts: MemoryPart[];
}

export interface MemoryPart {
  name: PartName;
  pssKb: number;
  /** Of which anonymous: a heap's pages, or a library's pages written at load (its relocations). */
  anonKb: number;
}

export type PartName = 'heaps' | 'WebKit' | 'JavaScriptCore' | 'GL drivers' | 'ICU' | 'other files' | 'shared memory';

// What a mapping's pages belong to, by its path; the first match wins. The GL drivers (Mesa, and
// LLVM under its software renderer) are loaded whether or not anything draws with them.
const partsByPath: [RegExp, PartName][] = [
  [/^$|^\[(heap|stack.*|anon.*)\]$/, 'heaps'],
  [/^\/memfd:|^\/dev\/shm\/|^\/SYSV/, 'shared memory'],
  [/libwebkit2gtk/, 'WebKit'],
  [/libjavascriptcoregtk/, 'JavaScriptCore'],
  [/\/dri\/|libLLVM|libGL|libEGL|libgbm|libglapi|libgallium/, 'GL drivers'],
  [/libicu/, 'ICU'],
];

function partOf(path: string): PartName {
  return partsByPath.find(([pattern]) => pattern.test(path))?.[1] ?? 'other files';
}

/** A process's Pss by part, from the text of its /proc/PID/smaps. */
export function memoryParts(smaps: string): MemoryPart[] {
  const parts = new Map<PartName, MemoryPart>();
  let current: MemoryPart | undefined;
  for (const line of smaps.split('\n')) {
    // A mapping's header: address range, permissions, offset, device, inode, then the path if any.
    const header = /^[0-9a-f]+-[0-9a-f]+ \S+ \S+ \S+ \d+\s*(.*)$/.exec(line);
    if (header) {
      const name = partOf((header[1] ?? '').replace(/ \(deleted\)$/, ''));
      current = parts.get(name) ?? { name, pssKb: 0, anonKb: 0 };
      parts.set(name, current);
      continue;
    }
    const field = /^(Pss|Anonymous):\s+(\d+) kB/.exec(line);
    if (!field || !current) continue;
    if (field[1] === 'Pss') current.pssKb += Number(field[2]);
    else current.anonKb += Number(field[2]);
  }
  return [...parts.values()].sort((a, b) => b.pssKb - a.pssKb);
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
      const smaps = await readFile(`/proc/${info.pid}/smaps`, 'utf8').catch(() => '');
      return {
        name: basename(info.exe) || '?',
        pid: info.pid,
        pssKb: field(rollup, 'Pss'),
        anonKb: field(rollup, 'Pss_Anon'),
        fileKb: field(rollup, 'Pss_File'),
        shmemKb: field(rollup, 'Pss_Shmem'),
        privateDirtyKb: field(rollup, 'Private_Dirty'),
        parts: memoryParts(smaps),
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

/**
 * Waits until the start-up is over: at least `settleSeconds` after the window showed, and the tree
 * has used less than a twentieth of a core over a second. A quiet second alone is not enough: the
 * app's start has a quiet second before its later steps (the first poll's follow-ups, the update
 * check a few seconds in), which would otherwise be counted as what a poll costs.
 */
const settleSeconds = 15;

export async function startupOver(pid: number): Promise<void> {
  const shown = Date.now();
  let last = await treeCpuSeconds(pid);
  for (let second = 0; second < 60; second += 1) {
    await delay(1000);
    const now = await treeCpuSeconds(pid);
    if (cpuSecondsBetween(last, now) < 0.05 && Date.now() - shown >= settleSeconds * 1000) return;
    last = now;
  }
}

/** The tree's anonymous memory: its own, unlike shared library pages whose share moves with whatever else maps them. */
export function treeAnonKb(memory: TreeMemory): number {
  return memory.processes.reduce((sum, entry) => sum + entry.anonKb, 0);
}

export function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? (sorted[middle] ?? 0) : ((sorted[middle - 1] ?? 0) + (sorted[middle] ?? 0)) / 2;
}

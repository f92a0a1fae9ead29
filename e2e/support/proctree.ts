// The process tree under a process, read from /proc: to find the app the driver launched, and to
// add up the memory of the app with every WebKit helper it started.
import { readdir, readFile, readlink } from 'node:fs/promises';

export interface ProcessInfo {
  pid: number;
  ppid: number;
  /** The executable's path, when readable. */
  exe: string;
  /** Start time in clock ticks since boot. */
  startTicks: number;
}

async function readProcess(pid: number): Promise<ProcessInfo | undefined> {
  try {
    const stat = await readFile(`/proc/${pid}/stat`, 'utf8');
    // The command name is in parentheses and may hold blanks; the fields after it are plain.
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    const exe = await readlink(`/proc/${pid}/exe`).catch(() => '');
    return { pid, ppid: Number(fields[1]), exe, startTicks: Number(fields[19]) };
  } catch {
    return undefined;
  }
}

/** False once the process has ended, whether or not its parent has collected it yet. */
export async function isRunning(pid: number): Promise<boolean> {
  try {
    const stat = await readFile(`/proc/${pid}/stat`, 'utf8');
    return stat.slice(stat.lastIndexOf(')') + 2, stat.lastIndexOf(')') + 3) !== 'Z';
  } catch {
    return false;
  }
}

export async function allProcesses(): Promise<ProcessInfo[]> {
  const names = await readdir('/proc');
  const found = await Promise.all(names.filter((name) => /^\d+$/.test(name)).map((name) => readProcess(Number(name))));
  return found.filter((info): info is ProcessInfo => info !== undefined);
}

/** `root` and every process below it. */
export async function processTree(root: number): Promise<ProcessInfo[]> {
  const everyone = await allProcesses();
  const tree: ProcessInfo[] = [];
  const wanted = new Set([root]);
  // Parents are not always listed before their children, so sweep until nothing new turns up.
  for (let grew = true; grew; ) {
    grew = false;
    for (const info of everyone) {
      if (!tree.includes(info) && (info.pid === root || wanted.has(info.ppid))) {
        tree.push(info);
        wanted.add(info.pid);
        grew = true;
      }
    }
  }
  return tree;
}

/** The Pss of one process in kB, or 0 when it has gone or cannot be read. */
export async function pssKb(pid: number): Promise<number> {
  try {
    const rollup = await readFile(`/proc/${pid}/smaps_rollup`, 'utf8');
    const match = /^Pss:\s+(\d+) kB/m.exec(rollup);
    return match ? Number(match[1]) : 0;
  } catch {
    return 0;
  }
}

/**
 * Pss and private dirty memory of one process in kB, zeros when it has gone. Pss shares each
 * library among the processes that map it, so it moves when unrelated programs start or stop;
 * private dirty memory is the process's own (its heaps among it) and moves only with it.
 */
export async function memoryKb(pid: number): Promise<{ pssKb: number; privateDirtyKb: number }> {
  try {
    const rollup = await readFile(`/proc/${pid}/smaps_rollup`, 'utf8');
    const field = (name: string): number => Number(new RegExp(`^${name}:\\s+(\\d+) kB`, 'm').exec(rollup)?.[1] ?? 0);
    return { pssKb: field('Pss'), privateDirtyKb: field('Private_Dirty') };
  } catch {
    return { pssKb: 0, privateDirtyKb: 0 };
  }
}

export async function treePssKb(root: number): Promise<{ totalKb: number; processes: { exe: string; pssKb: number }[] }> {
  const tree = await processTree(root);
  const processes = await Promise.all(tree.map(async (info) => ({ exe: info.exe, pssKb: await pssKb(info.pid) })));
  return { totalKb: processes.reduce((sum, entry) => sum + entry.pssKb, 0), processes };
}

/** The wall-clock time (ms since the epoch) at which a process started, to the clock tick. */
export async function startedAtMs(pid: number): Promise<number> {
  const info = await readProcess(pid);
  if (!info) throw new Error(`process ${pid} has gone`);
  // /proc/uptime and a process's start time both count from boot; /proc/stat's btime would be
  // whole seconds, too coarse for a start-up time.
  const uptime = await readFile('/proc/uptime', 'utf8');
  const bootMs = Date.now() - Number(uptime.split(' ')[0]) * 1000;
  // The kernel's USER_HZ, which /proc reports in; it is 100 on every Linux we target.
  const ticksPerSecond = 100;
  return bootMs + (info.startTicks * 1000) / ticksPerSecond;
}

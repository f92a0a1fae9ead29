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

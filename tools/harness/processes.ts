// Child processes of the harness: each runs in its own process group, so stopping it also stops
// whatever it started (the driver starts the app, the app starts WebKit's helpers).
import { spawn, type ChildProcess, type SpawnOptions } from 'node:child_process';

export interface Exit {
  code: number | null;
  signal: NodeJS.Signals | null;
}

export interface Spawned {
  child: ChildProcess;
  exited: Promise<Exit>;
  /** Standard error so far, kept for failure messages. */
  stderr: () => string;
  /** Standard output so far (its last 64 KiB too). */
  stdout: () => string;
  stop: () => Promise<void>;
}

const outputLimit = 64 * 1024;

// Groups still running; should the harness itself end without tearing down (an uncaught error,
// a forced exit of the test runner), they go with it rather than linger on a display of their own.
const liveGroups = new Set<number>();
process.on('exit', () => liveGroups.forEach((pid) => signalGroup(pid, 'SIGKILL')));

export function spawnGroup(command: string, args: readonly string[], options: SpawnOptions = {}): Spawned {
  const child = spawn(command, args, { stdio: ['ignore', 'pipe', 'pipe'], ...options, detached: true });
  let errText = '';
  let outText = '';
  child.stderr?.setEncoding('utf8');
  child.stderr?.on('data', (chunk: string) => {
    errText = (errText + chunk).slice(-outputLimit);
  });
  child.stdout?.setEncoding('utf8');
  child.stdout?.on('data', (chunk: string) => {
    outText = (outText + chunk).slice(-outputLimit);
  });
  const pid = child.pid;
  if (pid !== undefined) liveGroups.add(pid);
  const exited = new Promise<Exit>((resolve, reject) => {
    child.once('error', reject);
    child.once('exit', (code, signal) => resolve({ code, signal }));
  });
  // A failed spawn rejects `exited`; callers that never await it must not see an unhandled rejection.
  exited.catch(() => undefined);
  const stop = async (): Promise<void> => {
    if (pid === undefined) return;
    // The leader may be gone while what it started lives on in its group.
    signalGroup(pid, 'SIGTERM');
    const settled = await Promise.race([exited.then(() => true, () => true), delay(3000).then(() => false)]);
    if (!settled) {
      signalGroup(pid, 'SIGKILL');
      await exited.catch(() => undefined);
    }
    liveGroups.delete(pid);
  };
  return { child, exited, stderr: () => errText, stdout: () => outText, stop };
}

function signalGroup(pid: number, signal: NodeJS.Signals): void {
  try {
    process.kill(-pid, signal);
  } catch {
    // The group is already gone.
  }
}

export function delay(ms: number): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

/** Polls `probe` until it returns a value other than undefined; fails with `what` after `timeoutMs`. */
export async function waitFor<T>(what: string, probe: () => Promise<T | undefined> | T | undefined, timeoutMs = 15000): Promise<T> {
  const deadline = Date.now() + timeoutMs;
  let lastError: unknown;
  for (;;) {
    try {
      const value = await probe();
      if (value !== undefined) return value;
    } catch (error) {
      lastError = error;
    }
    if (Date.now() > deadline) {
      const cause = lastError instanceof Error ? `: ${lastError.message}` : '';
      throw new Error(`timed out waiting for ${what}${cause}`);
    }
    await delay(50);
  }
}

/** Runs a program to its end and returns its status and output. */
export function run(command: string, args: readonly string[], options: SpawnOptions = {}): Promise<Exit & { stdout: string; stderr: string }> {
  return new Promise((resolve, reject) => {
    const child = spawn(command, args, { stdio: ['ignore', 'pipe', 'pipe'], ...options });
    let stdout = '';
    let stderr = '';
    child.stdout?.setEncoding('utf8').on('data', (chunk: string) => (stdout += chunk));
    child.stderr?.setEncoding('utf8').on('data', (chunk: string) => (stderr += chunk));
    child.once('error', reject);
    child.once('close', (code, signal) => resolve({ code, signal, stdout, stderr }));
  });
}

/** Like `run`, but a failure status is an error carrying the program's own words. */
export async function output(command: string, args: readonly string[], env?: NodeJS.ProcessEnv): Promise<string> {
  const result = await run(command, args, env ? { env } : {});
  if (result.code !== 0) {
    throw new Error(`${command} ${args.join(' ')} failed (${result.code ?? result.signal}): ${result.stderr.trim()}`);
  }
  return result.stdout;
}

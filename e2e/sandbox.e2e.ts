// The web process, which runs the page and everything the network sends it, runs inside
// WebKitGTK's bubblewrap sandbox: namespaces of its own, and a root that holds only what WebKit
// binds in. Read from /proc, from outside the sandbox.
import { access, mkdtemp, readFile, readlink, readdir, rm, rmdir } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { basename, join } from 'node:path';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { appBinary, launchApp, privateEnvironment, type RunningApp } from '../tools/harness/app';
import { invoke } from '../tools/harness/bridge';
import { startDisplay, type Display } from '../tools/harness/display';
import { delay, run, spawnGroup, waitFor } from '../tools/harness/processes';
import { isRunning, processTree, type ProcessInfo } from '../tools/harness/proctree';

let display: Display;
let app: RunningApp;
let tree: ProcessInfo[];
let webProcess: ProcessInfo;

// Files only the app itself reads: the game client's lockfile and a statistics file.
const lockfilePath = 'lockfile';
const statisticsPath = 'share/Rarezaru/meta.json';

beforeAll(async () => {
  display = await startDisplay();
  app = await launchApp(display, { files: { [lockfilePath]: 'LeagueClient:1:18443:secret:https', [statisticsPath]: '{}' } });
  // The page has answered through the bridge, so its web process is up and running it.
  expect(await invoke(app.session, { name: 'read_meta', args: {} })).toEqual({ resolved: {} });
  webProcess = await waitFor('the web process', async () => {
    tree = await processTree(app.pid);
    return tree.find((info) => basename(info.exe) === 'WebKitWebProcess');
  });
});

afterAll(async () => {
  await app?.stop();
  await display?.stop();
});

const namespace = (pid: number, kind: string): Promise<string> => readlink(`/proc/${pid}/ns/${kind}`);

describe('the web process', () => {
  test('is started by bubblewrap, below the app', async () => {
    const parent = tree.find((info) => info.pid === webProcess.ppid);
    expect(basename(parent?.exe ?? '')).toBe('bwrap');
  });

  // The IPC namespace stays shared (the X server's shared memory needs it), and bubblewrap started
  // by root needs no user namespace of its own to set up the others.
  const ownNamespaces = ['mnt', 'pid', 'net', 'uts', ...(process.getuid?.() === 0 ? [] : ['user'])];
  test.each(ownNamespaces)('has a %s namespace of its own', async (kind) => {
    expect(await namespace(webProcess.pid, kind)).not.toBe(await namespace(app.pid, kind));
  });

  test('sees a root of its own, without the app\'s files or the rest of the host', async () => {
    const root = `/proc/${webProcess.pid}/root`;
    // A fresh root with only the system folders WebKit binds in.
    const inside = await readdir(root);
    expect(inside).toContain('usr');
    for (const hidden of ['root', 'home', 'srv', 'opt', 'work']) expect(inside).not.toContain(hidden);
    // The app reads the lockfile and the statistics file; the web process sees neither.
    for (const file of [lockfilePath, statisticsPath]) {
      await expect(access(join(app.home, file))).resolves.toBeUndefined();
      await expect(access(join(root, app.home, file))).rejects.toThrow();
    }
    // The system folders are bound in read-only.
    const mounts = (await readFile(`/proc/${webProcess.pid}/mounts`, 'utf8')).split('\n').map((line) => line.split(' '));
    const usrLib = mounts.find((fields) => fields[1] === '/usr/lib');
    expect(usrLib?.[3]?.split(',')).toContain('ro');
  });

  test('runs in its own process-id namespace, where it cannot see the app', async () => {
    const status = await readFile(`/proc/${webProcess.pid}/status`, 'utf8');
    const ids = /^NSpid:\s+(.+)$/m.exec(status)?.[1]?.trim().split(/\s+/) ?? [];
    // Its id on the host, then its id inside the sandbox's own namespace.
    expect(ids.length).toBeGreaterThan(1);
    expect(Number(ids[ids.length - 1])).toBeLessThan(10);
  });
});

// As root in a chroot (a container's root is much the same) no user namespace can be made, but
// bubblewrap, privileged, needs none to make the others: WebKit's sandbox starts there, and the
// app's check must let it. The chroot is a bind mount of this system's root, in a mount namespace
// of the test's own, so it goes away with the test's processes.
describe.skipIf(process.getuid?.() !== 0)('where no user namespace can be made but the others can', () => {
  // The chroot's root is only ever removed as an empty folder: seen from here it is one, and were the
  // bind mount ever visible here, a recursive removal would reach the whole system.
  let root: string;
  let home: string;

  beforeAll(async () => {
    root = await mkdtemp(join(tmpdir(), 'rarezaru-e2e-chroot-'));
    home = await mkdtemp(join(tmpdir(), 'rarezaru-e2e-chroot-home-'));
  });
  afterAll(async () => {
    if (root) await rmdir(root);
    if (home) await rm(home, { recursive: true, force: true });
  });

  /** Runs `command` as root inside a chroot of this system. */
  function inChroot(command: readonly string[]): [string, string[]] {
    const script = 'mount --rbind / "$0" && exec chroot "$0" "$@"';
    return ['unshare', ['--mount', '--propagation', 'private', '--', 'sh', '-c', script, root, ...command]];
  }

  test('a user namespace is refused there, as the test needs', async () => {
    const [program, args] = inChroot(['unshare', '--user', 'true']);
    const result = await run(program, args);
    expect(result.code).not.toBe(0);
    expect(result.stderr).toMatch(/Operation not permitted/);
  });

  test('the app starts there with its web process in the sandbox, and a SIGTERM ends it with status 0', async () => {
    const env = privateEnvironment(display, home);
    const [program, args] = inChroot([appBinary(), '--demo']);
    const app = spawnGroup(program, args, { env, cwd: '/' });
    try {
      const pid = app.child.pid ?? 0;
      const web = await waitFor(
        'the web process under bubblewrap',
        async () => {
          const tree = await processTree(pid);
          const found = tree.find((info) => basename(info.exe) === 'WebKitWebProcess');
          const parent = found && tree.find((info) => info.pid === found.ppid);
          return found && basename(parent?.exe ?? '') === 'bwrap' ? found : undefined;
        },
        30000,
      );
      expect(await namespace(web.pid, 'pid')).not.toBe(await namespace(pid, 'pid'));
      expect(await namespace(web.pid, 'net')).not.toBe(await namespace(pid, 'net'));
      // The page runs: a web process that could not start would have ended the app by now.
      await delay(3000);
      expect(await isRunning(web.pid)).toBe(true);
      process.kill(pid, 'SIGTERM');
      expect(await app.exited).toEqual({ code: 0, signal: null });
      expect(app.stderr()).not.toMatch(/sandbox cannot start/);
    } finally {
      await app.stop();
    }
  }, 90000);
});

// Started from the menu, a program's standard error is seen by no one: the window says it too.
describe('with RAREZARU_WEB_SANDBOX=off', () => {
  test('the title bar warns that the page runs without its sandbox', async () => {
    const unsandboxed = await launchApp(display, { args: ['--demo'], env: { RAREZARU_WEB_SANDBOX: 'off' } });
    try {
      const warning = await waitFor('the warning in the title bar', () =>
        unsandboxed.session.execute<{ text: string; title: string } | null>(
          `const note = document.querySelector('#tb-warn');
           return note && !note.hidden ? { text: note.textContent, title: note.title } : null;`,
        ).then((found) => found ?? undefined),
      );
      expect(warning.text).toBe('No sandbox');
      expect(warning.title).toMatch(/RAREZARU_WEB_SANDBOX=off: the page runs without its sandbox, so a fault in the web engine could reach everything this user can read and write/);
    } finally {
      await unsandboxed.stop();
    }
  });

  test('with the sandbox on, there is no such warning', async () => {
    expect(await app.session.execute<boolean>(`return document.querySelector('#tb-warn').hidden;`)).toBe(true);
  });
});

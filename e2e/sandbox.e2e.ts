// The web process, which runs the page and everything the network sends it, runs inside
// WebKitGTK's bubblewrap sandbox: namespaces of its own, and a root that holds only what WebKit
// binds in. Read from /proc, from outside the sandbox.
import { access, readFile, readlink, readdir } from 'node:fs/promises';
import { basename, join } from 'node:path';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { launchApp, type RunningApp } from '../tools/harness/app';
import { invoke } from '../tools/harness/bridge';
import { startDisplay, type Display } from '../tools/harness/display';
import { waitFor } from '../tools/harness/processes';
import { processTree, type ProcessInfo } from '../tools/harness/proctree';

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

// A private X display for one test file or one measurement: Xvfb on a display number it picks
// itself, with openbox managing windows (minimise, keep-above and maximise mean nothing without a
// window manager).
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { setTimeout as delay } from 'node:timers/promises';
import { tmpdir } from 'node:os';
import type { Readable } from 'node:stream';
import { join } from 'node:path';
import { spawnGroup, waitFor, output, type Spawned } from './processes';

export const screenSize = { width: 1920, height: 1080 } as const;

export interface Display {
  /** ":N" */
  name: string;
  /** This process's environment pointed at the display. */
  env: NodeJS.ProcessEnv;
  stop: () => Promise<void>;
}

// Undecorated windows get no border either, so a window's frame extents show exactly what the
// program asked the window manager for; and a moved window goes exactly where the pointer takes
// it, with no resistance at screen edges.
const openboxConfig = `<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <theme><keepBorder>no</keepBorder></theme>
  <resistance><strength>0</strength><screen_edge_strength>0</screen_edge_strength></resistance>
  <focus><focusNew>yes</focusNew></focus>
  <desktops><number>1</number></desktops>
</openbox_config>
`;

// On a loaded machine openbox has been seen to exit at once with status 1 on a fresh display (while
// other programs start X servers of their own); a new display then works. A failure that repeats
// names how openbox ended and what it said.
export async function startDisplay(): Promise<Display> {
  const attempts = 3;
  for (let attempt = 1; ; attempt += 1) {
    try {
      return await startDisplayOnce();
    } catch (error) {
      if (!(error instanceof WindowManagerExited) || attempt === attempts) throw error;
    }
  }
}

class WindowManagerExited extends Error {}

async function startDisplayOnce(): Promise<Display> {
  const started: Spawned[] = [];
  const configDir = await mkdtemp(join(tmpdir(), 'rarezaru-e2e-wm-'));
  const stop = async (): Promise<void> => {
    for (const process of started.reverse()) await process.stop();
    await rm(configDir, { recursive: true, force: true });
  };
  try {
    // -displayfd makes the server choose a free display number and write it to our pipe.
    const xvfb = spawnGroup(
      'Xvfb',
      ['-displayfd', '3', '-screen', '0', `${screenSize.width}x${screenSize.height}x24`, '-nolisten', 'tcp'],
      { stdio: ['ignore', 'ignore', 'pipe', 'pipe'] },
    );
    started.push(xvfb);
    const name = await readDisplayNumber(xvfb);
    const env: NodeJS.ProcessEnv = { ...process.env, DISPLAY: name };
    delete env.WAYLAND_DISPLAY;

    const rcPath = join(configDir, 'rc.xml');
    await writeFile(rcPath, openboxConfig);
    const openbox = spawnGroup('openbox', ['--sm-disable', '--config-file', rcPath], { env });
    started.push(openbox);
    const managing = waitFor(
      'openbox to manage the display',
      async () => {
        const text = await output('xprop', ['-root', '_NET_SUPPORTING_WM_CHECK'], env);
        return /window id # 0x[0-9a-f]+/i.test(text) ? true : undefined;
      },
      10000,
    );
    const ended = openbox.exited.then(async (exit) => {
      await delay(100); // what it wrote on standard error arrives after its exit
      throw new WindowManagerExited(`openbox exited (${exit.code ?? exit.signal}) on ${name}: ${openbox.stderr()}`);
    });
    managing.catch(() => undefined);
    ended.catch(() => undefined);
    await Promise.race([managing, ended]);
    return { name, env, stop };
  } catch (error) {
    await stop();
    throw error;
  }
}

function readDisplayNumber(xvfb: Spawned): Promise<string> {
  return new Promise((resolve, reject) => {
    const pipe = xvfb.child.stdio[3] as Readable | null | undefined;
    if (!pipe) return reject(new Error('Xvfb display pipe missing'));
    let text = '';
    pipe.setEncoding('utf8');
    pipe.on('data', (chunk: string) => {
      text += chunk;
      if (text.includes('\n')) resolve(`:${text.trim()}`);
    });
    xvfb.exited.then(
      (exit) => reject(new Error(`Xvfb exited (${exit.code ?? exit.signal}): ${xvfb.stderr()}`)),
      reject,
    );
  });
}

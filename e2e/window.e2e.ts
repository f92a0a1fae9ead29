// The app's one window as the X server and the window manager see it: size, place, minimum size,
// no system frame, and the window operations of the shell's window module.
import { mkdir, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { afterAll, beforeAll, beforeEach, describe, expect, test } from 'vitest';
import { launchApp, repoRoot, type RunningApp } from '../tools/harness/app';
import { windowOperation } from '../tools/harness/bridge';
import { screenSize, startDisplay, type Display } from '../tools/harness/display';
import { waitFor } from '../tools/harness/processes';
import { isRunning } from '../tools/harness/proctree';
import { X11, type Geometry } from '../tools/harness/x11';

const initialSize = { width: 1180, height: 760 };
const minimumSize = { width: 900, height: 620 };
const screenshotPath = join(repoRoot, 'build/e2e/window.png');

let display: Display;
let app: RunningApp;
let x11: X11;
let window: string;

beforeAll(async () => {
  display = await startDisplay();
  app = await launchApp(display);
  x11 = new X11(display.env);
  window = await x11.windowOf(app.pid);
});

afterAll(async () => {
  await app?.stop();
  await display?.stop();
});

/** Waits for the window's geometry to differ from `previous`, and returns the new one. */
function nextGeometry(previous: Geometry): Promise<Geometry> {
  return waitFor('the window to change its geometry', async () => {
    const now = await x11.geometry(window);
    return JSON.stringify(now) === JSON.stringify(previous) ? undefined : now;
  });
}

describe('at start', () => {
  test('the window is 1180 × 760, centred in the work area', async () => {
    const [areaX = 0, areaY = 0, areaWidth = 0, areaHeight = 0] = (await x11.numbers('root', '_NET_WORKAREA')) ?? [];
    expect([areaWidth, areaHeight]).toEqual([screenSize.width, screenSize.height]);
    const geometry = await x11.geometry(window);
    expect(geometry).toEqual({
      ...initialSize,
      x: areaX + Math.floor((areaWidth - initialSize.width) / 2),
      y: areaY + Math.floor((areaHeight - initialSize.height) / 2),
    });
  });

  test('it asks for no system title bar or frame, and the window manager draws none', async () => {
    // _MOTIF_WM_HINTS: flags, functions, decorations, ...; flag 2 says the decorations field counts.
    const [flags = 0, , decorations] = (await x11.numbers(window, '_MOTIF_WM_HINTS')) ?? [];
    expect(flags & 2).toBe(2);
    expect(decorations).toBe(0);
    expect(await x11.numbers(window, '_NET_FRAME_EXTENTS')).toEqual([0, 0, 0, 0]);
  });

  test('it is titled "Rarezaru", shown, focused, and neither on top, maximised nor minimised', async () => {
    expect(await x11.property(window, '_NET_WM_NAME')).toBe('_NET_WM_NAME(UTF8_STRING) = "Rarezaru"');
    expect(await x11.activeWindow()).toBe(Number(window));
    expect(await x11.xwininfo(window)).toContain('Map State: IsViewable');
    expect(await x11.wmState(window)).not.toEqual(expect.arrayContaining(['ABOVE']));
    expect((await x11.wmState(window)).filter((atom) => /MAXIMIZED|HIDDEN|FULLSCREEN/.test(atom))).toEqual([]);
  });

  test('a screenshot through the driver shows the document', async () => {
    // The driver's screenshot waits for the page's next presentation, and a page whose polls
    // change nothing presents none (each poll patches only what changed); a dot the eye cannot
    // see, repainted for a few seconds, gives it one.
    await app.session.execute(
      `const dot = document.createElement('div');
       dot.style.cssText = 'position:fixed;left:0;top:0;width:1px;height:1px;pointer-events:none';
       document.body.append(dot);
       let count = 0;
       const timer = setInterval(() => {
         dot.style.background = count % 2 ? 'rgba(0,0,0,0.01)' : 'rgba(0,0,0,0.02)';
         count += 1;
         if (count > 100) { clearInterval(timer); dot.remove(); }
       }, 50);`,
    );
    const png = await app.session.screenshot();
    await mkdir(join(repoRoot, 'build/e2e'), { recursive: true });
    await writeFile(screenshotPath, png);
    // PNG signature, then the IHDR chunk's width and height: the web view fills the window.
    expect(png.subarray(1, 4).toString('latin1')).toBe('PNG');
    expect({ width: png.readUInt32BE(16), height: png.readUInt32BE(20) }).toEqual(initialSize);
    expect(await app.session.url()).toBe('rarezaru://localhost/index.html');
  });
});

describe('size limits', () => {
  test('the window cannot be made smaller than 900 × 620', async () => {
    expect(await x11.property(window, 'WM_NORMAL_HINTS')).toContain(
      `program specified minimum size: ${minimumSize.width} by ${minimumSize.height}`,
    );
    const before = await x11.geometry(window);
    await x11.xdotool('windowsize', window, '600', '400');
    const after = await nextGeometry(before);
    expect({ width: after.width, height: after.height }).toEqual(minimumSize);
  });

  test('it can be made larger, with no maximum', async () => {
    const before = await x11.geometry(window);
    await x11.xdotool('windowsize', window, '1700', '1000');
    const after = await nextGeometry(before);
    expect({ width: after.width, height: after.height }).toEqual({ width: 1700, height: 1000 });
    expect(await x11.property(window, 'WM_NORMAL_HINTS')).not.toContain('maximum size');
  });
});

describe('the page\'s title bar', () => {
  const home = { x: 100, y: 100, ...initialSize };

  // Puts the window at a known place, well away from the screen's edges.
  beforeAll(async () => {
    await x11.xdotool('windowsize', window, String(home.width), String(home.height), 'windowmove', window, String(home.x), String(home.y));
    await waitFor('the window to be in place', async () =>
      JSON.stringify(await x11.geometry(window)) === JSON.stringify(home) ? true : undefined);
  });

  test('a move cannot start once the button is up again', async () => {
    // A click on the web view outside the title bar; once the page has seen the release, the host has too.
    await app.session.execute(
      `window.e2eReleased = new Promise((resolve) => document.addEventListener('mouseup', resolve, { once: true }));`,
    );
    await x11.xdotool('mousemove', String(home.x + 600), String(home.y + 400), 'click', '1');
    await app.session.execute('await window.e2eReleased;');
    expect(await windowOperation(app.session, 'startDragging')).toEqual({
      rejected: expect.stringMatching(/\S/),
      reasonType: 'string',
    });
    expect(await x11.geometry(window)).toEqual(home);
  });

  test('dragging it moves the window with the pointer', async () => {
    // A point on the title bar's text, which carries the drag-region marker.
    const start = { x: home.x + 60, y: home.y + 20 };
    const offset = { x: 120, y: 80 };
    await x11.xdotool('mousemove', String(start.x), String(start.y), 'mousedown', '1');
    let dropped: Geometry;
    try {
      // The move starts once the page's press handler has had its answer from the host; until
      // the window follows, keep nudging the pointer about the target.
      let step = 0;
      dropped = await waitFor('the window to follow the pointer', async () => {
        step += 1;
        const nudge = step % 2;
        await x11.xdotool('mousemove', String(start.x + offset.x + nudge), String(start.y + offset.y));
        const now = await x11.geometry(window);
        return now.x === home.x + offset.x + nudge && now.y === home.y + offset.y ? now : undefined;
      });
    } finally {
      await x11.xdotool('mouseup', '1');
    }
    expect(dropped).toMatchObject({ width: home.width, height: home.height });
  });

  test('a double click on it toggles maximise', async () => {
    const restored = await x11.geometry(window);
    await x11.xdotool('mousemove', String(restored.x + 60), String(restored.y + 20), 'click', '--repeat', '2', '1');
    await x11.waitForState(window, 'the window to be maximised', (state) => state.includes('MAXIMIZED_VERT'));
    // Elsewhere on the bar, so the clicks do not count on from the last two.
    await x11.xdotool('mousemove', '400', '20', 'click', '--repeat', '2', '1');
    await x11.waitForState(window, 'the window to be restored', (state) => !state.some((atom) => atom.startsWith('MAXIMIZED')));
    expect(await waitFor('the restored size', async () => {
      const now = await x11.geometry(window);
      return now.width === restored.width ? now : undefined;
    })).toEqual(restored);
  });
});

describe('the window\'s outer edge', () => {
  const home = { x: 100, y: 100, ...initialSize };

  // Puts the window at a known place, away from the screen's edges, and counts the presses the page sees.
  beforeEach(async () => {
    await x11.xdotool('windowsize', window, String(home.width), String(home.height), 'windowmove', window, String(home.x), String(home.y));
    await waitFor('the window to be in place', async () =>
      JSON.stringify(await x11.geometry(window)) === JSON.stringify(home) ? true : undefined);
    await app.session.execute(
      `window.e2ePresses = 0;
       window.e2ePressed = new Promise((resolve) => document.addEventListener('mousedown', () => {
         window.e2ePresses += 1;
         resolve();
       }, { capture: true }));`,
    );
  });

  /**
   * Presses the main button at `start` and drags the pointer by `offset` until the window has the
   * geometry `expected` gives for the pointer's place, then releases it; returns that geometry.
   */
  async function dragBorder(start: { x: number; y: number }, offset: { x: number; y: number }, expected: (pointer: { x: number; y: number }) => Geometry): Promise<Geometry> {
    await x11.xdotool('mousemove', String(start.x), String(start.y), 'mousedown', '1');
    try {
      // The window manager takes the pointer once the host has asked it to; a move before that
      // goes unseen, so keep nudging the pointer about the target until the window follows.
      let step = 0;
      return await waitFor('the window to follow the pointer', async () => {
        step += 1;
        const pointer = { x: start.x + offset.x + (step % 2), y: start.y + offset.y };
        await x11.xdotool('mousemove', String(pointer.x), String(pointer.y));
        const now = await x11.geometry(window);
        const wanted = expected(pointer);
        if (now.x !== wanted.x || now.y !== wanted.y || now.width !== wanted.width || now.height !== wanted.height) {
          throw new Error(`the window is at ${JSON.stringify(now)}`);
        }
        return now;
      });
    } finally {
      await x11.xdotool('mouseup', '1');
    }
  }

  test('dragging the bottom-right corner resizes the window, and the page never sees the press', async () => {
    const corner = { x: home.x + home.width - 2, y: home.y + home.height - 2 };
    const resized = await dragBorder(corner, { x: 150, y: 100 }, (pointer) => ({
      ...home,
      width: home.width + pointer.x - corner.x,
      height: home.height + pointer.y - corner.y,
    }));
    expect(resized).toMatchObject({ x: home.x, y: home.y, height: home.height + 100 });
    expect([home.width + 150, home.width + 151]).toContain(resized.width);
    expect(await app.session.execute('return window.e2ePresses;')).toBe(0);
  });

  test('dragging the top-left corner inward stops at 900 × 620, with the opposite corner in place', async () => {
    const stopped = { x: home.x + home.width - minimumSize.width, y: home.y + home.height - minimumSize.height, ...minimumSize };
    expect(await dragBorder({ x: home.x + 1, y: home.y + 1 }, { x: 500, y: 400 }, () => stopped)).toEqual(stopped);
    expect(await app.session.execute('return window.e2ePresses;')).toBe(0);
  });

  test('while the window is maximised, a press there is the page\'s and resizes nothing', async () => {
    expect(await windowOperation(app.session, 'toggleMaximize')).toEqual({ resolved: null });
    await x11.waitForState(window, 'the window to be maximised', (state) => state.includes('MAXIMIZED_VERT'));
    const maximised = await waitFor('the maximised size', async () => {
      const now = await x11.geometry(window);
      return now.width === screenSize.width ? now : undefined;
    });
    try {
      await x11.xdotool('mousemove', String(screenSize.width - 2), String(screenSize.height - 2), 'mousedown', '1', 'mousemove', String(screenSize.width - 150), String(screenSize.height - 100), 'mouseup', '1');
      await app.session.execute('await window.e2ePressed;');
      expect(await x11.geometry(window)).toEqual(maximised);
    } finally {
      await windowOperation(app.session, 'toggleMaximize');
      await x11.waitForState(window, 'the window to be restored', (state) => !state.some((atom) => atom.startsWith('MAXIMIZED')));
    }
  });
});

describe('window operations of the page, seen by the window manager', () => {
  test('keep-above is set and cleared', async () => {
    expect(await windowOperation(app.session, 'setAlwaysOnTop', true)).toEqual({ resolved: null });
    await x11.waitForState(window, 'the window to be kept above', (state) => state.includes('ABOVE'));
    expect(await windowOperation(app.session, 'setAlwaysOnTop', false)).toEqual({ resolved: null });
    await x11.waitForState(window, 'the window to stop being kept above', (state) => !state.includes('ABOVE'));
  });

  test('toggle-maximise maximises the window and then restores it', async () => {
    const restored = await x11.geometry(window);
    expect(await windowOperation(app.session, 'toggleMaximize')).toEqual({ resolved: null });
    await x11.waitForState(window, 'the window to be maximised', (state) =>
      state.includes('MAXIMIZED_VERT') && state.includes('MAXIMIZED_HORZ'));
    const maximised = await waitFor('the maximised size', async () => {
      const now = await x11.geometry(window);
      return now.width === screenSize.width ? now : undefined;
    });
    expect(maximised).toEqual({ x: 0, y: 0, ...screenSize });

    expect(await windowOperation(app.session, 'toggleMaximize')).toEqual({ resolved: null });
    await x11.waitForState(window, 'the window to be restored', (state) => !state.some((atom) => atom.startsWith('MAXIMIZED')));
    expect(await waitFor('the restored size', async () => {
      const now = await x11.geometry(window);
      return now.width === restored.width ? now : undefined;
    })).toEqual(restored);
  });

  test('minimise hides the window', async () => {
    expect(await windowOperation(app.session, 'minimize')).toEqual({ resolved: null });
    await x11.waitForState(window, 'the window to be minimised', (state) => state.includes('HIDDEN'));
    // ICCCM WM_STATE: 3 is IconicState.
    expect(await x11.property(window, 'WM_STATE')).toMatch(/window state: Iconic/);
  });

  test('close ends the program', async () => {
    // The reply may or may not arrive before the page goes away with the window.
    await windowOperation(app.session, 'close').catch(() => undefined);
    await waitFor('the program to end', async () => ((await isRunning(app.pid)) ? undefined : true));
  });
});

// What the X server and the window manager say about a window, read with the standard X tools.
import { output, run, waitFor } from './processes';

export interface Geometry {
  x: number;
  y: number;
  width: number;
  height: number;
}

export class X11 {
  constructor(private readonly env: NodeJS.ProcessEnv) {}

  /** The mapped top-level window of a process (by _NET_WM_PID). */
  async windowOf(pid: number): Promise<string> {
    return waitFor(`a mapped window of process ${pid}`, async () => {
      const result = await run('xdotool', ['search', '--onlyvisible', '--pid', String(pid)], { env: this.env });
      const ids = result.stdout.split('\n').filter(Boolean);
      return ids.length === 1 ? ids[0] : undefined;
    });
  }

  /** The client window's size and its position on the screen. */
  xwininfo(window: string): Promise<string> {
    return output('xwininfo', ['-id', window], this.env);
  }

  async geometry(window: string): Promise<Geometry> {
    const text = await this.xwininfo(window);
    const field = (label: string): number => {
      const match = new RegExp(`${label}:\\s+(-?\\d+)`).exec(text);
      if (!match) throw new Error(`xwininfo gave no ${label}: ${text}`);
      return Number(match[1]);
    };
    return {
      x: field('Absolute upper-left X'),
      y: field('Absolute upper-left Y'),
      width: field('Width'),
      height: field('Height'),
    };
  }

  /** One property as xprop prints it, or undefined when the window does not have it. */
  async property(window: string, name: string): Promise<string | undefined> {
    const text = (await output('xprop', ['-id', window, name], this.env)).trim();
    return /not found|no such atom/.test(text) ? undefined : text;
  }

  /**
   * The first image of the window's _NET_WM_ICON (what title bars and task switchers draw): its
   * size and how many of its pixels are not fully transparent; undefined when it has none.
   */
  async icon(window: string): Promise<{ width: number; height: number; opaquePixels: number } | undefined> {
    // As plain numbers: by default xprop draws the icon as text art.
    const text = (await output('xprop', ['-id', window, '-f', '_NET_WM_ICON', '32c', ' = $0+', '_NET_WM_ICON'], this.env)).trim();
    if (/not found|no such atom/.test(text)) return undefined;
    const values = text.slice(text.indexOf('=') + 1).split(',').map((part) => Number(part.trim()));
    const [width = 0, height = 0] = values;
    const pixels = values.slice(2, 2 + width * height);
    // Each pixel is ARGB, alpha in the top byte.
    return { width, height, opaquePixels: pixels.filter((pixel) => pixel >>> 24 !== 0).length };
  }

  async rootProperty(name: string): Promise<string | undefined> {
    const text = (await output('xprop', ['-root', name], this.env)).trim();
    return /not found|no such atom/.test(text) ? undefined : text;
  }

  /** The integers of a CARDINAL or hint property. */
  async numbers(window: string | 'root', name: string): Promise<number[] | undefined> {
    const text = window === 'root' ? await this.rootProperty(name) : await this.property(window, name);
    if (text === undefined) return undefined;
    return text
      .slice(text.indexOf('=') + 1)
      .split(',')
      .map((part) => Number(part.trim()));
  }

  /** The window that has the focus, as the window manager says. */
  async activeWindow(): Promise<number | undefined> {
    const match = /window id # (0x[0-9a-f]+)/i.exec((await this.rootProperty('_NET_ACTIVE_WINDOW')) ?? '');
    return match ? Number(match[1]) : undefined;
  }

  /** The atoms of _NET_WM_STATE, without the prefix: "ABOVE", "HIDDEN", "MAXIMIZED_VERT", ... */
  async wmState(window: string): Promise<string[]> {
    const text = await this.property(window, '_NET_WM_STATE');
    if (text === undefined || !text.includes('=')) return [];
    return text
      .slice(text.indexOf('=') + 1)
      .split(',')
      .map((atom) => atom.trim().replace(/^_NET_WM_STATE_/, ''))
      .filter(Boolean);
  }

  /** Polls the window manager's state until `accept` holds, and returns the state. */
  waitForState(window: string, what: string, accept: (state: string[]) => boolean): Promise<string[]> {
    return waitFor(what, async () => {
      const state = await this.wmState(window);
      return accept(state) ? state : undefined;
    });
  }

  async xdotool(...args: string[]): Promise<string> {
    return output('xdotool', args, this.env);
  }
}

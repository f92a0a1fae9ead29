// WebKitWebDriver and the few W3C WebDriver commands the tests use, over plain fetch.
import { createServer } from 'node:net';
import { spawnGroup, waitFor, type Spawned } from './processes';

export const driverBinary = '/usr/bin/WebKitWebDriver';

export interface Driver {
  url: string;
  process: Spawned;
  stop: () => Promise<void>;
}

/**
 * Starts the driver on a free loopback port. The browser it launches inherits the driver's
 * environment and working folder, so those are the app's.
 */
export async function startDriver(env: NodeJS.ProcessEnv, cwd: string): Promise<Driver> {
  const port = await freePort();
  const process = spawnGroup(driverBinary, [`--port=${port}`, '--host=local'], { env, cwd });
  const url = `http://127.0.0.1:${port}`;
  try {
    await waitFor('WebKitWebDriver to listen', async () => {
      if (process.child.exitCode !== null) throw new Error(`driver exited: ${process.stderr()}`);
      const response = await fetch(`${url}/status`);
      const body = (await response.json()) as { value?: { ready?: boolean } };
      return body.value?.ready ? true : undefined;
    });
  } catch (error) {
    await process.stop();
    throw error;
  }
  return { url, process, stop: process.stop };
}

export function freePort(): Promise<number> {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const address = server.address();
      const port = typeof address === 'object' && address ? address.port : 0;
      server.close(() => resolve(port));
    });
  });
}

export interface BrowserOptions {
  binary: string;
  args: readonly string[];
}

/** A web element as WebDriver passes it, under the identifier that the W3C standard fixes. */
export type ElementRef = { 'element-6066-11e4-a52e-4f735466cecf': string };

export interface Rect {
  x: number;
  y: number;
  width: number;
  height: number;
}

export class WebDriverError extends Error {
  constructor(
    readonly code: string,
    message: string,
  ) {
    super(`${code}: ${message}`);
  }
}

async function command<T>(method: string, url: string, body?: unknown, timeoutMs = 60000): Promise<T> {
  const init: RequestInit = { method, signal: AbortSignal.timeout(timeoutMs) };
  if (body !== undefined) {
    init.headers = { 'content-type': 'application/json' };
    init.body = JSON.stringify(body);
  }
  const response = await fetch(url, init);
  const reply = (await response.json()) as { value: T | { error: string; message: string } };
  if (!response.ok) {
    const failure = reply.value as { error?: string; message?: string };
    throw new WebDriverError(failure.error ?? String(response.status), failure.message ?? '');
  }
  return reply.value as T;
}

export class Session {
  private constructor(
    private readonly base: string,
    readonly capabilities: Record<string, unknown>,
  ) {}

  static async create(driver: Driver, browser: BrowserOptions): Promise<Session> {
    const created = await command<{ sessionId: string; capabilities: Record<string, unknown> }>(
      'POST',
      `${driver.url}/session`,
      {
        capabilities: {
          alwaysMatch: {
            'webkitgtk:browserOptions': { binary: browser.binary, args: browser.args },
            timeouts: { script: 30000 },
          },
        },
      },
      45000,
    );
    return new Session(`${driver.url}/session/${created.sessionId}`, created.capabilities);
  }

  /**
   * Runs `body` as the body of an async function in the current frame (`arguments` holds `args`)
   * and returns its value once settled.
   */
  execute<T>(body: string, ...args: unknown[]): Promise<T> {
    return command<T>('POST', `${this.base}/execute/sync`, { script: `return (async () => {\n${body}\n})();`, args });
  }

  url(): Promise<string> {
    return command<string>('GET', `${this.base}/url`);
  }

  windowRect(): Promise<Rect> {
    return command<Rect>('GET', `${this.base}/window/rect`);
  }

  /** A PNG of the current top-level browsing context. */
  async screenshot(): Promise<Buffer> {
    return Buffer.from(await command<string>('GET', `${this.base}/screenshot`), 'base64');
  }

  findElement(selector: string, using: 'css selector' | 'xpath' = 'css selector'): Promise<ElementRef> {
    return command<ElementRef>('POST', `${this.base}/element`, { using, value: selector });
  }

  /** Clicks the element's centre as a pointer would (scrolled into view first). */
  click(element: ElementRef): Promise<null> {
    return command<null>('POST', `${this.base}/element/${element['element-6066-11e4-a52e-4f735466cecf']}/click`, {});
  }

  switchToFrame(frame: ElementRef | null): Promise<null> {
    return command<null>('POST', `${this.base}/frame`, { id: frame });
  }

  switchToParentFrame(): Promise<null> {
    return command<null>('POST', `${this.base}/frame/parent`, {});
  }

  async delete(): Promise<void> {
    await command<null>('DELETE', this.base, undefined, 15000).catch(() => undefined);
  }
}

// Opens the built page in Debian's Chromium (never a downloaded browser), with the fake shell
// and Playwright's fake clock installed before the page's first script.
import type { Browser, Page } from 'playwright-core';
import { inject } from 'vitest';
import { installFakeShell, recordedKeys, type GameScript, type ServiceScript } from './fake-shell';

export { launchChromium } from './chromium';

export interface FrameOptions {
  /** Without it the page runs as in an ordinary browser: no bridge object at all. */
  readonly script?: GameScript;
  /** The answers of the shell's service operations; only with `script`. */
  readonly services?: ServiceScript;
  readonly demo?: boolean;
  readonly width?: number;
  readonly height?: number;
  /** Aborts every request to the static-data mirror, as on a machine that cannot reach it. */
  readonly offline?: boolean;
  /** Changes the item catalogue on its way to the page. */
  readonly editItems?: (items: Record<string, unknown>) => void;
  /** The user's locale, for digit grouping and name order; the browser's own when absent. */
  readonly locale?: string;
}

/** A new page showing the frame; resolves once the page's script has loaded. */
export async function openFrame(browser: Browser, options: FrameOptions = {}): Promise<Page> {
  const context = await browser.newContext({
    viewport: { width: options.width ?? 1180, height: options.height ?? 760 },
    ...(options.locale === undefined ? {} : { locale: options.locale }),
  });
  const page = await context.newPage();
  const mirrorUrl = inject('mirrorUrl');
  if (options.offline) await page.route(`${mirrorUrl}/**`, (route) => route.abort());
  const editItems = options.editItems;
  if (editItems) {
    await page.route(`${mirrorUrl}/**/item.json`, async (route) => {
      const response = await route.fetch();
      const body = (await response.json()) as { data: Record<string, unknown> };
      editItems(body.data);
      await route.fulfill({ response, json: body });
    });
  }
  if (options.script) await installFakeShell(page, options.script, options.services);
  // Installed and paused: page time moves only when a test runs the clock.
  const startTime = Date.UTC(2024, 4, 20, 12);
  await page.clock.install({ time: startTime });
  await page.clock.pauseAt(startTime + 1000);
  await page.goto(inject('pageUrl') + (options.demo ? '?demo' : ''));
  return page;
}

/** Opens a frame page, runs `body` on it and closes the page's context whatever happens. */
export async function withFrame(browser: Browser, options: FrameOptions, body: (page: Page) => Promise<void>): Promise<void> {
  const page = await openFrame(browser, options);
  try {
    await body(page);
  } finally {
    await page.context().close();
  }
}

/** Waits, in real time on the test's side, until `check` holds; fails after `timeoutMs`. */
export async function until<T>(check: () => Promise<T>, holds: (value: T) => boolean, timeoutMs = 10000): Promise<T> {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await check();
    if (holds(value)) return value;
    if (Date.now() > deadline) throw new Error(`still not there: ${JSON.stringify(value)}`);
    await new Promise((resolve) => setTimeout(resolve, 25));
  }
}

/** Waits until the calls so far are exactly `expected`. */
export function untilCalls(page: Page, expected: readonly string[]): Promise<string[]> {
  return until(
    () => recordedKeys(page),
    (keys) => keys.length >= expected.length,
  );
}

/** The phase the view container shows, and the idle page's line when it shows one. */
export async function shownView(page: Page): Promise<{ phase: string | undefined; idleText: string | undefined }> {
  return page.evaluate(() => ({
    phase: document.getElementById('view')?.dataset['phase'],
    idleText: document.querySelector('#view .idle-box h2')?.textContent ?? undefined,
  }));
}

/**
 * Marks the view's current content, so a redraw can be told apart: the mark goes on the last block
 * of the page (the columns, or the idle box), which a draw always patches, while a panel whose
 * inputs did not change stays as it is, mark and all.
 */
export async function markView(page: Page): Promise<void> {
  await page.evaluate(() => document.getElementById('view')?.lastElementChild?.setAttribute('data-test-mark', ''));
}

export async function viewStillMarked(page: Page): Promise<boolean> {
  return page.evaluate(() => document.querySelector('#view > [data-test-mark]') !== null);
}

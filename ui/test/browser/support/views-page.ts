// A page for drawing exact view states: the style sheet, the document's three elements and the
// views harness, bundled on the fly. It loads nothing from the network, so item and champion
// images stay blank. A test file that draws on one page for all its tests takes it from
// `useViewsPage`.
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll } from 'vitest';
import { realRawCatalogue, snapshotVersion } from '../../fixtures/static-data';
import { launchChromium } from './chromium';
import { pageScript } from './page-script';
import type { ViewsHarness } from './views-harness';

declare global {
  interface Window {
    viewsHarness: ViewsHarness;
  }
}

const root = fileURLToPath(new URL('../../../../', import.meta.url));
let bundled: string | undefined;

async function harnessScript(): Promise<string> {
  if (bundled !== undefined) return bundled;
  bundled = await pageScript(new URL('./views-harness.ts', import.meta.url));
  return bundled;
}

/** The page's clock stands still at noon, 20 May 2024 (UTC), so ages of statistics are fixed. */
export const harnessNow = Date.UTC(2024, 4, 20, 12);

export interface ViewsPageOptions {
  readonly width?: number;
  readonly height?: number;
  /** The user's locale; "en-US" unless given. */
  readonly locale?: string;
}

/** A new page with the views harness set up on the real catalogue and no statistics. */
export async function openViewsPage(browser: Browser, options: ViewsPageOptions = {}): Promise<Page> {
  const context = await browser.newContext({
    viewport: { width: options.width ?? 1180, height: options.height ?? 760 },
    locale: options.locale ?? 'en-US',
  });
  const page = await context.newPage();
  await page.route('**/*', (route) => route.abort());
  await page.clock.setFixedTime(harnessNow);
  const css = readFileSync(`${root}ui/style.css`, 'utf8').replace(/@font-face\s*{[^}]*}/g, '');
  await page.setContent(
    `<!doctype html><html lang="en"><head><style>${css}</style></head><body>` +
      '<div id="app"><div id="splash"></div><main id="view"></main></div><div id="tip" hidden></div></body></html>',
  );
  await page.addScriptTag({ content: await harnessScript() });
  await page.evaluate(
    ({ version, raw }) => {
      window.viewsHarness.setup(version, raw);
      window.viewsHarness.useMeta(undefined, 0);
    },
    { version: snapshotVersion, raw: realRawCatalogue() },
  );
  return page;
}

/** The views page of one test file. */
export interface ViewsPageHandle {
  /** The page, open from the file's first test to its last. */
  readonly page: Page;
}

/** Opens a browser with a views page before the file's tests and closes it after them. */
export function useViewsPage(options: ViewsPageOptions = {}): ViewsPageHandle {
  let browser: Browser | undefined;
  let page: Page | undefined;
  beforeAll(async () => {
    browser = await launchChromium();
    page = await openViewsPage(browser, options);
  });
  afterAll(async () => {
    await browser?.close();
  });
  return {
    get page(): Page {
      if (!page) throw new Error('the views page opens before the first test');
      return page;
    },
  };
}

import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, inject, test } from 'vitest';
import { shownView, until, withFrame } from './support/frame-page';
import { launchChromium } from './support/chromium';

let browser: Browser;
beforeAll(async () => {
  browser = await launchChromium();
});
afterAll(async () => {
  await browser.close();
});

/** Column counts of a `.cols` block and a `.slots` grid at the page's width. */
async function columnCounts(page: Page): Promise<{ cols: number; slots: number }> {
  return page.evaluate(() => {
    const count = (className: string): number => {
      const block = document.createElement('div');
      block.className = className;
      document.getElementById('view')?.append(block);
      return getComputedStyle(block).gridTemplateColumns.split(' ').length;
    };
    return { cols: count('cols'), slots: count('slots') };
  });
}

describe('the document and its style', () => {
  test.each([
    { width: 900, cols: 1, slots: 2 },
    { width: 901, cols: 2, slots: 2 },
    { width: 1000, cols: 2, slots: 2 },
    { width: 1001, cols: 2, slots: 3 },
    { width: 1180, cols: 2, slots: 3 },
  ])('at $width px: $cols column(s), a slot grid of $slots', async ({ width, cols, slots }) => {
    await withFrame(browser, { width }, async (page) => {
      expect(await columnCounts(page)).toEqual({ cols, slots });
    });
  });

  test('the drag-region marker sits on exactly the title bar, its left group, logo, title, version and notes', async () => {
    await withFrame(browser, {}, async (page) => {
      const marked = await page.evaluate(() =>
        [...document.querySelectorAll('[data-rarezaru-drag-region]')].map((element) => element.id || element.className),
      );
      expect(marked).toEqual(['titlebar', 'tb-left', 'tb-logo', 'tb-title', 'tb-ver', 'tb-note', 'tb-warn']);
    });
  });

  test('the frame at start: version label, the Teams tab active, the tooltip hidden and out of the pointer\'s way', async () => {
    await withFrame(browser, {}, async (page) => {
      await until(() => shownView(page), (shown) => shown.phase === 'idle');
      const frame = await page.evaluate(async () => {
        await document.fonts.ready;
        const tip = document.getElementById('tip') as HTMLElement;
        return {
          version: document.getElementById('tb-ver')?.textContent,
          active: [...document.querySelectorAll('#tabs .tab.active')].map((tab) => tab.textContent),
          tipHidden: tip.hidden,
          tipPointer: getComputedStyle(tip).pointerEvents,
          interLoaded: document.fonts.check('700 13px Inter'),
          logo: (document.querySelector('.tb-logo') as HTMLImageElement).naturalWidth,
          body: getComputedStyle(document.body).fontFamily,
        };
      });
      expect(frame).toEqual({
        version: 'v0.3.0',
        active: ['Teams'],
        tipHidden: true,
        tipPointer: 'none',
        interLoaded: true,
        logo: 220,
        body: 'Inter, "Segoe UI", system-ui, sans-serif',
      });
    });
  });
});

describe('the page\'s first requests', () => {
  test('the version list, the shell modules and the typeface go out with the document, each requested once', async () => {
    const context = await browser.newContext({ viewport: { width: 1180, height: 760 } });
    try {
      const page = await context.newPage();
      const requested: string[] = [];
      page.on('request', (request) => requested.push(new URL(request.url()).pathname));
      await page.goto(`${inject('pageUrl')}?demo`);
      await until(() => shownView(page), (shown) => shown.phase === 'live');

      // A preload that the page's own request did not take would show as a second request.
      const preloaded = ['/api/versions.json', '/shell/core.js', '/shell/window.js', '/shell/update.js', '/shell/process.js', '/assets/inter-variable.woff2'];
      expect(preloaded.map((path) => requested.filter((url) => url.endsWith(path)).length)).toEqual(preloaded.map(() => 1));
      // The document names them before its script, so the parser finds them first.
      const head = await page.evaluate(() =>
        [...document.head.querySelectorAll('link[rel$="preload"], script')].map((element) => element.getAttribute('href') ?? element.getAttribute('src')),
      );
      expect(head).toEqual([`${inject('mirrorUrl')}/api/versions.json`, ...preloaded.slice(1).map((path) => path.slice(1)), 'app.js']);
    } finally {
      await context.close();
    }
  });
});

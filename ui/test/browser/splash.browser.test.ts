// The composed splash art against the same art drawn by the style sheet rules it replaces (cover,
// anchored right 18 % top 12 %, a mask fading to the left, a shade to the bottom, opacity .4),
// side by side in Chromium and compared pixel by pixel from a screenshot of the page; and the
// art in the page's box, composed at its size and again when the window changes size or pixel
// density.
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { placeholderSvg } from '../../../tools/mirror/placeholder.mjs';
import { launchChromium } from './support/chromium';
import { pageScript } from './support/page-script';
import { until } from './support/frame-page';

declare global {
  interface Window {
    splash: typeof import('../../src/app/chrome/splash');
    testArt: HTMLImageElement;
    densityWatches: { query: string; listener: (event: Event) => void }[];
  }
}

/** The rules the composed art replaces, on a box of class `css-art` with a child for the shade. */
const cssRules = `
  body { margin: 0; background: #0a0a0b; }
  .box { position: absolute; top: 0; }
  .css-art {
    background-size: cover; background-position: right 18% top 12%; background-repeat: no-repeat;
    -webkit-mask-image: linear-gradient(to left, #000 0%, rgba(0, 0, 0, .7) 55%, transparent 100%);
    mask-image: linear-gradient(to left, #000 0%, rgba(0, 0, 0, .7) 55%, transparent 100%);
    opacity: .4;
  }
  .css-art::after {
    content: ''; position: absolute; inset: 0;
    background: linear-gradient(to bottom, rgba(10, 10, 11, 0) 35%, rgba(10, 10, 11, .85) 100%);
  }
  .box canvas { display: block; width: 100%; height: 100%; }
`;

let browser: Browser;
let page: Page;
beforeAll(async () => {
  browser = await launchChromium();
  page = await browser.newPage({ viewport: { width: 1200, height: 700 } });
  await page.setContent(`<!doctype html><html><head><style>${cssRules}</style></head><body></body></html>`);
  await page.addScriptTag({ content: await pageScript(new URL('../../src/app/chrome/splash.ts', import.meta.url), 'splash') });
  // Art of the service's size with soft detail everywhere: colour ramps and a few discs.
  await page.evaluate(async () => {
    const canvas = document.createElement('canvas');
    canvas.width = 1215;
    canvas.height = 717;
    const context = canvas.getContext('2d')!;
    const ramp = context.createLinearGradient(0, 0, 1215, 717);
    ramp.addColorStop(0, '#c04020');
    ramp.addColorStop(0.5, '#30a0d0');
    ramp.addColorStop(1, '#f0e060');
    context.fillStyle = ramp;
    context.fillRect(0, 0, 1215, 717);
    for (const [x, y, r, colour] of [[300, 200, 150, '#20204080'], [900, 500, 200, '#ffffff60'], [700, 150, 90, '#00000090']] as const) {
      const disc = context.createRadialGradient(x, y, 0, x, y, r);
      disc.addColorStop(0, colour);
      disc.addColorStop(1, '#00000000');
      context.fillStyle = disc;
      context.fillRect(0, 0, 1215, 717);
    }
    const image = new Image();
    image.src = canvas.toDataURL('image/png');
    await image.decode();
    window.testArt = image;
  });
});
afterAll(async () => {
  await browser.close();
});

interface Difference {
  /** Mean absolute difference per colour channel, 0-255. */
  mean: number;
  /** The share of pixels that differ by more than 8 in any channel. */
  offShare: number;
}

/** Draws the art both ways in boxes of `width` x `height` and compares the two. */
async function compare(width: number, height: number, compose = true): Promise<Difference> {
  await page.evaluate(
    ({ width, height, compose }) => {
      document.body.replaceChildren();
      const reference = document.createElement('div');
      reference.className = 'box css-art';
      reference.style.cssText = `left: 0; width: ${width}px; height: ${height}px; background-image: url("${window.testArt.src}")`;
      const composed = document.createElement('div');
      composed.className = 'box';
      composed.style.cssText = `left: ${width}px; width: ${width}px; height: ${height}px`;
      const canvas = document.createElement('canvas');
      composed.append(canvas);
      document.body.append(reference, composed);
      if (compose) window.splash.composeSplash(canvas, window.testArt, width, height);
    },
    { width, height, compose },
  );
  const shot = (await page.screenshot({ clip: { x: 0, y: 0, width: width * 2, height } })).toString('base64');
  return page.evaluate(
    async ({ shot, width, height }) => {
      const image = new Image();
      image.src = `data:image/png;base64,${shot}`;
      await image.decode();
      const canvas = document.createElement('canvas');
      canvas.width = width * 2;
      canvas.height = height;
      const context = canvas.getContext('2d')!;
      context.drawImage(image, 0, 0);
      const left = context.getImageData(0, 0, width, height).data;
      const right = context.getImageData(width, 0, width, height).data;
      let sum = 0;
      let off = 0;
      for (let i = 0; i < left.length; i += 4) {
        let worst = 0;
        for (let c = 0; c < 3; c++) {
          const d = Math.abs(left[i + c]! - right[i + c]!);
          sum += d;
          worst = Math.max(worst, d);
        }
        if (worst > 8) off++;
      }
      return { mean: sum / ((left.length / 4) * 3), offShare: off / (left.length / 4) };
    },
    { shot, width, height },
  );
}

describe('the composed splash art', () => {
  test.each([
    { name: 'wider than the art', width: 560, height: 240 },
    { name: 'taller than the art', width: 300, height: 640 },
    { name: "the window's own size", width: 590, height: 700 },
  ])('looks as the style sheet drew it: $name', async ({ width, height }) => {
    const difference = await compare(width, height);
    expect(difference.mean).toBeLessThan(1);
    expect(difference.offShare).toBeLessThan(0.001);
  });

  test('the comparison sees a missing art', async () => {
    const difference = await compare(560, 240, false);
    expect(difference.mean).toBeGreaterThan(5);
  });
});

describe('the splash in the page', () => {
  /** The canvas's pixel size and its box's size in device pixels. */
  function sizes(page: Page): Promise<{ canvas: number[]; box: number[] }> {
    return page.evaluate(() => {
      const splash = document.getElementById('splash')!;
      const canvas = splash.querySelector('canvas');
      const ratio = window.devicePixelRatio;
      return {
        canvas: [canvas?.width ?? 0, canvas?.height ?? 0],
        box: [Math.round(splash.clientWidth * ratio), Math.round(splash.clientHeight * ratio)],
      };
    });
  }

  test("the champion's art at its box's size, composed again when the window changes size or pixel density", async () => {
    const context = await browser.newContext({ viewport: { width: 1180, height: 760 } });
    try {
      const splashPage = await context.newPage();
      await splashPage.route('**/cdn/img/champion/splash/Lux_0.jpg', (route) =>
        route.fulfill({ contentType: 'image/svg+xml', body: placeholderSvg('splash', 'Lux') }),
      );
      const css = readFileSync(fileURLToPath(new URL('../../style.css', import.meta.url)), 'utf8').replace(/@font-face\s*{[^}]*}/g, '');
      await splashPage.setContent(`<!doctype html><html><head><style>${css}</style></head><body><div id="app"><div id="splash"></div></div></body></html>`);
      // The page's media queries for the pixel density, as the splash watches them.
      await splashPage.evaluate(() => {
        window.densityWatches = [];
        window.matchMedia = (query: string) =>
          ({ media: query, matches: true, addEventListener: (_type: string, listener: (event: Event) => void) => window.densityWatches.push({ query, listener }) }) as unknown as MediaQueryList;
      });
      await splashPage.addScriptTag({ content: await pageScript(new URL('../../src/app/chrome/splash.ts', import.meta.url), 'splash') });
      await splashPage.evaluate(() => window.splash.updateSplash({ id: 'Lux' } as Parameters<typeof window.splash.updateSplash>[0]));
      const matching = (now: { canvas: number[]; box: number[] }): boolean => now.canvas[0]! > 0 && now.canvas.join() === now.box.join();
      const first = await until(() => sizes(splashPage), matching);
      expect(await splashPage.locator('#splash').getAttribute('class')).toBe('on');

      await splashPage.setViewportSize({ width: 900, height: 640 });
      const smaller = await until(() => sizes(splashPage), matching);
      expect(smaller.canvas[0]).toBeLessThan(first.canvas[0]!);
      expect(smaller.canvas[1]).toBeLessThan(first.canvas[1]!);

      // The window moves to a screen of twice the pixel density: the same box, twice the pixels,
      // and the watch moves on to the new density. (Chromium's emulated density does not report
      // the change to the page's media queries, so the test's own query stands in for the screen.)
      const watched = await splashPage.evaluate(() => {
        Object.defineProperty(window, 'devicePixelRatio', { configurable: true, get: () => 2 });
        const pending = window.densityWatches.splice(0);
        for (const watch of pending) watch.listener(new Event('change'));
        return pending.map((watch) => watch.query);
      });
      expect(watched).toEqual(['(resolution: 1dppx)']);
      const denser = await until(() => sizes(splashPage), matching);
      expect(denser.canvas[0]).toBeGreaterThan(smaller.canvas[0]! * 1.9);
      expect(denser.canvas[1]).toBeGreaterThan(smaller.canvas[1]! * 1.9);
      expect(await splashPage.evaluate(() => window.densityWatches.map((watch) => watch.query))).toEqual(['(resolution: 2dppx)']);
    } finally {
      await context.close();
    }
  });
});

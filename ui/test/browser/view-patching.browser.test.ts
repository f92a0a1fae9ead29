// Polls drawn into a live page: a poll that changed one figure changes only that figure's node,
// an unchanged poll changes nothing, and the pin clicks act on what the rows
// and icons show now, however many polls patched them.
import { describe, expect, test } from 'vitest';
import type { ViewState } from '../../src/app/views/view-state';
import type { DrawOptions } from './support/views-harness';
import { textsOf } from './support/page-text';
import { useViewsPage } from './support/views-page';

// Short enough that the Teams page scrolls.
const views = useViewsPage({ height: 620 });

interface Change {
  /** Seconds added to the game clock. */
  readonly clock?: number;
  /** The enemy rows in reverse order. */
  readonly reverseEnemies?: boolean;
}

/** Draws the demo game's live view, changed as asked, on the Teams tab unless told otherwise. */
async function drawDemo(change: Change = {}, options: DrawOptions = {}): Promise<void> {
  await views.page.evaluate(
    ({ change, options }) => {
      const h = window.viewsHarness;
      const view = h.liveView(h.demoSnapshot());
      const changed: ViewState = {
        ...view,
        ctx: view.ctx && { ...view.ctx, gameTime: view.ctx.gameTime + (change.clock ?? 0) },
        enemies: change.reverseEnemies ? [...view.enemies].reverse() : view.enemies,
      };
      h.draw(changed, options);
    },
    { change, options },
  );
}

/** Starts recording every mutation under #view. */
async function watchView(): Promise<void> {
  await views.page.evaluate(() => {
    const records: MutationRecord[] = [];
    const observer = new MutationObserver((list) => records.push(...list));
    observer.observe(document.getElementById('view')!, { subtree: true, childList: true, attributes: true, characterData: true });
    (window as unknown as { viewMutations: () => string[] }).viewMutations = () => {
      records.push(...observer.takeRecords());
      observer.disconnect();
      return records.map((record) => {
        const target = record.target;
        if (record.type === 'characterData') return `text ${target.nodeValue}`;
        const element = target as Element;
        return `${record.type} ${element.tagName}.${element.className}${record.attributeName ? ` ${record.attributeName}` : ''}`;
      });
    };
  });
}

/** The mutations since `watchView`, and stops recording. */
function viewMutations(): Promise<string[]> {
  return views.page.evaluate(() => (window as unknown as { viewMutations: () => string[] }).viewMutations());
}

describe('a poll patches the page', () => {
  test('one second more on the game clock changes the clock text and nothing else; the scroll stays', async () => {
    await drawDemo();
    const clock = async (): Promise<string | undefined> => (await textsOf(views.page, '.tile .v'))[3];
    const before = await clock();
    const scrolled = await views.page.evaluate(() => {
      const view = document.getElementById('view')!;
      view.scrollTop = 150;
      return view.scrollTop;
    });
    expect(scrolled).toBeGreaterThan(0);
    await watchView();
    await drawDemo({ clock: 1 });
    const after = await clock();
    expect(after).not.toBe(before);
    expect(await viewMutations()).toEqual([`text ${after}`]);
    expect(await views.page.evaluate(() => document.getElementById('view')!.scrollTop)).toBe(scrolled);
  });

  test('the same view again changes nothing in it', async () => {
    await drawDemo({ clock: 5 });
    await watchView();
    await drawDemo({ clock: 5 });
    expect(await viewMutations()).toEqual([]);
  });

  test('a tab switch and back draws each page whole, as drawn from scratch', async () => {
    await drawDemo();
    const teams = await views.page.innerHTML('#view');
    await drawDemo({}, { tab: 'build' });
    expect(await textsOf(views.page, '.page-h .ptitle')).toEqual(['Lux full build']);
    await views.page.evaluate(() => window.viewsHarness.draw(undefined));
    expect(await textsOf(views.page, '#view h2')).toEqual(['Waiting for League']);
    await drawDemo();
    expect(await views.page.innerHTML('#view')).toBe(teams);
  });
});

describe('pin clicks after patching', () => {
  test('after sixty polls a row, a pin icon and "Auto" still pin', async () => {
    for (let second = 0; second < 60; second++) await drawDemo({ clock: second });
    await views.page.evaluate(() => {
      window.viewsHarness.pins.length = 0;
    });
    await views.page.click('.team-row.clickable:has-text("Aatrox")');
    await views.page.click('.pin-row .pin[title="Zed"]');
    await drawDemo({ clock: 61 }, { pinnedThreatId: 'Zed' });
    await views.page.click('.pin-row .pin-auto');
    expect(await views.page.evaluate(() => window.viewsHarness.pins)).toEqual(['Aatrox', 'Zed', 'Zed']);
  });

  test('a row patched to show another champion pins that champion', async () => {
    await drawDemo();
    const firstEnemy = async (): Promise<string | undefined> => (await textsOf(views.page, '.team-row.clickable .row-name'))[0];
    const before = await firstEnemy();
    await drawDemo({ reverseEnemies: true });
    const now = await firstEnemy();
    expect(now).not.toBe(before);
    await views.page.evaluate(() => {
      window.viewsHarness.pins.length = 0;
    });
    await views.page.click('.team-row.clickable >> nth=0');
    const pinned = await views.page.evaluate(() => window.viewsHarness.pins);
    expect(pinned).toHaveLength(1);
    expect(now?.startsWith(pinned[0]!)).toBe(true);
  });
});

import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import type { LiveSnapshot } from '../../src/data/game-interfaces';
import { practiceToolSnapshot } from '../fixtures/game-captures';
import { keys, recordedKeys, setScript, type GameScript } from './support/fake-shell';
import { launchChromium, shownView, until, withFrame, type FrameOptions } from './support/frame-page';

let browser: Browser;
beforeAll(async () => {
  browser = await launchChromium();
});
afterAll(async () => {
  await browser.close();
});

const rabadon = 3089;
const zhonya = 3157;
const hostile = 9901;

// Twenty description lines after markup that must never run: stat lines (a digit, or "+" and a
// digit) and plain lines take turns.
const hostileLines = Array.from({ length: 20 }, (_, i) => (i % 2 === 0 ? `+${i} Ability Power` : `Line ${i} of text`));
const hostileDescription =
  '<mainText><script>window.__ran = "script"</script><img src=x onerror="window.__ran = \'img\'">' +
  hostileLines.join('<br>') +
  '</mainText>';

function addHostileItem(items: Record<string, unknown>): void {
  items[String(hostile)] = {
    ...(items[String(rabadon)] as object),
    name: 'Test <b>Relic</b>',
    plaintext: '<img src=x onerror="window.__ran = \'plain\'">',
    description: hostileDescription,
  };
}

/** A page whose catalogue carries the hostile item, once the first poll has drawn it. */
function withTipPage(options: FrameOptions, body: (page: Page) => Promise<void>): Promise<void> {
  const script = { [keys.meta]: { error: 'no-meta' } };
  return withFrame(browser, { script, editItems: addHostileItem, ...options }, async (page) => {
    await until(() => shownView(page), (shown) => shown.phase !== undefined);
    await body(page);
  });
}

/** Puts a 10 x 10 element naming `itemId` (or nothing) around (x, y), above the view. */
async function placeItemAt(page: Page, itemId: number | undefined, x: number, y: number): Promise<void> {
  await page.evaluate(
    ([id, left, top]) => {
      const spot = document.createElement('span');
      if (id !== null) spot.dataset['item'] = String(id);
      spot.style.cssText = `position:fixed;left:${left - 5}px;top:${top - 5}px;width:10px;height:10px;z-index:50`;
      document.body.append(spot);
    },
    [itemId ?? null, x, y] as const,
  );
}

async function tip(page: Page): Promise<{ hidden: boolean; left: number; top: number; width: number; height: number; name: string }> {
  return page.evaluate(() => {
    const element = document.getElementById('tip') as HTMLElement;
    const box = element.getBoundingClientRect();
    return {
      hidden: element.hidden,
      left: box.left,
      top: box.top,
      // The sizes the placement reads.
      width: element.offsetWidth,
      height: element.offsetHeight,
      name: element.querySelector('.tip-name')?.textContent ?? '',
    };
  });
}

describe('the item tooltip', () => {
  test.each([
    { name: 'beside the pointer', x: 200, y: 200, left: () => 218, top: () => 218 },
    { name: 'left of the pointer 100 px from the right edge', x: 1080, y: 200, left: (w: number) => 1080 - w - 18, top: () => 218 },
    { name: 'pulled up at the bottom edge', x: 200, y: 740, left: () => 218, top: (_w: number, h: number) => 760 - h - 8 },
  ])('placement: $name', async ({ x, y, left, top }) => {
    await withTipPage({}, async (page) => {
      await placeItemAt(page, rabadon, x, y);
      await page.mouse.move(x, y);
      const shown = await tip(page);
      expect(shown).toMatchObject({ hidden: false, name: "Rabadon's Deathcap", width: 320 });
      expect({ left: shown.left, top: shown.top }).toEqual({ left: left(shown.width), top: top(shown.width, shown.height) });
    });
  });

  test('header, plain text, stat lines and recipe of a real item; no "D+ pick" without statistics', async () => {
    await withTipPage({}, async (page) => {
      await placeItemAt(page, zhonya, 200, 200);
      await page.mouse.move(200, 200);
      const content = await page.evaluate(() => ({
        sub: document.querySelector('#tip .tip-sub')?.textContent,
        plain: document.querySelector('#tip .tip-plain')?.textContent,
        lines: [...document.querySelectorAll('#tip .tip-body > div')].map((line) => [line.className, line.textContent]),
        recipe: [...document.querySelectorAll('#tip .tip-recipe .comp.small')].map((icon) => (icon as HTMLElement).title),
        namedParts: document.querySelectorAll('#tip [data-item]').length,
      }));
      expect(content).toEqual({
        sub: (3250).toLocaleString('en-US'),
        plain: 'Activate to become invincible but unable to take actions',
        lines: [
          ['tip-stat', '120 Ability Power'],
          ['tip-stat', '50 Armor'],
          ['tip-line', 'Time Stop'],
          ['tip-line', 'Enter Stasis for 2.5 seconds.'],
        ],
        recipe: ['Needlessly Large Rod (1250g)', 'Seeker\'s Armguard (1600g)'],
        namedParts: 0,
    });
    });
  });

  test('the demo statistics add the pick and win rates of the player\'s champion', async () => {
    await withTipPage({ demo: true }, async (page) => {
      await placeItemAt(page, zhonya, 200, 200);
      await page.mouse.move(200, 200);
      expect(await page.locator('#tip .dplus').textContent()).toMatch(/^ \d+% D\+ pick - \d+% win$/);
    });
  });

  test('markup in the item text shows as text, runs nothing, and the body stops at 12 lines', async () => {
    await withTipPage({}, async (page) => {
      await placeItemAt(page, hostile, 200, 200);
      await page.mouse.move(200, 200);
      const content = await page.evaluate(() => ({
        ran: (window as { __ran?: string }).__ran,
        name: document.querySelector('#tip .tip-name')?.textContent,
        plain: document.querySelector('#tip .tip-plain')?.textContent,
        images: document.querySelectorAll('#tip img').length,
        scripts: document.querySelectorAll('#tip script').length,
        lines: [...document.querySelectorAll('#tip .tip-body > div')].map((line) => [line.className, line.textContent]),
      }));
      expect(content).toMatchObject({
        ran: undefined,
        name: 'Test <b>Relic</b>',
        plain: '<img src=x onerror="window.__ran = \'plain\'">',
        scripts: 0,
    });
    // The icon of the item and of its two components, and the gold coin: nothing else.
    expect(content.images).toBe(4);
    expect(content.lines).toEqual([
      ['tip-line', 'window.__ran = "script"+0 Ability Power'],
      ...hostileLines.slice(1, 12).map((line) => [line.startsWith('+') ? 'tip-stat' : 'tip-line', line]),
    ]);
    });
  });

  test('an unknown item hides the tooltip; so does an element naming none, and leaving the page', async () => {
    await withTipPage({}, async (page) => {
      await placeItemAt(page, rabadon, 100, 100);
      await placeItemAt(page, 999999, 200, 100);
      await placeItemAt(page, undefined, 300, 100);
      const visibleAfter = async (x: number, y: number): Promise<boolean> => {
        await page.mouse.move(x, y);
        return !(await tip(page)).hidden;
      };
      expect(await visibleAfter(100, 100)).toBe(true);
      expect(await visibleAfter(200, 100)).toBe(false);
      expect(await visibleAfter(100, 100)).toBe(true);
      expect(await visibleAfter(300, 100)).toBe(false);
      expect(await visibleAfter(100, 100)).toBe(true);
      await page.mouse.move(-10, -10);
      await page.evaluate(() => document.documentElement.dispatchEvent(new PointerEvent('pointerleave')));
      expect((await tip(page)).hidden).toBe(true);
    });
  });

  test('a redraw keeps the tooltip over the element that still names its item, and hides it over one that names none', async () => {
    await withTipPage({ demo: true }, async (page) => {
      await placeItemAt(page, rabadon, 100, 100);
      await placeItemAt(page, undefined, 300, 100);
      await page.mouse.move(100, 100);
      const before = await tip(page);
      expect(before).toMatchObject({ hidden: false, name: "Rabadon's Deathcap" });
      await page.clock.runFor(60000);
      expect(await tip(page)).toEqual(before);
      await page.mouse.move(300, 100);
      expect((await tip(page)).hidden).toBe(true);
      await page.clock.runFor(60000);
      expect((await tip(page)).hidden).toBe(true);
      await page.mouse.move(100, 100);
      expect(await tip(page)).toMatchObject({ hidden: false, name: "Rabadon's Deathcap" });
    });
  });
});

describe('the item tooltip in a live game', () => {
  const blastingWand = 1026;
  const enemyName = 'Karthus';

  /** The practice-tool game `seconds` later, the local player with `kills` more, the enemy without the wand when asked. */
  function liveGame(seconds: number, kills: number, enemyHasWand = true): LiveSnapshot {
    const snapshot = practiceToolSnapshot();
    return {
      ...snapshot,
      gameData: { ...snapshot.gameData, gameTime: (snapshot.gameData?.gameTime ?? 0) + seconds },
      allPlayers: (snapshot.allPlayers ?? []).map((player) => {
        if (player.championName === enemyName) {
          return enemyHasWand ? player : { ...player, items: player.items?.filter((item) => item.itemID !== blastingWand) };
        }
        return { ...player, scores: { ...player.scores, kills: (player.scores?.kills ?? 0) + kills } };
      }),
    };
  }

  function liveScript(snapshot: LiveSnapshot): GameScript {
    return { [keys.meta]: { error: 'no-meta' }, [keys.live]: { value: snapshot } };
  }

  /** Runs the clock to the next poll and waits until the page has drawn `kills` as the local player's. */
  async function nextPoll(page: Page, snapshot: LiveSnapshot): Promise<void> {
    await setScript(page, liveScript(snapshot));
    const calls = (await recordedKeys(page)).length;
    await page.clock.runFor(1000);
    await until(() => recordedKeys(page), (keysNow) => keysNow.length > calls);
    // The poll's own microtasks end before the next task: one round trip lets the draw finish.
    await page.evaluate(() => undefined);
  }

  /** Opens the live game and rests the pointer on the enemy's wand chip. */
  function withPointerOnChip(body: (page: Page) => Promise<void>): Promise<void> {
    return withFrame(browser, { script: liveScript(liveGame(0, 0)) }, async (page) => {
      await until(() => shownView(page), (shown) => shown.phase === 'live');
      const chip = page.locator(`.row-items [data-item="${blastingWand}"]`);
      const box = await chip.boundingBox();
      if (!box) throw new Error('no wand chip');
      await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
      expect(await tip(page)).toMatchObject({ hidden: false, name: 'Blasting Wand' });
      await body(page);
    });
  }

  test('stays visible with its item, in its place, through five polls whose answers change; moving off hides it', async () => {
    await withPointerOnChip(async (page) => {
      const first = await tip(page);
      const drawn: string[] = [];
      for (let poll = 1; poll <= 5; poll++) {
        await nextPoll(page, liveGame(poll, poll));
        drawn.push(await page.locator('#view').innerText());
        expect(await tip(page)).toEqual(first);
      }
      // The answers did change the page under the tooltip.
      expect(new Set(drawn).size).toBe(5);
      await page.mouse.move(5, 5);
      expect((await tip(page)).hidden).toBe(true);
    });
  });

  test('stays through a poll that keeps the chip, and goes with the draw that takes the chip away', async () => {
    await withPointerOnChip(async (page) => {
      await nextPoll(page, liveGame(1, 1));
      expect(await tip(page)).toMatchObject({ hidden: false, name: 'Blasting Wand' });
      await nextPoll(page, liveGame(2, 1, false));
      expect(await page.locator(`.row-items [data-item="${blastingWand}"]`).count()).toBe(0);
      expect((await tip(page)).hidden).toBe(true);
    });
  });
});

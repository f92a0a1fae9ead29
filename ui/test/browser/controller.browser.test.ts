import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, inject, test } from 'vitest';
import { offlineLine } from '../../src/app/views/idle-view';
import { pollFrameMeasure, pollScriptMeasure } from '../../src/app/loop/timing';
import { customSession, draftSession, practiceToolSnapshot } from '../fixtures/game-captures';
import { keys, recordedKeys, setScript, type GameScript } from './support/fake-shell';
import { launchChromium, markView, shownView, until, untilCalls, viewStillMarked, withFrame } from './support/frame-page';

let browser: Browser;
beforeAll(async () => {
  browser = await launchChromium();
});
afterAll(async () => {
  await browser.close();
});

const failing = { error: 'lockfile-not-found' };
const champSelect: GameScript = {
  [keys.meta]: { error: 'no-meta' },
  [keys.live]: { error: 'live 404 Not Found' },
  [keys.phase]: { value: 'ChampSelect' },
  [keys.session]: { value: draftSession() },
};

/** Runs the fake clock to one millisecond short of `delay`, then to it: the next poll starts exactly then. */
async function expectNextPollAfter(page: Page, delay: number, polled: () => Promise<boolean>): Promise<void> {
  await page.clock.runFor(delay - 1);
  expect(await polled()).toBe(false);
  await page.clock.runFor(1);
  await until(polled, Boolean);
}

function callsGrewFrom(page: Page, count: number): () => Promise<boolean> {
  return async () => (await recordedKeys(page)).length > count;
}

describe('the poll chain in the page', () => {
  test.each([
    {
      name: 'a live game: live call only, live view, next after 1000 ms',
      script: { [keys.meta]: failing, [keys.live]: { value: practiceToolSnapshot() } },
      calls: [keys.meta, keys.live],
      view: { phase: 'live', idleText: undefined },
      delay: 1000,
    },
    {
      name: 'champion select: live, phase, session; pregame view; 2000 ms',
      script: champSelect,
      calls: [keys.meta, keys.live, keys.phase, keys.session],
      view: { phase: 'pregame', idleText: undefined },
      delay: 2000,
    },
    {
      name: 'game starting without a kept session: idle "Game starting"; 1500 ms',
      script: { [keys.live]: failing, [keys.phase]: { value: 'GameStart' } },
      calls: [keys.meta, keys.live, keys.phase],
      view: { phase: 'idle', idleText: 'Game starting' },
      delay: 1500,
    },
    {
      name: 'ready check: idle "Match found"; 2500 ms',
      script: { [keys.phase]: { value: 'ReadyCheck' } },
      calls: [keys.meta, keys.live, keys.phase],
      view: { phase: 'idle', idleText: 'Match found' },
      delay: 2500,
    },
    {
      name: '"ChampSelect" without a session: idle "Waiting for League"; 2500 ms',
      script: { ...champSelect, [keys.session]: failing },
      calls: [keys.meta, keys.live, keys.phase, keys.session],
      view: { phase: 'idle', idleText: 'Waiting for League' },
      delay: 2500,
    },
    {
      name: 'every command failing: idle "Waiting for League"; 2500 ms',
      script: {},
      calls: [keys.meta, keys.live, keys.phase],
      view: { phase: 'idle', idleText: 'Waiting for League' },
      delay: 2500,
    },
  ])('$name', async ({ script, calls, view, delay }) => {
    await withFrame(browser, { script }, async (page) => {
      expect(await untilCalls(page, calls)).toEqual(calls);
      expect(await until(() => shownView(page), (shown) => shown.phase === view.phase)).toEqual(view);
      await expectNextPollAfter(page, delay, callsGrewFrom(page, calls.length));
      expect((await recordedKeys(page))[calls.length]).toBe(keys.live);
    });
  });

  test('the loading screen keeps the champion-select view, polled every 1500 ms', async () => {
    await withFrame(browser, { script: champSelect }, async (page) => {
      await until(() => shownView(page), (shown) => shown.phase === 'pregame');
      await setScript(page, { ...champSelect, [keys.phase]: { value: 'InProgress' }, [keys.session]: failing });
      await page.clock.runFor(2000);
      const calls = [keys.meta, keys.live, keys.phase, keys.session, keys.live, keys.phase];
      expect(await untilCalls(page, calls)).toEqual(calls);
      expect(await shownView(page)).toEqual({ phase: 'pregame', idleText: undefined });
      await expectNextPollAfter(page, 1500, callsGrewFrom(page, calls.length));
    });
  });

  test('a failure inside the poll leaves the view as drawn and retries after 2500 ms', async () => {
    await withFrame(browser, { script: champSelect }, async (page) => {
      await until(() => shownView(page), (shown) => shown.phase === 'pregame');
      await markView(page);
      // A live answer with players whose analysis cannot run.
      await setScript(page, { ...champSelect, [keys.live]: { value: { allPlayers: [null] } } });
      await page.clock.runFor(2000);
      await untilCalls(page, [keys.meta, keys.live, keys.phase, keys.session, keys.live]);
      expect(await viewStillMarked(page)).toBe(true);
      expect(await shownView(page)).toEqual({ phase: 'pregame', idleText: undefined });
      await expectNextPollAfter(page, 2500, callsGrewFrom(page, 5));
      // That answer still dropped the kept session: the loading screen now has none to show.
      await setScript(page, { [keys.phase]: { value: 'InProgress' } });
      await page.clock.runFor(2500);
      expect(await until(() => shownView(page), (shown) => shown.phase === 'idle')).toEqual({
        phase: 'idle',
        idleText: 'Game starting',
    });
    });
  });

  test('demo mode never calls a command and redraws the sample game every 60000 ms', async () => {
    await withFrame(browser, { script: champSelect, demo: true }, async (page) => {
      await until(() => shownView(page), (shown) => shown.phase === 'live');
      await markView(page);
      await expectNextPollAfter(page, 60000, async () => !(await viewStillMarked(page)));
      expect(await recordedKeys(page)).toEqual([]);
      expect(await page.locator('#splash').getAttribute('data-champ')).toBe('Lux');
    });
  });

  test('demo mode without the shell still shows the sample game', async () => {
    await withFrame(browser, { demo: true }, async (page) => {
      expect(await until(() => shownView(page), (shown) => shown.phase === 'live')).toEqual({ phase: 'live', idleText: undefined });
    });
  });

  test('in an ordinary browser every poll ends idle, "Waiting for League", every 2500 ms', async () => {
    await withFrame(browser, {}, async (page) => {
      await until(() => shownView(page), (shown) => shown.idleText === 'Waiting for League');
      await markView(page);
      await expectNextPollAfter(page, 2500, async () => !(await viewStillMarked(page)));
    });
  });

  test('without the static-data service and nothing kept: "Offline" with its line, no command, then a later try goes on', async () => {
    await withFrame(browser, { script: champSelect, offline: true }, async (page) => {
      expect(await until(() => shownView(page), (shown) => shown.phase === 'idle')).toEqual({
        phase: 'idle',
        idleText: 'Waiting for League',
      });
      expect(await page.textContent('#view .idle-problem')).toBe(offlineLine);
      expect(await recordedKeys(page)).toEqual([]);
      // The service comes back: the next try, 2 s after the first, loads the catalogue and the polls begin.
      await page.unrouteAll();
      await page.clock.runFor(2000);
      expect(await until(() => shownView(page), (shown) => shown.phase === 'pregame')).toEqual({ phase: 'pregame', idleText: undefined });
      expect(await page.isHidden('#tb-note')).toBe(true);
    });
  });

  test('without the static-data service, a catalogue kept by an earlier start is used at once and said so', async () => {
    await withFrame(browser, { script: champSelect }, async (page) => {
      await until(() => shownView(page), (shown) => shown.phase === 'pregame');
      expect(await page.isHidden('#tb-note')).toBe(true);
      await page.route(`${inject('mirrorUrl')}/**`, (route) => route.abort());
      await page.reload();
      expect(await until(() => shownView(page), (shown) => shown.phase === 'pregame')).toEqual({ phase: 'pregame', idleText: undefined });
      expect(await page.textContent('#tb-note')).toMatch(/^Offline: game data \d+(\.\d+)+ from an earlier start$/);
      expect(await page.isVisible('#tb-note')).toBe(true);
    });
  });

  test('a tab click redraws at once and starts no poll; the active class follows the click', async () => {
    await withFrame(browser, { script: { ...champSelect, [keys.session]: { value: customSession() } } }, async (page) => {
      await until(() => shownView(page), (shown) => shown.phase === 'pregame');
      const before = (await recordedKeys(page)).length;
      await markView(page);
      await page.click('#tabs .tab[data-tab="build"]');
      expect(await viewStillMarked(page)).toBe(false);
      expect(await page.locator('#tabs .tab.active').allTextContents()).toEqual(['Build']);
      expect((await recordedKeys(page)).length).toBe(before);
      await page.click('#tabs .tab[data-tab="teams"]');
      expect(await page.locator('#tabs .tab.active').allTextContents()).toEqual(['Teams']);
    });
  });
});

interface FrameWatch {
  framesAsked: number;
  measures: Array<{ name: string; start: number; end: number }>;
  tipWrites: number;
}

/**
 * From now on counts the animation frames the page asks for, keeps the measures it records (the
 * fake clock's timeline keeps none) and records every write to the tooltip.
 */
async function watchFrames(page: Page): Promise<void> {
  await page.evaluate(() => {
    const watch = window as unknown as FrameWatch;
    // The fake clock's own, which runs the frames.
    const request = window.requestAnimationFrame.bind(window);
    watch.framesAsked = 0;
    window.requestAnimationFrame = (callback) => {
      watch.framesAsked += 1;
      return request(callback);
    };
    watch.measures = [];
    performance.measure = (name: string, options?: string | PerformanceMeasureOptions) => {
      if (typeof options === 'object') watch.measures.push({ name, start: Number(options.start), end: Number(options.end) });
      return undefined as unknown as PerformanceMeasure;
    };
    watch.tipWrites = 0;
    new MutationObserver((records) => {
      watch.tipWrites += records.length;
    }).observe(document.getElementById('tip')!, { subtree: true, childList: true, attributes: true, characterData: true });
  });
}

async function watched(page: Page): Promise<{ framesAsked: number; tipWrites: number }> {
  return page.evaluate(() => {
    const watch = window as unknown as FrameWatch;
    return { framesAsked: watch.framesAsked, tipWrites: watch.tipWrites };
  });
}

/** The measures recorded since `watchFrames`, by name: start and end of each. */
async function measuresSinceWatch(page: Page): Promise<Array<{ name: string; start: number; end: number }>> {
  return page.evaluate(() => (window as unknown as FrameWatch).measures);
}

describe('a poll asks for an animation frame only when it changed the document', () => {
  const live = practiceToolSnapshot();
  const gameTime = live.gameData?.gameTime ?? 0;
  const later = { ...live, gameData: { ...live.gameData, gameTime: gameTime + 1 } };

  test.each([
    { name: 'the same answer again changes nothing: no frame, the poll recorded with a frame of no length', next: live, framesAsked: 0 },
    { name: 'the game clock a second on changes the clock: one frame, then the poll recorded', next: later, framesAsked: 1 },
  ])('$name; the hidden tooltip is never written', async ({ next, framesAsked }) => {
    const script = { [keys.meta]: failing, [keys.live]: { value: live } };
    await withFrame(browser, { script }, async (page) => {
      await until(() => shownView(page), (shown) => shown.phase === 'live');
      // The first view's frame and its figures go by before the watch starts.
      await page.clock.runFor(100);
      await watchFrames(page);
      await setScript(page, { ...script, [keys.live]: { value: next } });
      await page.clock.runFor(850);
      const [poll, frame] = await until(
        async () => {
          await page.clock.runFor(20);
          return measuresSinceWatch(page);
        },
        (measures) => measures.length >= 2,
      );
      expect(await watched(page)).toEqual({ framesAsked, tipWrites: 0 });
      expect([poll?.name, frame?.name]).toEqual([pollScriptMeasure, pollFrameMeasure]);
      expect(poll?.start).toBeLessThanOrEqual(poll?.end ?? -Infinity);
      expect(frame?.start).toBeGreaterThanOrEqual(poll?.end ?? Infinity);
      if (framesAsked === 0) expect(frame).toEqual({ name: pollFrameMeasure, start: poll?.end, end: poll?.end });
    });
  });
});

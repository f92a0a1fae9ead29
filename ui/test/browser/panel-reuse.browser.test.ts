// A draw keeps each panel whose inputs did not change: the very element, untouched. Every input a
// panel reads must redraw it when it changes, or the player would see a stale panel; and whatever
// was kept or redrawn, the page must be exactly the page drawn from scratch.
import { describe, expect, test } from 'vitest';
import type { ViewState } from '../../src/app/views/view-state';
import type { DrawOptions, ViewsHarness } from './support/views-harness';
import { draftSession } from '../fixtures/game-captures';
import { luxStatsFile } from '../fixtures/meta-files';
import { harnessNow, useViewsPage } from './support/views-page';

const views = useViewsPage();

type Tab = 'teams' | 'build';
type Edit = (view: ViewState, h: ViewsHarness) => ViewState;

/** Where each panel of a page stands. */
const panelsOf: Readonly<Record<Tab, Readonly<Record<string, string>>>> = {
  teams: {
    header: '#view > .page-h',
    tiles: '#view > .tiles',
    next: '#view > .cols > div:nth-child(1) > :nth-child(1)',
    threat: '#view > .cols > div:nth-child(1) > :nth-child(2)',
    firstRec: '#view > .cols > div:nth-child(1) > .card.rec',
    enemies: '#view > .cols > div:nth-child(2) > :nth-child(1)',
    allies: '#view > .cols > div:nth-child(2) > :nth-child(2)',
  },
  build: {
    header: '#view > .page-h',
    firstSlot: '#view > .slots > :nth-child(1)',
    secondSlot: '#view > .slots > :nth-child(2)',
    changes: '#view > .cols > :nth-child(1)',
    profile: '#view > .cols > :nth-child(2)',
  },
};

/** Draws the demo game's live view, edited, on `tab`. */
async function drawDemo(tab: Tab, edit?: Edit, options: DrawOptions = {}): Promise<void> {
  await views.page.evaluate(
    ({ tab, edit, options }) => {
      const h = window.viewsHarness;
      const view = h.liveView(h.demoSnapshot());
      const change = edit === undefined ? undefined : (new Function(`return (${edit})`)() as Edit);
      h.draw(change ? change(view, h) : view, { ...options, tab });
    },
    { tab, edit: edit?.toString(), options },
  );
}

/** Remembers each panel's element and starts recording the mutations inside each. */
async function watchPanels(panels: Readonly<Record<string, string>>): Promise<void> {
  await views.page.evaluate((panels) => {
    const watched = Object.entries(panels).map(([name, selector]) => {
      const element = document.querySelector(selector);
      if (!element) throw new Error(`no panel ${name} at ${selector}`);
      const records: MutationRecord[] = [];
      const observer = new MutationObserver((list) => records.push(...list));
      observer.observe(element, { subtree: true, childList: true, attributes: true, characterData: true });
      return { name, selector, element, records, observer };
    });
    (window as unknown as { redrawnPanels: () => string[] }).redrawnPanels = () =>
      watched
        .filter(({ selector, element, records, observer }) => {
          records.push(...observer.takeRecords());
          observer.disconnect();
          return document.querySelector(selector) !== element || records.length > 0;
        })
        .map(({ name }) => name);
  }, panels);
}

/** The panels replaced or written into since `watchPanels`. */
function redrawnPanels(): Promise<string[]> {
  return views.page.evaluate(() => (window as unknown as { redrawnPanels: () => string[] }).redrawnPanels());
}

/** The page as drawn from scratch: the idle page in between makes the draw build every panel. */
async function drawnFromScratch(draw: () => Promise<void>): Promise<string> {
  await views.page.evaluate(() => window.viewsHarness.draw(undefined));
  await draw();
  return views.page.innerHTML('#view');
}

interface Case {
  readonly name: string;
  readonly tab: Tab;
  readonly edit?: Edit;
  readonly options?: DrawOptions;
  /** Moves the page's clock forward by this many milliseconds before the second draw. */
  readonly clockMs?: number;
  /** Loads statistics again before the second draw: another file, without the player's champion. */
  readonly reloadStats?: boolean;
  /** Panels that must be redrawn; among the page's panels, all others must stay untouched. */
  readonly redrawn: readonly string[];
  /** Panels that may be redrawn or kept (they read what changed, but may show the same). */
  readonly either?: readonly string[];
}

const cases: readonly Case[] = [
  { name: 'the same view again (new records, equal values)', tab: 'teams', redrawn: [] },
  { name: 'the same view again on the Build tab', tab: 'build', redrawn: [] },
  {
    name: 'one second on the game clock: the tiles only',
    tab: 'teams',
    edit: (v) => ({ ...v, ctx: v.ctx && { ...v.ctx, gameTime: v.ctx.gameTime + 1 } }),
    redrawn: ['tiles'],
  },
  {
    name: 'gold earned: the tiles and the next item',
    tab: 'teams',
    edit: (v) => ({ ...v, ctx: v.ctx && { ...v.ctx, myGold: v.ctx.myGold + 1000 } }),
    redrawn: ['tiles', 'next'],
    either: ['firstRec'],
  },
  {
    name: 'a kill by the first enemy: the enemy panel',
    tab: 'teams',
    edit: (v) => ({
      ...v,
      enemies: v.enemies.map((row, i) => (i === 0 && row.scores ? { ...row, scores: { ...row.scores, kills: row.scores.kills + 1 } } : row)),
    }),
    redrawn: ['enemies'],
  },
  {
    name: 'an item bought by the player: the player\'s team panel',
    tab: 'teams',
    edit: (v, h) => ({
      ...v,
      allies: v.allies.map((row) => (row.isMe ? { ...row, items: [...row.items, { itemID: h.findItem(h.S, 'Zhonya\'s Hourglass')!.id }] } : row)),
    }),
    redrawn: ['allies'],
  },
  { name: 'a threat pinned: the threat panel', tab: 'teams', options: { pinnedThreatId: 'Zed' }, redrawn: ['threat'] },
  {
    name: 'statistics loaded again: what shows statistics',
    tab: 'teams',
    reloadStats: true,
    redrawn: ['next', 'threat', 'firstRec'],
  },
  {
    name: 'statistics loaded again on the Build tab: the header and the slot cards',
    tab: 'build',
    reloadStats: true,
    redrawn: ['header', 'firstSlot', 'secondSlot'],
  },
  { name: 'an hour on the clock, the statistics still 2 days old: nothing', tab: 'build', clockMs: 3600_000, redrawn: [] },
  { name: 'a day on the clock, the statistics now 3 days old: the header', tab: 'build', clockMs: 86_400_000, redrawn: ['header'] },
  {
    name: 'the second slot bought or sold: its card and the header\'s count',
    tab: 'build',
    edit: (v) => ({ ...v, plan: v.plan && { ...v.plan, slots: v.plan.slots.map((s, i) => (i === 1 ? { ...s, status: s.status === 'owned' ? 'planned' : 'owned' } : s)) } }),
    redrawn: ['header', 'secondSlot'],
  },
  {
    name: 'a plan change: the changes panel',
    tab: 'build',
    options: { changeHistory: [{ text: 'Zhonya\'s Hourglass in for armor' }] },
    redrawn: ['changes'],
  },
];

describe('a draw keeps the panels whose inputs did not change', () => {
  test.each(cases)('$name', async ({ tab, edit, options, clockMs, reloadStats, redrawn, either = [] }) => {
    await views.page.clock.setFixedTime(harnessNow);
    await views.page.evaluate(({ file, now }) => window.viewsHarness.useMeta(file, now), { file: luxStatsFile(), now: harnessNow });
    await drawDemo(tab);
    await watchPanels(panelsOf[tab]);
    if (clockMs !== undefined) await views.page.clock.setFixedTime(harnessNow + clockMs);
    if (reloadStats) {
      const file = { ...luxStatsFile({ games: 6000 }), champions: {} };
      await views.page.evaluate(({ file, now }) => window.viewsHarness.useMeta(file, now), { file, now: harnessNow });
    }
    await drawDemo(tab, edit, options);
    const changed = (await redrawnPanels()).filter((name) => !either.includes(name));
    expect(changed).toEqual(redrawn);
    const patched = await views.page.innerHTML('#view');
    expect(patched).toBe(await drawnFromScratch(() => drawDemo(tab, edit, options)));
  });
});

describe('panels that come, go and move', () => {
  // Champion select to the game and back: the tiles come and go, so kept panels change places.
  test.each([
    { name: 'champion select, then the game', first: 'pregame', second: 'live' },
    { name: 'the game, then champion select', first: 'live', second: 'pregame' },
  ] as const)('$name: the page is the page drawn from scratch', async ({ first, second }) => {
    const session = draftSession();
    const draw = (phase: 'pregame' | 'live'): Promise<void> =>
      views.page.evaluate(
        ({ phase, session }) => {
          const h = window.viewsHarness;
          h.draw(phase === 'live' ? h.liveView(h.demoSnapshot()) : h.pregameView(session));
        },
        { phase, session },
      );
    await views.page.clock.setFixedTime(harnessNow);
    await draw(first);
    await draw(second);
    const patched = await views.page.innerHTML('#view');
    expect(patched).toBe(await drawnFromScratch(() => draw(second)));
    // And back again, over the panels this draw kept.
    await draw(first);
    const back = await views.page.innerHTML('#view');
    expect(back).toBe(await drawnFromScratch(() => draw(first)));
  });
});

// What a player sees when the real controller polls a scripted game: champion select before and
// after the pick, live snapshots of every shape the live client gives, the pin by clicking, the
// tabs, statistics from the statistics file, and the demo game end to end.
import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import type { ChampSelectSession, LivePlayer, LiveSnapshot } from '../../src/data/game-interfaces';
import { demoSnapshot } from '../../src/engine/demo';
import { customSession, draftSession, practiceToolSnapshot } from '../fixtures/game-captures';
import { luxStatsFile } from '../fixtures/meta-files';
import { realStaticData } from '../fixtures/static-data';
import { keys, type GameScript } from './support/fake-shell';
import { launchChromium, openFrame, shownView, until } from './support/frame-page';
import { classesOf, countOf, textsOf } from './support/page-text';

let browser: Browser;
beforeAll(async () => {
  browser = await launchChromium();
});
afterAll(async () => {
  await browser.close();
});

const failing = { error: 'lockfile-not-found' };

function champSelect(session: ChampSelectSession): GameScript {
  return {
    [keys.meta]: { error: 'no-meta' },
    [keys.live]: { error: 'live 404 Not Found' },
    [keys.phase]: { value: 'ChampSelect' },
    [keys.session]: { value: session },
  };
}

function liveGame(snapshot: LiveSnapshot, meta: unknown = undefined): GameScript {
  return { [keys.meta]: meta === undefined ? failing : { value: meta }, [keys.live]: { value: snapshot } };
}

/** The demo game as a real live client would serve it, with `edit` applied to every player. */
function demoGame(edit: (player: LivePlayer) => LivePlayer = (player) => player, activePlayer?: unknown): LiveSnapshot {
  const snap = demoSnapshot(realStaticData());
  const players = { ...snap, allPlayers: (snap.allPlayers ?? []).map(edit) };
  return activePlayer === undefined ? players : ({ ...players, activePlayer } as LiveSnapshot);
}

interface Opened {
  readonly page: Page;
  readonly errors: string[];
}

/** Opens the page on the scripted game and waits for the phase; collects uncaught page errors. */
async function open(script: GameScript, phase: string, options: { demo?: boolean } = {}): Promise<Opened> {
  const page = await openFrame(browser, { script, locale: 'en-US', ...options });
  const errors: string[] = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await until(() => shownView(page), (shown) => shown.phase === phase);
  return { page, errors };
}

async function withPage(opened: Promise<Opened>, body: (page: Page) => Promise<void>): Promise<void> {
  const { page, errors } = await opened;
  try {
    await body(page);
    expect(errors).toEqual([]);
  } finally {
    await page.context().close();
  }
}

const panelTitles = (page: Page) => textsOf(page, '.panel-h .t');
const rowNames = (page: Page, panel: 'first' | 'last') =>
  page.$$eval(`.cols > :last-child > .panel:${panel}-child .team-row`, (rows) =>
    rows.map((row) => row.querySelector('.row-name')?.firstChild?.textContent ?? ''),
  );

describe('champion select', () => {
  test('before my pick: the enemy comp, no build, no recommendations', async () => {
    const session = draftSession();
    const mine = { ...session, myTeam: (session.myTeam ?? []).map((m) => (m.cellId === 0 ? { ...m, championId: 0 } : m)) };
    await withPage(open(champSelect(mine), 'pregame'), async (page) => {
      expect(await textsOf(page, '.page-h')).toEqual(['Enemy comp']);
      expect(await textsOf(page, '.page-h .acc')).toEqual([' comp']);
      expect(await panelTitles(page)).toEqual(['Build toward first', 'Biggest threat', 'Enemy team', 'Your team']);
      expect(await textsOf(page, '.cols > :first-child > .panel:first-child .why')).toEqual(['Lock your champion to get a build.']);
      expect(await countOf(page, '.section-h')).toBe(0);
      expect(await countOf(page, '.card.rec')).toBe(0);
      expect(await rowNames(page, 'last')).toEqual(['Picking...', 'Lux', 'Picking...', 'Garen', 'Thresh']);
      await page.click('#tabs .tab[data-tab="build"]');
      expect(await textsOf(page, '.page-h')).toEqual(['Full build']);
      expect(await textsOf(page, '.panel')).toEqual(['Six-item planLock your champion in champ select to see the six-item plan.']);
    });
  });

  test('my pick against an enemy not yet revealed: no threat panel, blank enemy rows', async () => {
    await withPage(open(champSelect(customSession()), 'pregame'), async (page) => {
      expect(await textsOf(page, '.page-h .ptitle')).toEqual(['Kayn']);
      expect(await panelTitles(page)).toEqual(['Build toward first', 'Enemy team', 'Your team']);
      expect(await textsOf(page, '.next-name')).toHaveLength(1);
      expect(await rowNames(page, 'first')).toEqual(['Not revealed']);
      expect(await classesOf(page, '.cols > :last-child > .panel:first-child .row-ic')).toEqual([['row-ic', 'blank']]);
      expect(await countOf(page, '.team-row.clickable')).toBe(0);
      expect(await textsOf(page, '.team-row.me .badge')).toEqual(['You']);
    });
  });

  test('a draft: threats from the revealed enemies, my position on my row, no live facts', async () => {
    await withPage(open(champSelect(draftSession()), 'pregame'), async (page) => {
      expect(await rowNames(page, 'first')).toEqual(['Zed', 'Soraka', 'Not revealed', 'Not revealed', 'Darius']);
      expect(await textsOf(page, '.team-row.me .row-sub')).toEqual(['Jungle']);
      expect(await countOf(page, '.tiles, .row-items, .stats, .afford')).toBe(0);
      expect(await page.$$eval('.pin-row .pin', (pins) => pins.map((pin) => pin.getAttribute('title')))).toEqual(['Darius', 'Soraka', 'Zed']);
      expect(await countOf(page, '.team-row.clickable')).toBe(3);
    });
  });

  test('blind pick, whose enemy team is empty', async () => {
    await withPage(open(champSelect({ ...customSession(), theirTeam: [] }), 'pregame'), async (page) => {
      expect(await textsOf(page, '.cols > :last-child > .panel:first-child')).toEqual(['Enemy teamEnemy picks appear as they lock in.']);
    });
  });
});

describe('live snapshots', () => {
  test.each([
    { name: 'the real practice-tool capture', snap: practiceToolSnapshot(), me: 'Zyra', enemies: ['Karthus'] },
    {
      name: 'players without a Riot id name',
      snap: demoGame(({ riotIdGameName, ...player }) => ({ ...player, summonerName: riotIdGameName ?? '' }), { summonerName: 'You', currentGold: 1450 }),
      me: 'Lux',
      enemies: ['Aatrox', 'Ornn', 'Zed', 'Jinx', 'Soraka'],
    },
    {
      name: 'empty positions (every queue but ranked)',
      snap: demoGame((player) => ({ ...player, position: '' })),
      me: 'Lux',
      enemies: ['Aatrox', 'Ornn', 'Zed', 'Jinx', 'Soraka'],
    },
    {
      // Nobody to find by name: the first player of the blue side stands in.
      name: 'a spectator, whose active player is only an error',
      snap: demoGame(undefined, { error: 'Spectator mode does not have an active player' }),
      me: 'Garen',
      enemies: ['Aatrox', 'Ornn', 'Zed', 'Jinx', 'Soraka'],
    },
  ])('$name: the page draws', async ({ snap, me, enemies }) => {
    await withPage(open(liveGame(snap), 'live'), async (page) => {
      expect(await textsOf(page, '.page-h .ptitle')).toEqual([expect.stringMatching(new RegExp(`^${me}`))]);
      expect(await countOf(page, '.tiles .tile')).toBe(4);
      expect(await rowNames(page, 'first')).toEqual(enemies);
      expect(await countOf(page, '.team-row .row-items')).toBe(await countOf(page, '.team-row'));
      await page.click('#tabs .tab[data-tab="build"]');
      expect(await countOf(page, '.page-h')).toBe(1);
    });
  });

  test('empty positions: no lane opponent, no position labels, the header without a subtitle', async () => {
    await withPage(open(liveGame(demoGame((player) => ({ ...player, position: '' }))), 'live'), async (page) => {
      expect(await textsOf(page, '.page-h .ptitle')).toEqual(['Lux']);
      expect(await countOf(page, '.page-h .psub, .badge.lane, .team-row.lane')).toBe(0);
      expect(await textsOf(page, '.pos')).toEqual(Array(10).fill(''));
    });
  });

  test('pinning by a click on an enemy row, and "Auto" to let the ranking choose again', async () => {
    await withPage(open(liveGame(demoGame()), 'live'), async (page) => {
      const threatShown = async () => ({
        note: await textsOf(page, '.cols > :first-child .panel:nth-child(2) .panel-h .m'),
        name: await page.$$eval('.threat-name', (names) => names.map((name) => name.firstChild?.textContent)),
        badge: await page.$$eval('.badge.top', (badges) => badges.map((badge) => `${badge.closest('.team-row')?.querySelector('.row-name')?.firstChild?.textContent}: ${badge.textContent}`)),
        pins: await page.$$eval('.pin.active, .pin.top', (pins) => pins.map((pin) => `${pin.getAttribute('title')} ${pin.className}`)),
        auto: await countOf(page, '.pin-auto'),
      });
      expect(await threatShown()).toEqual({ note: ['auto'], name: ['Zed'], badge: ['Zed: Top threat'], pins: ['Zed pin top ic'], auto: 0 });

      await page.click('.team-row.clickable:has-text("Aatrox")');
      expect(await threatShown()).toEqual({
        note: ['pinned by you'],
        name: ['Aatrox'],
        badge: ['Aatrox: Pinned threat'],
        pins: ['Aatrox pin active top ic'],
        auto: 1,
      });

      // The same row again unpins.
      await page.click('.team-row.clickable:has-text("Aatrox")');
      expect((await threatShown()).name).toEqual(['Zed']);

      await page.click('.pin-row .pin[title="Soraka"]');
      expect((await threatShown()).badge).toEqual(['Soraka: Pinned threat']);
      await page.click('.pin-row .pin-auto');
      expect(await threatShown()).toEqual({ note: ['auto'], name: ['Zed'], badge: ['Zed: Top threat'], pins: ['Zed pin top ic'], auto: 0 });
    });
  });

  test('the tabs switch the page at once', async () => {
    await withPage(open(liveGame(demoGame()), 'live'), async (page) => {
      await page.click('#tabs .tab[data-tab="build"]');
      expect(await textsOf(page, '.page-h .ptitle')).toEqual(['Lux full build']);
      expect(await countOf(page, '.slots > .slot')).toBe(6);
      await page.click('#tabs .tab[data-tab="teams"]');
      expect(await textsOf(page, '.page-h .ptitle')).toEqual(['Lux vs Zed']);
      expect(await countOf(page, '.slots')).toBe(0);
    });
  });

  test('enough gold: the next item and the first affordable item of each card say so', async () => {
    await withPage(open(liveGame(demoGame(undefined, { riotIdGameName: 'You', currentGold: 20000 })), 'live'), async (page) => {
      expect(await textsOf(page, '.next-sub .ok')).toEqual([' - can buy now']);
      const marks = await page.$$eval('.card.rec', (cards) => cards.map((card) => card.querySelectorAll('.afford').length));
      expect(marks.every((count) => count === 1)).toBe(true);
      expect(await textsOf(page, '.tile .gold-big')).toEqual(['20,000']);
    });
  });
});

describe('statistics from the statistics file', () => {
  // The page's clock stands at 12:00:01 on 20 May 2024 (UTC).
  test.each([
    {
      name: '36 hours old',
      file: luxStatsFile({ generatedAt: '2024-05-19T00:00:01Z', games: 12345 }),
      sub: 'mage - Diamond+ data - 2/6 completed - D+ data: 12,345 games - 1d old',
    },
    {
      name: 'from the future',
      file: luxStatsFile({ generatedAt: '2024-05-21T00:00:00Z' }),
      sub: 'mage - Diamond+ data - 2/6 completed - D+ data: 5,137 games - today',
    },
    {
      name: 'of another game version: stale, said twice',
      file: luxStatsFile({ version: '13.24.1' }),
      sub: 'mage - Diamond+ data (stale) - 2/6 completed - D+ data: 5,137 games - 2d old (stale)',
    },
  ])('$name', async ({ file, sub }) => {
    await withPage(open(liveGame(demoGame(), file), 'live'), async (page) => {
      await page.click('#tabs .tab[data-tab="build"]');
      expect(await textsOf(page, '.page-h .psub')).toEqual([sub]);
    });
  });
});

describe('the demo game', () => {
  test('Teams: Lux against Zed, who killed her twice; behind on kills and dragons', async () => {
    await withPage(open({}, 'live', { demo: true }), async (page) => {
      expect(await textsOf(page, '.page-h')).toEqual(['Lux vs ZedMid lane']);
      expect(await page.$$eval('.tile', (tiles) => tiles.map((tile) => `${tile.className}: ${tile.textContent}`))).toEqual([
        'tile behind: 8 - 15Kills',
        'tile behind: 0 - 2Dragons',
        'tile: 1,450Your gold',
        'tile: 20:47Game time',
      ]);
      expect(await textsOf(page, '.next-name')).toEqual(["Zhonya's Hourglass"]);
      expect(await textsOf(page, '.next-sub')).toEqual(['3,250 - 550 more with your components']);
      expect(await page.$$eval('.threat-name', (names) => names.map((name) => name.firstChild?.textContent))).toEqual(['Zed']);
      expect(await textsOf(page, '.threat-why')).toContain('killed you x2 - your lane - 7/1');
      expect(await textsOf(page, '.data-k')).toEqual(['Diamond+ Lux after dying twice to AD by 14 min (40 games)']);
      expect(await textsOf(page, '.team-row.lane .badge')).toEqual(['Your lane', 'Top threat', 'FED', 'killed you x2']);
      expect(await textsOf(page, '.rec-title')).toEqual(['They are stacking magic resist', 'Survive Zed', 'Boots', 'Anti-heal covered']);
      // Owned already, and at 800 gold within the 1,450 held.
      expect(await textsOf(page, '.card.rec:last-child .rec-item')).toEqual(['Oblivion Orb800can buy now']);
      expect(await rowNames(page, 'last')).toEqual(['Garen', 'Lee Sin', 'Lux', 'Caitlyn', 'Nami']);
    });
  });

  test('Build: the six-item plan from the demo statistics, the damage profile and census', async () => {
    await withPage(open({}, 'live', { demo: true }), async (page) => {
      await page.click('#tabs .tab[data-tab="build"]');
      expect(await textsOf(page, '.page-h')).toEqual([
        'Lux full buildmage - Diamond+ data - 2/6 completed - D+ data: 5,137 games - 2d old',
      ]);
      expect(await textsOf(page, '.slot-name')).toEqual([
        "Sorcerer's Shoes",
        "Luden's Companion",
        "Zhonya's Hourglass",
        'Void Staff',
        'Shadowflame',
        "Rabadon's Deathcap",
      ]);
      expect(await page.$$eval('.slots > .slot', (slots) => slots.map((slot) => slot.className))).toEqual([
        'slot owned',
        'slot owned',
        'slot next',
        'slot planned',
        'slot planned',
        'slot planned',
      ]);
      expect(await textsOf(page, '.dmg-legend > *')).toEqual(['59% physical', '40% magic', '1% true']);
      expect(await textsOf(page, '.census .pill')).toEqual(['Healing: Aatrox, Soraka', 'Tanks: Aatrox, Ornn', 'Assassins: Zed', 'Hard CC: Ornn']);
    });
  });
});

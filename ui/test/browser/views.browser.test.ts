// The Teams, Build and idle pages drawn from exact view states: the controller's own states for
// the demo game, changed where a test needs a case the sample game does not have.
import { describe, expect, test } from 'vitest';
import type { MetaChampionEntry } from '../../src/data/meta-store';
import type { ViewState } from '../../src/app/views/view-state';
import type { Recommendation } from '../../src/engine/recommendations';
import type { DrawOptions, ViewsHarness } from './support/views-harness';
import { luxStatsFile } from '../fixtures/meta-files';
import { realItem } from '../fixtures/static-data';
import { classesOf, countOf, textsOf } from './support/page-text';
import { harnessNow, useViewsPage } from './support/views-page';

const itemId = (name: string): number => realItem(name).id;

const views = useViewsPage();

const now = harnessNow;

async function useStats(file: unknown): Promise<void> {
  await views.page.evaluate(({ file, now }) => window.viewsHarness.useMeta(file, now), { file, now });
}

/** Changes a view state in the page; `arg` carries what the test passes in (it runs in the page, apart from the test's scope). */
type Edit<A> = (view: ViewState, h: ViewsHarness, arg: A) => ViewState;

/** Draws the demo game's live view with `edit` applied to it. */
async function drawDemo<A = undefined>(
  tab: 'teams' | 'build',
  edit?: Edit<A>,
  arg?: A,
  options: DrawOptions = {},
): Promise<void> {
  await views.page.evaluate(
    ({ tab, edit, arg, options }) => {
      const h = window.viewsHarness;
      const view = h.liveView(h.demoSnapshot());
      const change = edit === undefined ? undefined : (new Function(`return (${edit})`)() as Edit<unknown>);
      h.draw(change ? change(view, h, arg) : view, { ...options, tab });
    },
    { tab, edit: edit?.toString(), arg, options },
  );
}

/** Sets the gold held (no context when undefined) and the gold the next item needs; `pregame` drops the game. */
const withGold: Edit<{ held: number | undefined; needed: number; pregame?: boolean }> = (v, _h, gold) => ({
  ...v,
  phase: gold.pregame ? 'pregame' : v.phase,
  ctx: gold.held === undefined ? undefined : { ...v.ctx!, myGold: gold.held },
  plan: { ...v.plan!, next: { ...v.plan!.next!, goldNeeded: gold.needed } },
});

describe('next item', () => {
  test.each([
    {
      name: '12000 needed, 11999.7 held: the held gold is rounded down first, so 1 more',
      gold: { held: 11999.7, needed: 12000 },
      sub: "3,250 - 1 more with your components",
      inline: ['1'],
      ok: [],
    },
    {
      name: 'exactly enough gold: can buy now',
      gold: { held: 12000, needed: 12000 },
      sub: '3,250 - can buy now',
      inline: [],
      ok: [' - can buy now'],
    },
    {
      name: 'a live view without a context counts no gold held',
      gold: { held: undefined, needed: 2500 },
      sub: '3,250 - 2,500 more with your components',
      inline: ['2,500'],
      ok: [],
    },
    {
      name: 'champion select: the price alone',
      gold: { held: undefined, needed: 2000, pregame: true },
      sub: '3,250',
      inline: [],
      ok: [],
    },
  ])('$name', async ({ gold, sub, inline, ok }) => {
    await drawDemo('teams', withGold, gold);
    expect(await textsOf(views.page, '.next-sub')).toEqual([sub]);
    expect(await textsOf(views.page, '.next-sub .inline')).toEqual(inline);
    expect(await textsOf(views.page, '.next-sub .ok')).toEqual(ok);
  });

  test('the hero, its tags, the urgent component, the components owned, the reason and what follows', async () => {
    await useStats(luxStatsFile());
    await drawDemo(
      'teams',
      (v, h) => ({ ...v, plan: { ...v.plan!, urgent: { item: h.findItem(h.S, "Seeker's Armguard")!, because: 'Survive Zed' } } }),
    );
    expect(await textsOf(views.page, '.panel-h .t')).toContain('Next item');
    expect(await textsOf(views.page, '.next-name')).toEqual(["Zhonya's Hourglass"]);
    // Behind by 7 kills: the "behind" bucket's rate comes first.
    expect(await textsOf(views.page, '.next-hero .slot-tags > *')).toEqual(['Counter', '67% D+ behind']);
    expect(await classesOf(views.page, '.next-hero .slot-tags .pill')).toEqual([['pill', 'counter']]);
    expect(await textsOf(views.page, '.urgent')).toEqual(["NowSeeker's Armguard1,600 - Survive Zed: component this back"]);
    expect(await textsOf(views.page, '.urgent .muted')).toEqual([' - Survive Zed: component this back']);
    const comps = await views.page.$$eval('.comp-row .comp', (icons) => icons.map((icon) => [icon.getAttribute('data-item'), icon.classList.contains('have')]));
    expect(comps).toEqual([
      [String(itemId('Needlessly Large Rod')), true],
      [String(itemId("Seeker's Armguard")), false],
    ]);
    expect(await textsOf(views.page, '.comp-row .comp-lbl')).toEqual(['1/2 components owned']);
    expect(await textsOf(views.page, '.then-row .rec-item')).toEqual(['Void Staff3,000', 'Shadowflame3,200']);
    await useStats(undefined);
  });

  test.each([
    { name: 'without a champion', edit: ((v) => ({ ...v, me: undefined })) as Edit<undefined>, note: 'Lock your champion to get a build.' },
    {
      name: 'with a plan and nothing next',
      edit: ((v) => ({ ...v, plan: { ...v.plan!, next: undefined, then: [] } })) as Edit<undefined>,
      note: 'Build complete - swap components for the next upgrade.',
    },
  ])('a single note $name', async ({ edit, note }) => {
    await drawDemo('teams', edit);
    expect(await textsOf(views.page, '.cols > :first-child > .panel:first-child > :not(.panel-h)')).toEqual([note]);
  });
});

describe('recommendation cards', () => {
  const withCards: Edit<Recommendation[]> = (v, _h, recs) => ({ ...v, ctx: { ...v.ctx!, myGold: 99999 }, recs });

  test('names the catalogue lacks stay plain text and are never affordable; only the first affordable item is marked', async () => {
    await drawDemo(
      'teams',
      withCards,
      [
        { id: 'pen', severity: 3, title: 'All unknown', items: ['Blade Of Nothing', 'Orb Of Nowhere'], reason: 'r1' },
        { id: 'pen', severity: 2, title: 'Two affordable', items: ['Void Staff', "Liandry's Torment"], reason: 'r2', bucket: 'tanks' },
        { id: 'pen', severity: 1, title: 'Unknown first', items: ['Blade Of Nothing', 'Oblivion Orb'], reason: 'r3' },
      ],
    );
    expect(await classesOf(views.page, '.card.rec')).toEqual([
      ['card', 'rec', 'sev3'],
      ['card', 'rec', 'sev2'],
      ['card', 'rec', 'sev1'],
    ]);
    expect(await textsOf(views.page, '.rec-title')).toEqual(['All unknown', 'Two affordable', 'Unknown first']);
    const items = await views.page.$$eval('.card.rec', (list) =>
      list.map((card) =>
        [...card.querySelectorAll('.rec-items > .rec-item')].map((chip) => ({
          item: chip.getAttribute('data-item'),
          icon: chip.querySelector('.ic') !== null,
          afford: chip.querySelector('.afford')?.textContent ?? null,
        })),
      ),
    );
    expect(items).toEqual([
      [
        { item: null, icon: false, afford: null },
        { item: null, icon: false, afford: null },
      ],
      [
        { item: String(itemId('Void Staff')), icon: true, afford: 'can buy now' },
        { item: String(itemId("Liandry's Torment")), icon: true, afford: null },
      ],
      [
        { item: null, icon: false, afford: null },
        { item: String(itemId('Oblivion Orb')), icon: true, afford: 'can buy now' },
      ],
    ]);
    expect(await textsOf(views.page, '.section-h + .card.rec .rec-item')).toEqual(['Blade Of Nothing', 'Orb Of Nowhere']);
    expect(await textsOf(views.page, '.rec-reason')).toEqual(['r1', 'r2', 'r3']);
  });

  test('no mark outside a game, and none for an item that costs more than the gold held', async () => {
    await drawDemo('teams', (v) => ({ ...v, phase: 'pregame', ctx: undefined }));
    expect(await countOf(views.page, '.afford')).toBe(0);
    await drawDemo('teams', (v) => ({ ...v, ctx: { ...v.ctx!, myGold: 2999 }, recs: v.recs.filter((r) => r.id === 'pen') }));
    expect(await countOf(views.page, '.afford')).toBe(0);
  });

  test('statistics tags: behind first, then the card buckets by label, then the pick rate', async () => {
    await useStats(luxStatsFile());
    await drawDemo('teams');
    const cardTags = () =>
      views.page.$$eval('.card.rec', (list) =>
        list.map((card) => [...card.querySelectorAll('.rec-item')].map((chip) => chip.querySelector('.dplus')?.textContent ?? null)),
      );
    expect(await textsOf(views.page, '.rec-title')).toEqual([
      'They are stacking magic resist',
      'Survive Zed',
      'Boots',
      'Anti-heal covered',
    ]);
    // Zhonya's is in the "behind" bucket; Void Staff only in "tanks"; the rest have no numbers.
    expect(await cardTags()).toEqual([['72% D+ vs tanks', null], [null, '67% D+ behind'], [null], [null]]);
    // Not behind: each card's buckets in order, a bucket without a label by its own name.
    await drawDemo('teams', (v) => ({ ...v, behind: false }));
    expect(await cardTags()).toEqual([['72% D+ vs tanks', null], [null, '10% D+ diedToAD2'], [null], [null]]);
    await useStats(undefined);
  });
});

describe('threat panel', () => {
  const threatTexts = async () => ({
    note: (await textsOf(views.page, '.panel-h'))[1],
    name: await textsOf(views.page, '.threat-name'),
    why: await textsOf(views.page, '.threat-why'),
    data: await textsOf(views.page, '.data-line .data-k'),
    chips: await textsOf(views.page, '.data-line .rec-item'),
  });

  test('the demo threat: Zed with its reasons, timing and the death-bucket line', async () => {
    await useStats(luxStatsFile());
    await drawDemo('teams');
    expect(await threatTexts()).toEqual({
      note: 'Biggest threatauto',
      name: ['ZedAD burst'],
      why: [
        'killed you x2 - your lane - 7/1',
        expect.stringMatching(/^Response at slot 3 \(/),
        '8% of their next buys were defensive items - they mostly keep building core here.',
      ],
      data: ['Diamond+ Lux after dying twice to AD by 14 min (40 games)'],
      chips: ['Shadowflame3,20038% next - 53% win', "Rabadon's Deathcap3,60023% next - 56% win", "Zhonya's Hourglass3,25010% next - 50% win"],
    });
    expect(await classesOf(views.page, '.threat-name .pill')).toEqual([['pill', 'next']]);
    await useStats(undefined);
  });

  const editDiedToAD = (games: number, def: number, total: number) => (entry: MetaChampionEntry & Record<string, unknown>) => ({
    ...entry,
    bucketGames: { ...entry.bucketGames, diedToAD2: games },
    resp: { ...entry.resp, diedToAD2: { def, total } },
  });

  test.each([
    { name: '9 games: no line at all', games: 9, def: 5, total: 60, data: [], defensive: undefined },
    { name: '10 games', games: 10, def: 5, total: 60, data: ['Diamond+ Lux after dying twice to AD by 14 min (10 games)'], defensive: '8% of their next buys were defensive items - they mostly keep building core here.' },
    { name: 'a defensive rate of 0.15 is not "mostly core"', games: 40, def: 9, total: 60, data: ['Diamond+ Lux after dying twice to AD by 14 min (40 games)'], defensive: '15% of their next buys were defensive items.' },
    { name: 'a defensive rate of 0.149 is', games: 40, def: 149, total: 1000, data: ['Diamond+ Lux after dying twice to AD by 14 min (40 games)'], defensive: '15% of their next buys were defensive items - they mostly keep building core here.' },
    { name: 'fewer than 10 counted purchases: no defensive line', games: 40, def: 1, total: 9, data: ['Diamond+ Lux after dying twice to AD by 14 min (40 games)'], defensive: undefined },
  ])('the death bucket with $name', async ({ games, def, total, data, defensive }) => {
    await useStats(luxStatsFile({ editLux: editDiedToAD(games, def, total) }));
    await drawDemo('teams');
    expect(await textsOf(views.page, '.data-k')).toEqual(data);
    expect(await textsOf(views.page, '.data-line .threat-why')).toEqual(defensive === undefined ? [] : [defensive]);
    await useStats(undefined);
  });

  test.each([
    { profile: 'cc' as const, pill: 'Lockdown / CC' },
    { profile: 'frontline' as const, pill: 'Frontline' },
  ])('a "$profile" threat has no statistics line', async ({ profile, pill }) => {
    await useStats(luxStatsFile());
    await drawDemo('teams', (v, _h, profile) => ({ ...v, threat: { ...v.threat!, profile } }), profile);
    expect(await textsOf(views.page, '.threat-name .pill')).toEqual([pill]);
    expect(await countOf(views.page, '.data-line')).toBe(0);
    await useStats(undefined);
  });

  test('an AP threat reads the AP bucket; a threat without reasons nor lead is comp-level', async () => {
    await useStats(
      luxStatsFile({
        editLux: (entry) => ({
          ...entry,
          buckets: { ...entry.buckets, diedToAP2: { [String(itemId("Banshee's Veil"))]: { p: 6, w: 4 } } },
        }),
      }),
    );
    await drawDemo(
      'teams',
      (v) => ({
        ...v,
        threat: { ...v.threat!, profile: 'apburst', reasons: [], personLevel: false },
        timing: { slot: 2, componentNow: true, earlier: [], later: [] },
      }),
    );
    expect(await textsOf(views.page, '.threat-why')).toEqual([
      'most dangerous profile on their team - not far ahead yet, so comp-level items still come first',
      'Response at slot 2 - component now',
      '10% of their next buys were defensive items - they mostly keep building core here.',
    ]);
    expect(await textsOf(views.page, '.data-k')).toEqual(['Diamond+ Lux after dying twice to AP by 14 min (12 games)']);
    expect(await classesOf(views.page, '.threat-name .pill')).toEqual([['pill']]);
    await useStats(undefined);
  });

  test('the pin row: names in order, the pinned one active and top, "Auto" unpins', async () => {
    await views.page.evaluate(() => {
      const h = window.viewsHarness;
      h.pins.length = 0;
      h.draw(h.liveView(h.demoSnapshot(), 'Ornn'), { pinnedThreatId: 'Ornn' });
    });
    const pins = await views.page.$$eval('.pin-row .pin', (icons) => icons.map((icon) => [icon.getAttribute('title'), [...icon.classList].filter((c) => c === 'active' || c === 'top')]));
    expect(pins).toEqual([
      ['Aatrox', []],
      ['Jinx', []],
      ['Ornn', ['active', 'top']],
      ['Soraka', []],
      ['Zed', []],
    ]);
    expect((await textsOf(views.page, '.panel-h'))[1]).toBe('Biggest threatpinned by you');
    expect(await textsOf(views.page, '.badge.top')).toEqual(['Pinned threat']);
    await views.page.click('.pin-row .pin[title="Zed"]');
    await views.page.click('.pin-row .pin-auto');
    expect(await views.page.evaluate(() => window.viewsHarness.pins)).toEqual(['Zed', 'Ornn']);
  });

  test('the panel is left out while no enemy champion is known', async () => {
    await drawDemo('teams', (v) => ({ ...v, enemies: v.enemies.map((row) => ({ ...row, champ: undefined })) }));
    expect(await textsOf(views.page, '.panel-h .t')).not.toContain('Biggest threat');
  });
});

describe('team panels', () => {
  test('rows: position, badges in order, live line, stats and six item squares', async () => {
    await drawDemo('teams');
    const enemyRows = await views.page.$$eval('.cols > :last-child > .panel:first-child .team-row', (rows) =>
      rows.map((row) => ({
        pos: row.querySelector('.pos')?.textContent,
        name: row.querySelector('.row-name')?.firstChild?.textContent,
        badges: [...row.querySelectorAll('.badge')].map((badge) => badge.textContent),
        sub: row.querySelector('.row-sub')?.textContent,
        stats: row.querySelector('.stats')?.textContent,
        items: row.querySelectorAll('.row-items .item-ic').length,
        classes: [...row.classList],
      })),
    );
    expect(enemyRows.map((row) => [row.pos, row.name, row.badges, row.classes])).toEqual([
      ['Top', 'Aatrox', [], ['team-row', 'clickable']],
      ['Jg', 'Ornn', [], ['team-row', 'clickable']],
      ['Mid', 'Zed', ['Your lane', 'Top threat', 'FED', 'killed you x2'], ['team-row', 'lane', 'clickable']],
      ['Bot', 'Jinx', [], ['team-row', 'clickable']],
      ['Sup', 'Soraka', [], ['team-row', 'clickable']],
    ]);
    expect(enemyRows[2]).toMatchObject({ sub: '7/1/3 - 181 cs - lvl 13', stats: '1.7kHP83AR51MR180AD', items: 6 });
    expect(await textsOf(views.page, '.panel-h')).toContain('Enemy teamyour lane: Zed');
    const me = await textsOf(views.page, '.team-row.me .row-name');
    expect(me).toEqual(['LuxYou']);
    // Lux at level 11 with 195 ability power from items leans on it: "AP", not "AD".
    expect(await textsOf(views.page, '.team-row.me .stat')).toEqual(['1.4kHP', '67AR', '41MR', '195AP']);
  });

  test('seven item entries show six; no items show six empty squares; no level shows no stats', async () => {
    const seven = [3157, 3089, 3135, 3020, 3165, 3116, 3102];
    await drawDemo(
      'teams',
      (v, _h, items) => ({
        ...v,
        enemies: v.enemies.map((row) => {
          if (row.champ?.name === 'Zed') return { ...row, items: items.map((itemID) => ({ itemID })) };
          if (row.champ?.name === 'Jinx') return { ...row, items: [] };
          if (row.champ?.name === 'Soraka') return { ...row, level: undefined };
          return row;
        }),
      }),
      seven,
    );
    const rows = await views.page.$$eval('.cols > :last-child > .panel:first-child .team-row', (list) =>
      list.map((row) => ({
        items: [...row.querySelectorAll('.row-items .item-ic')].map((icon) => icon.getAttribute('data-item') ?? 'empty'),
        stats: row.querySelectorAll('.stat').length,
        sub: row.querySelector('.row-sub')?.textContent,
      })),
    );
    expect(rows[2]?.items).toEqual(seven.slice(0, 6).map(String));
    expect(rows[3]).toEqual({ items: Array(6).fill('empty'), stats: 4, sub: '4/2/5 - 172 cs - lvl 11' });
    expect(rows[4]).toMatchObject({ stats: 0, sub: '0/2/9 - 21 cs - lvl ?' });
  });

  test('empty teams and champion select rows', async () => {
    await drawDemo('teams', (v) => ({ ...v, enemies: [], allies: [] }));
    expect(await textsOf(views.page, '.cols > :last-child .why')).toEqual(['Enemy picks appear as they lock in.', 'Waiting for your team.']);
    await drawDemo(
      'teams',
      (v) => ({
        ...v,
        phase: 'pregame',
        ctx: undefined,
        allies: v.allies.map((row) => ({ ...row, position: row.position === 'TOP' ? '' : row.position })),
      }),
    );
    const allies = await views.page.$$eval('.cols > :last-child > .panel:last-child .team-row', (rows) =>
      rows.map((row) => [row.querySelector('.pos')?.textContent, row.querySelector('.row-sub')?.textContent ?? null, row.querySelectorAll('.row-items').length]),
    );
    expect(allies).toEqual([
      ['', null, 0],
      ['Jg', 'Jungle', 0],
      ['Mid', 'Mid', 0],
      ['Bot', 'Bot', 0],
      ['Sup', 'Support', 0],
    ]);
  });
});

describe('page header and tiles', () => {
  test.each([
    { name: 'a lane opponent with a position', edit: ((v) => v) as Edit<undefined>, header: ['Lux vs Zed'], sub: ['Mid lane'] },
    {
      name: 'a position without a label stands as its key',
      edit: ((v) => ({ ...v, enemies: v.enemies.map((row) => (row.isLaneOpp ? { ...row, position: 'NONE' } : row)) })) as Edit<undefined>,
      header: ['Lux vs Zed'],
      sub: ['NONE lane'],
    },
    {
      name: 'no lane opponent',
      edit: ((v) => ({ ...v, enemies: v.enemies.map((row) => ({ ...row, isLaneOpp: false })) })) as Edit<undefined>,
      header: ['Lux'],
      sub: [],
    },
    { name: 'no champion of mine', edit: ((v) => ({ ...v, me: undefined })) as Edit<undefined>, header: ['Enemy comp'], sub: [] },
  ])('$name', async ({ edit, header, sub }) => {
    await drawDemo('teams', edit);
    expect(await textsOf(views.page, '.page-h .ptitle')).toEqual(header);
    expect(await textsOf(views.page, '.page-h .psub')).toEqual(sub);
  });

  test('tiles: a tie is a lead, gold rounded down, the clock', async () => {
    await drawDemo('teams', (v) => ({ ...v, ctx: { ...v.ctx!, killsAlly: 4, killsEnemy: 4, myGold: 1999.9, gameTime: 59.9 } }));
    const tiles = await views.page.$$eval('.tile', (list) => list.map((tile) => [tile.className, tile.querySelector('.v')?.textContent, tile.querySelector('.k')?.textContent]));
    expect(tiles).toEqual([
      ['tile lead', '4 - 4', 'Kills'],
      ['tile behind', '0 - 2', 'Dragons'],
      ['tile', '1,999', 'Your gold'],
      ['tile', '0:59', 'Game time'],
    ]);
  });
});

describe('build page', () => {
  test('a plan of 4 slots: 4 cards and 2 open slots', async () => {
    await drawDemo('build', (v) => ({ ...v, plan: { ...v.plan!, slots: v.plan!.slots.slice(0, 4) } }));
    expect(await classesOf(views.page, '.slots > .slot')).toEqual([['slot', 'owned'], ['slot', 'owned'], ['slot', 'next'], ['slot', 'planned'], ['slot'], ['slot']]);
    expect(await textsOf(views.page, '.slots > .slot:not(.owned, .next, .planned)')).toEqual(['Open slot', 'Open slot']);
    expect(await textsOf(views.page, '.page-h .psub')).toEqual(['mage - rules-based plan - 2/6 completed']);
  });

  test.each([
    {
      name: 'core from fresh statistics',
      file: luxStatsFile(),
      sub: 'mage - Diamond+ data - 2/6 completed - D+ data: 5,137 games - 2d old',
    },
    {
      name: 'stale statistics say so twice',
      file: luxStatsFile({ version: '13.1.1' }),
      sub: 'mage - Diamond+ data (stale) - 2/6 completed - D+ data: 5,137 games - 2d old (stale)',
    },
    {
      name: 'statistics without this champion',
      file: { schema: 1, games: 12345, champions: {} },
      sub: 'mage - curated core - no Diamond+ sample for this champion - 2/6 completed - D+ data: 12,345 games',
    },
    {
      name: 'generated 36 hours ago',
      file: { schema: 1, games: 10, generatedAt: '2024-05-19T00:00:00Z', champions: {} },
      sub: 'mage - curated core - no Diamond+ sample for this champion - 2/6 completed - D+ data: 10 games - 1d old',
    },
    {
      name: 'generated in the future',
      file: { schema: 1, games: 10, generatedAt: '2024-06-01T00:00:00Z', champions: {} },
      sub: 'mage - curated core - no Diamond+ sample for this champion - 2/6 completed - D+ data: 10 games - today',
    },
  ])('header: $name', async ({ file, sub }) => {
    await useStats(file);
    await drawDemo('build');
    expect(await textsOf(views.page, '.page-h')).toEqual([`Lux full build${sub}`]);
    await useStats(undefined);
  });

  test('slot cards: status and role pills, the pick bar only with a pick rate', async () => {
    const sorcShoes = String(itemId("Sorcerer's Shoes"));
    await useStats(
      luxStatsFile({
        // Shoes: picked in 80% of 5 games is under the 8 games a pick rate needs, yet 3 picks give a win rate.
        editLux: (entry) => ({ ...entry, games: 5, items: { ...entry.items, [sorcShoes]: { p: 4, w: 3 } } }),
      }),
    );
    await drawDemo('build');
    const cards = await views.page.$$eval('.slots > .slot', (list) =>
      list.map((card) => ({
        top: card.querySelector('.slot-top')?.textContent,
        pills: [...card.querySelectorAll('.slot-tags .pill')].map((pill) => pill.className + ':' + pill.textContent),
        bar: card.querySelector('.bar .fill')?.getAttribute('style') ?? null,
        label: card.querySelector('.bar-lbl')?.textContent ?? null,
      })),
    );
    expect(cards[0]).toEqual({ top: "1Sorcerer's Shoes1,100", pills: ['pill owned:Owned', 'pill boots:Boots'], bar: null, label: null });
    expect(cards[2]?.pills).toEqual(['pill next:Next', 'pill counter:Counter']);
    expect(cards[5]?.pills).toEqual(['pill planned:Planned', 'pill core:Core']);
    await useStats(luxStatsFile());
    await drawDemo('build');
    expect(await views.page.$eval('.slots > .slot .bar .fill', (fill) => (fill as HTMLElement).style.width)).toBe('80%');
    expect((await textsOf(views.page, '.bar-lbl'))[0]).toBe('Picked 80% - wins 58% in Diamond+ Lux games');
    await useStats(undefined);
  });

  test('plan changes: each shape of entry, unknown items as text, newest first as given', async () => {
    const history = [
      { text: 'Void Staff replaces Shadowflame', removed: itemId('Shadowflame'), added: itemId('Void Staff') },
      { text: 'Added Morellonomicon', added: itemId('Morellonomicon') },
      { text: 'Dropped an old item', removed: 1 },
      { text: 'Plan reset' },
      { text: 'Gone item replaced', removed: 2, added: 3 },
    ];
    await drawDemo('build', undefined, undefined, { changeHistory: history });
    expect(await textsOf(views.page, '.panel-h')).toContain('Plan changes5 recent');
    expect(await textsOf(views.page, '.changes li')).toEqual([
      'Shadowflame -> Void Staff',
      '+ Morellonomicon',
      '- Dropped an old item',
      'Plan reset',
      'Gone item replaced -> ',
    ]);
    expect(await views.page.$$eval('.changes .chg', (parts) => parts.map((part) => part.getAttribute('data-item')))).toEqual(
      [itemId('Shadowflame'), itemId('Void Staff'), itemId('Morellonomicon')].map(String),
    );
    await drawDemo('build');
    expect(await textsOf(views.page, '.panel-h')).toContain('Plan changes');
    expect(await textsOf(views.page, '.cols .why')).toEqual([
      'No changes yet - the plan re-evaluates as items are bought on both teams and as threats emerge.',
    ]);
  });

  test('damage profile and census', async () => {
    await drawDemo('build');
    expect(await views.page.$$eval('.dmg-bar > *', (parts) => parts.map((part) => part.className))).toEqual(['phys', 'magic', 'true']);
    expect(await textsOf(views.page, '.dmg-legend > *')).toEqual(['59% physical', '40% magic', '1% true']);
    expect(await textsOf(views.page, '.census .pill')).toEqual(['Healing: Aatrox, Soraka', 'Tanks: Aatrox, Ornn', 'Assassins: Zed', 'Hard CC: Ornn']);
    await drawDemo(
      'build',
      (v) => ({
        ...v,
        prof: { phys: 0, magic: 0, tru: 0, healers1: [], healers2: [], shielders: [], tanks: [], assassins: [], hardCC: [], suppression: [] },
      }),
    );
    expect(await countOf(views.page, '.census')).toBe(1);
    expect(await countOf(views.page, '.census > *')).toBe(0);
    expect(await views.page.$$eval('.dmg-bar > *', (parts) => parts.map((part) => (part as HTMLElement).style.width))).toEqual(['0%', '0%', '0%']);
  });

  test('without a champion: the "Full build" page and its one note', async () => {
    await useStats({ schema: 1, games: 12345, champions: {} });
    await drawDemo('build', (v) => ({ ...v, me: undefined }));
    expect(await textsOf(views.page, '.page-h')).toEqual(['Full buildD+ data: 12,345 games']);
    expect(await textsOf(views.page, '.panel')).toEqual(['Six-item planLock your champion in champ select to see the six-item plan.']);
    await useStats(undefined);
  });
});

describe('idle page', () => {
  test.each([
    ['Matchmaking', 'Matchmaking', []],
    ['ReadyCheck', 'Match found', []],
    ['GameStart', 'Game starting', []],
    ['InProgress', 'Game starting', []],
    // "Offline" is the page's own phase while no game data could be loaded: it says why.
    ['Offline', 'Waiting for League', ["The game's data could not be downloaded; trying again."]],
    ['', 'Waiting for League', []],
    ['Lobby', 'Waiting for League', []],
    ['constructor', 'Waiting for League', []],
  ])('phase "%s" says "%s"', async (idlePhase, text, problemLines) => {
    await views.page.evaluate((idlePhase) => {
      window.viewsHarness.draw({ phase: 'idle', demo: false, allies: [], enemies: [], recs: [], behind: false, threats: [], idlePhase });
    }, idlePhase);
    expect(await textsOf(views.page, '#view h2')).toEqual([text]);
    expect(await countOf(views.page, '#view .idle-box .idle-logo')).toBe(1);
    expect(await textsOf(views.page, '#view .idle-problem')).toEqual(problemLines);
  });

  test.each([
    ['refused', 'The League client refused the connection (wrong password).'],
    ['certificate', "The League client's certificate is not the game's."],
    ['not-understood', "The League client's answer was not understood."],
  ] as const)('a client that cannot be used (%s) gets one line under "Waiting for League", gone with the failure', async (clientProblem, line) => {
    const draw = (problem: string | undefined) =>
      views.page.evaluate((problem) => {
        const idle = { phase: 'idle', demo: false, allies: [], enemies: [], recs: [], behind: false, threats: [], idlePhase: '' } as const;
        window.viewsHarness.draw(problem === undefined ? idle : { ...idle, clientProblem: problem as 'refused' });
      }, problem);
    await draw(clientProblem);
    expect(await textsOf(views.page, '#view h2')).toEqual(['Waiting for League']);
    expect(await textsOf(views.page, '#view .idle-box .idle-problem')).toEqual([line]);
    await draw(undefined);
    expect(await countOf(views.page, '#view .idle-problem')).toBe(0);
  });
});

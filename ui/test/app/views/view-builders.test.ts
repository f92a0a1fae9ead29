import { describe, expect, test } from 'vitest';
import { buildIdleView, buildLiveView, buildPregameView, type BuildInput } from '../../../src/app/views/view-builders';
import { emptyPlanMemory, rememberPlan, type BuildPlan, type PlanChange } from '../../../src/engine/planner';
import { demoSnapshot } from '../../../src/engine/demo';
import { realStaticData, realItem } from '../../fixtures/static-data';
import { customSession, draftSession, practiceToolSnapshot } from '../../fixtures/game-captures';

const S = realStaticData();
const fresh: BuildInput = { catalogue: S, meta: undefined, memory: emptyPlanMemory };
const change = (text: string): PlanChange => ({ text });

describe('pregame view from champion-select sessions', () => {
  test('the real custom capture: me picked, the enemy not revealed, no advice without an enemy', () => {
    const { view } = buildPregameView(fresh, customSession());
    expect(view).toMatchObject({ phase: 'pregame', demo: false, behind: false, me: { name: 'Kayn' }, cls: 'fighter' });
    expect(view.allies.map(({ name, isMe, position }) => ({ name, isMe, position }))).toEqual([
      { name: 'Kayn', isMe: true, position: '' },
    ]);
    expect(view.enemies.map(({ name, champ, isLaneOpp }) => ({ name, champ, isLaneOpp }))).toEqual([
      { name: 'Not revealed', champ: undefined, isLaneOpp: false },
    ]);
    expect(view.recs).toEqual([]);
    expect(view.threats).toEqual([]);
    expect(view.plan?.slots.length).toBeGreaterThan(0);
  });

  test('a draft keeps session order, upper-cases own positions and leaves enemy positions empty', () => {
    const { view } = buildPregameView(fresh, draftSession());
    expect(view.allies.map((row) => [row.name, row.position])).toEqual([
      ['Kayn', 'JUNGLE'],
      ['Lux', 'MIDDLE'],
      ['Picking...', 'BOTTOM'],
      ['Garen', 'TOP'],
      ['Thresh', 'UTILITY'],
    ]);
    expect(view.enemies.map((row) => [row.name, row.position])).toEqual([
      ['Zed', ''],
      ['Soraka', ''],
      ['Not revealed', ''],
      ['Not revealed', ''],
      ['Darius', ''],
    ]);
    expect(view.threats.map((t) => t.champ.name).sort()).toEqual(['Darius', 'Soraka', 'Zed']);
    expect(view.recs.length).toBeGreaterThan(0);
    expect(view).not.toHaveProperty('ctx');
  });
});

describe('live view', () => {
  test('the practice-tool capture: the player and the bot with their names, items and scores', () => {
    const { view } = buildLiveView(fresh, practiceToolSnapshot(), false);
    expect(view).toMatchObject({ phase: 'live', demo: false, me: { name: 'Zyra' } });
    expect(view.allies.map(({ name, isMe, level }) => ({ name, isMe, level }))).toEqual([{ name: 'LugnutsK', isMe: true, level: 18 }]);
    expect(view.enemies).toHaveLength(1);
    expect(view.enemies[0]).toMatchObject({ name: 'Karthus Bot', isMe: false, isLaneOpp: false, scores: { kills: 0, deaths: 9 } });
    expect(view.enemies[0]?.items.map((entry) => entry.itemID)).toEqual([3040, 6653, 3020, 1026, 3191, 3340]);
  });

  test('rows are sorted by position, unknown positions last in their order', () => {
    const demo = demoSnapshot(S);
    const players = [...(demo.allPlayers ?? [])].reverse().map((p, i) => (i === 0 ? { ...p, position: 'NONE' } : p));
    const { view } = buildLiveView(fresh, { ...demo, allPlayers: players }, false);
    expect(view.enemies.map((row) => row.position)).toEqual(['TOP', 'JUNGLE', 'MIDDLE', 'BOTTOM', 'NONE']);
    expect(view.allies.map((row) => row.position)).toEqual(['TOP', 'JUNGLE', 'MIDDLE', 'BOTTOM', 'UTILITY']);
  });

  test('the sample game: lane opponent, fed enemy and the one who killed the player', () => {
    const { view } = buildLiveView(fresh, demoSnapshot(S), true);
    const zed = view.enemies.find((row) => row.champ?.name === 'Zed');
    expect(zed).toMatchObject({ isLaneOpp: true, killedMe: 2 });
    expect(view.enemies.filter((row) => row.isLaneOpp)).toHaveLength(1);
    expect(view.allies.filter((row) => row.isMe).map((row) => row.name)).toEqual(['You']);
    expect(view.timing).toBeDefined();
  });
});

describe('plan memory', () => {
  const item = realItem('Zhonya\'s Hourglass');
  const planWith = (changes: PlanChange[]): BuildPlan =>
    ({ slots: [{ item }, { item }], changes }) as unknown as BuildPlan;

  test.each([
    { name: '3 new on 4 old keep the 2 newest old', old: ['d', 'e', 'f', 'g'], changes: ['a', 'b', 'c'], want: ['a', 'b', 'c', 'd', 'e'] },
    { name: 'no changes keep the history', old: ['d'], changes: [], want: ['d'] },
    { name: 'six changes keep the first five', old: [], changes: ['1', '2', '3', '4', '5', '6'], want: ['1', '2', '3', '4', '5'] },
  ])('$name', ({ old, changes, want }) => {
    const memory = rememberPlan({ prevSlots: [1], changeHistory: old.map(change), pinnedThreatId: 'Zed' }, planWith(changes.map(change)));
    expect(memory.changeHistory.map((c) => c.text)).toEqual(want);
    expect(memory.prevSlots).toEqual([item.id, item.id]);
    expect(memory.pinnedThreatId).toBe('Zed');
  });

  test('no plan changes nothing', () => {
    const memory = { prevSlots: [7], changeHistory: [change('x')], pinnedThreatId: undefined };
    expect(rememberPlan(memory, undefined)).toBe(memory);
  });

  test('a second build compares with the first: the live plan after champion select', () => {
    const first = buildPregameView(fresh, draftSession());
    const second = buildLiveView({ ...fresh, memory: first.memory }, demoSnapshot(S), false);
    expect(first.memory.prevSlots).toEqual(first.view.plan?.slots.map((slot) => slot.item.id));
    expect(second.memory.changeHistory.length).toBeGreaterThan(0);
  });
});

test('the idle view carries only its phase', () => {
  expect(buildIdleView()).toEqual({ phase: 'idle', demo: false, allies: [], enemies: [], recs: [], behind: false, threats: [], idlePhase: '' });
  expect(buildIdleView('Offline').idlePhase).toBe('Offline');
});

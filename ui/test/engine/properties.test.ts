// Random snapshots that keep the fields the live client always sends (a champion name, an item
// list and a scoreboard per player): the analysis must never throw and must keep its invariants.
import fc from 'fast-check';
import { describe, expect, test } from 'vitest';
import type { Champion } from '../../src/data/catalogue';
import { antiHealItems, championClasses, coreItemsByClass, lifestealItems, threatResponseItems } from '../../src/data/knowledge';
import type { LiveEvent, LiveItem, LivePlayer, LiveScores, LiveSnapshot } from '../../src/data/game-interfaces';
import { maxPlanSlots, planBuild, type BuildPlan } from '../../src/engine/planner';
import type { Recommendation } from '../../src/engine/recommendations';
import type { Threat } from '../../src/engine/threats';
import { realStaticData } from '../fixtures/static-data';
import { analyzeLive, demoMetaStore } from '../../src/engine/live-analysis';
import { deepFrozen } from './snapshot-builders';

// The statistics store's clock: a fixed day, so the seeded statistics are the same age every run.
const sampleDay = (): number => Date.UTC(2024, 4, 20);

const S = realStaticData();
const meta = demoMetaStore(S, sampleDay);

const champions = [...new Set(S.champByName.values())];
const championNames = champions.map((c) => c.name);
const itemIds = [...S.itemById.keys()];
const itemNames = [
  ...new Set([
    ...antiHealItems,
    ...lifestealItems,
    ...Object.values(coreItemsByClass).flat(),
    ...Object.values(threatResponseItems).flatMap((byClass) => Object.values(byClass).flat()),
    "Sorcerer's Shoes",
    'Plated Steelcaps',
    'Oblivion Orb',
    'No Such Item',
  ]),
];
const playerNames = ['You', 'Alpha', 'Bravo', 'Charlie', 'Delta', 'Echo', 'Echo#EUW', 'You#1', ''];

const itemArb: fc.Arbitrary<LiveItem> = fc.record(
  {
    itemID: fc.oneof(fc.constantFrom(...itemIds), fc.integer({ min: 0, max: 1_000_000 })),
    displayName: fc.constantFrom(...itemNames),
    count: fc.nat(3),
    slot: fc.nat(6),
  },
  { requiredKeys: ['itemID'] },
);

// Kill, death and assist counts may be missing; they read as 0.
const scoresArb = fc.record(
  { kills: fc.nat(25), deaths: fc.nat(25), assists: fc.nat(40), creepScore: fc.nat(400) },
  { requiredKeys: [] },
) as fc.Arbitrary<LiveScores>;

const playerArb: fc.Arbitrary<LivePlayer> = fc.record(
  {
    championName: fc.oneof({ weight: 5, arbitrary: fc.constantFrom(...championNames) }, { weight: 1, arbitrary: fc.string() }),
    rawChampionName: fc.oneof(
      fc.constantFrom(...champions.map((c) => `game_character_displayname_${c.id}`)),
      fc.string(),
    ),
    riotIdGameName: fc.constantFrom(...playerNames),
    summonerName: fc.constantFrom(...playerNames),
    team: fc.constantFrom('ORDER', 'CHAOS', 'NEUTRAL', ''),
    level: fc.integer({ min: 0, max: 25 }),
    position: fc.constantFrom('TOP', 'JUNGLE', 'MIDDLE', 'BOTTOM', 'UTILITY', 'NONE', ''),
    items: fc.array(itemArb, { maxLength: 7 }),
    scores: scoresArb,
  },
  { requiredKeys: ['championName', 'items', 'scores'] },
);

const eventArb: fc.Arbitrary<LiveEvent> = fc.record(
  {
    EventName: fc.constantFrom('ChampionKill', 'DragonKill', 'GameStart', 'TurretKilled'),
    KillerName: fc.constantFrom(...playerNames, 'Minion_T100L0S0N0000'),
    VictimName: fc.constantFrom(...playerNames),
  },
  { requiredKeys: ['EventName'] },
);

const snapshotArb: fc.Arbitrary<LiveSnapshot> = fc.record(
  {
    activePlayer: fc.record(
      {
        riotIdGameName: fc.constantFrom(...playerNames),
        summonerName: fc.constantFrom(...playerNames),
        currentGold: fc.double({ min: 0, max: 20000, noNaN: true }),
      },
      { requiredKeys: [] },
    ),
    allPlayers: fc.array(playerArb, { maxLength: 12 }),
    events: fc.record({ Events: fc.array(eventArb, { maxLength: 40 }) }, { requiredKeys: [] }),
    gameData: fc.record({ gameTime: fc.double({ min: 0, max: 4000, noNaN: true }) }, { requiredKeys: [] }),
  },
  { requiredKeys: [] },
);

function expectRecommendationInvariants(recs: readonly Recommendation[]): void {
  expect(recs.filter((r) => r.id === 'boots')).toHaveLength(1);
  const ids = recs.map((r) => r.id);
  expect(new Set(ids).size).toBe(ids.length);
  const severities = recs.map((r) => r.severity);
  expect(severities).toEqual([...severities].sort((a, b) => b - a));
  for (const r of recs) expect(r.items.length).toBeGreaterThan(0);
}

function expectThreatInvariants(threats: readonly Threat[], pinnedId: string | undefined): void {
  const pinned = threats[0]?.manual ? 1 : 0;
  if (pinned) expect(threats[0]?.champ.id).toBe(pinnedId);
  const ranked = threats.slice(pinned);
  for (const t of ranked) expect(t.manual).toBe(false);
  for (let i = 1; i < ranked.length; i += 1) {
    const [above, below] = [ranked[i - 1] as Threat, ranked[i] as Threat];
    expect(above.score).toBeGreaterThanOrEqual(below.score);
    if (above.score === below.score) expect(above.kills).toBeGreaterThanOrEqual(below.kills);
  }
  for (const t of threats) expect(t.relevance).toBeOneOf([1, 2, 3]);
}

function expectPlanInvariants(plan: BuildPlan): void {
  const { slots } = plan;
  expect(slots.length).toBeLessThanOrEqual(maxPlanSlots);
  expect(slots.map((s) => s.order)).toEqual(slots.map((_, i) => i + 1));
  expect(new Set(slots.map((s) => s.item.id)).size).toBe(slots.length);
  const statuses = slots.map((s) => s.status).join(' ');
  expect(statuses).toMatch(/^(owned ?)*(next( planned)*)?$/);
  const next = slots.find((s) => s.status === 'next');
  expect(plan.next?.slot).toBe(next);
  expect(plan.then).toEqual(next ? slots.slice(next.order, next.order + 2) : []);
  if (plan.next) expect(plan.next.goldNeeded).toBeGreaterThanOrEqual(0);
}

describe('the live analysis on random snapshots', () => {
  test('never throws and keeps its invariants', () => {
    fc.assert(
      fc.property(
        snapshotArb,
        fc.option(fc.constantFrom(...champions.map((c) => c.id)), { nil: undefined }),
        fc.option(fc.array(fc.constantFrom(...itemIds), { maxLength: 6 }), { nil: undefined }),
        fc.boolean(),
        (snap, pinnedThreatId, prevSlots, withMeta) => {
          const result = analyzeLive(S, deepFrozen(snap), {
            meta: withMeta ? meta : undefined,
            memory: { pinnedThreatId, prevSlots: prevSlots && deepFrozen(prevSlots), changeHistory: [] },
          });
          expectThreatInvariants(result.threats, pinnedThreatId);
          if (result.me) expectRecommendationInvariants(result.recs);
          if (result.plan) expectPlanInvariants(result.plan);
        },
      ),
      { numRuns: 300 },
    );
  });
});

describe('the planner on random recommendations and inventories', () => {
  const recArb: fc.Arbitrary<Recommendation> = fc.record(
    {
      id: fc.constantFrom('boots', 'antiheal', 'pen', 'antishield', 'threat', 'qss', 'resists'),
      severity: fc.constantFrom(1, 2, 3),
      title: fc.string(),
      items: fc.array(fc.constantFrom(...itemNames), { minLength: 1, maxLength: 4 }),
      reason: fc.string(),
      slot: fc.integer({ min: -2, max: 9 }),
    },
    { requiredKeys: ['id', 'severity', 'title', 'items', 'reason'] },
  );

  test('never throws and keeps its invariants', () => {
    fc.assert(
      fc.property(
        fc.constantFrom(...champions),
        fc.constantFrom(...championClasses),
        fc.array(recArb, { maxLength: 8 }),
        fc.array(itemArb, { maxLength: 8 }),
        fc.option(fc.boolean(), { nil: undefined }),
        (me: Champion, cls, recs, owned, componentNow) => {
          const plan = planBuild({
            S,
            me,
            cls,
            recs: deepFrozen(recs),
            owned: deepFrozen(owned),
            meta,
            prevSlots: [],
            componentNow,
          });
          expectPlanInvariants(plan);
          const ownedSlots = plan.slots.filter((s) => s.status === 'owned');
          for (const s of ownedSlots) expect(owned.some((o) => o.itemID === s.item.id)).toBe(true);
        },
      ),
      { numRuns: 300 },
    );
  });
});

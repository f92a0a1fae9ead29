import { describe, expect, test } from 'vitest';
import { findItem, type StaticData } from '../../src/data/catalogue';
import { buildGameContext } from '../../src/engine/live-context';
import type { LivePlayer } from '../../src/data/game-interfaces';
import { demoItems, demoSnapshot } from '../../src/engine/demo';
import { realStaticData } from '../fixtures/static-data';
import { analyzeLive, demoMetaStore } from '../../src/engine/live-analysis';

// The statistics store's clock: a fixed day, so the seeded statistics are the same age every run.
const sampleDay = (): number => Date.UTC(2024, 4, 20);

const S = realStaticData();

/** The catalogue without one item name, as an older or newer game version might be. */
function catalogueWithout(itemName: string): StaticData {
  const key = [...S.itemByName].find(([, item]) => item.name === itemName)?.[0];
  return { ...S, itemByName: new Map([...S.itemByName].filter(([k]) => k !== key)) };
}

describe('demoSnapshot', () => {
  test('is a new record on every call, in the live format', () => {
    const first = demoSnapshot(S);
    const second = demoSnapshot(S);
    expect(second).not.toBe(first);
    expect(second.allPlayers?.[0]).not.toBe(first.allPlayers?.[0]);
    expect(second).toEqual(first);

    expect(first.activePlayer).toStrictEqual({ riotIdGameName: 'You', currentGold: 1450 });
    expect(first.gameData).toStrictEqual({ gameTime: 1247, gameMode: 'CLASSIC' });
    expect(first.events?.Events).toStrictEqual([
      { EventID: 0, EventName: 'GameStart', EventTime: 0 },
      { EventID: 1, EventName: 'ChampionKill', EventTime: 312, KillerName: 'ZedOne', VictimName: 'You' },
      { EventID: 2, EventName: 'ChampionKill', EventTime: 545, KillerName: 'ZedOne', VictimName: 'You' },
      { EventID: 3, EventName: 'DragonKill', EventTime: 604, KillerName: 'RockDad', DragonType: 'Earth' },
      { EventID: 4, EventName: 'ChampionKill', EventTime: 701, KillerName: 'You', VictimName: 'HealBot' },
      { EventID: 5, EventName: 'DragonKill', EventTime: 918, KillerName: 'RockDad', DragonType: 'Fire' },
    ]);
  });

  test('every player carries exactly the sample fields, its items resolved to ids in slot order', () => {
    const players = demoSnapshot(S).allPlayers ?? [];
    expect(players.map((p) => `${p.team} ${p.position} ${p.championName} ${p.riotIdGameName} ${p.level}`)).toEqual([
      'ORDER TOP Garen SpinToWin 12',
      'ORDER JUNGLE Lee Sin BlindMonk 11',
      'ORDER MIDDLE Lux You 11',
      'ORDER BOTTOM Caitlyn HatLady 11',
      'ORDER UTILITY Nami FishHook 10',
      'CHAOS TOP Aatrox BladeLord 13',
      'CHAOS JUNGLE Ornn RockDad 12',
      'CHAOS MIDDLE Zed ZedOne 13',
      'CHAOS BOTTOM Jinx GetExcited 11',
      'CHAOS UTILITY Soraka HealBot 10',
    ]);
    for (const p of players) {
      expect(Object.keys(p)).toEqual(['championName', 'riotIdGameName', 'riotIdTagLine', 'team', 'level', 'position', 'items', 'scores']);
      expect(p.riotIdTagLine).toBe('DEMO');
    }
    const lux = players[2] as LivePlayer;
    expect(lux.scores).toStrictEqual({ kills: 2, deaths: 4, assists: 4, creepScore: 121, wardScore: 14 });
    expect(lux.items).toStrictEqual(
      ["Sorcerer's Shoes", "Luden's Companion", 'Oblivion Orb', 'Needlessly Large Rod'].map((name, slot) => ({
        itemID: findItem(S, name)?.id,
        displayName: name,
        count: 1,
        slot,
      })),
    );
    expect(players.map((p) => p.items.length)).toEqual([2, 2, 4, 2, 1, 3, 3, 3, 2, 1]);
  });
});

describe('demoItems', () => {
  test('drops a name the catalogue lacks; the items after it keep their own slots', () => {
    const items = demoItems(S, ['Void Staff', 'No Such Item', 'Shadowflame']);
    expect(items.map((i) => [i.displayName, i.slot])).toEqual([
      ['Void Staff', 0],
      ['Shadowflame', 2],
    ]);
    expect(demoItems(S, [])).toEqual([]);
  });
});

describe('the live analysis of the sample game', () => {
  const analysis = analyzeLive(S, demoSnapshot(S), { meta: demoMetaStore(S, sampleDay) });
  const { ctx } = analysis;

  test('finds the player, the two teams and the enemy champions', () => {
    expect(ctx.me).toMatchObject({ championName: 'Lux', team: 'ORDER', position: 'MIDDLE', riotIdGameName: 'You' });
    expect(analysis.me?.name).toBe('Lux');
    expect(analysis.cls).toBe('mage');
    expect(ctx.allies.map((p) => p.championName)).toEqual(['Garen', 'Lee Sin', 'Lux', 'Caitlyn', 'Nami']);
    expect(ctx.enemies.map((p) => p.championName)).toEqual(['Aatrox', 'Ornn', 'Zed', 'Jinx', 'Soraka']);
    expect(ctx.enemyChamps.map((c) => c.name)).toEqual(['Aatrox', 'Ornn', 'Zed', 'Jinx', 'Soraka']);
  });

  test('Zed, the lane opponent, killed the player twice and is the top threat', () => {
    expect([...ctx.killedMeBy]).toEqual([['Zed', 2]]);
    expect(ctx.killedMe).toEqual({ champ: 'Zed', count: 2 });
    expect(analysis.threats[0]).toMatchObject({
      name: 'Zed',
      profile: 'adburst',
      relevance: 3,
      personLevel: true,
      killedMe: 2,
      reasons: ['killed you x2', 'your lane', '7/1'],
    });
  });

  test('kills, dragons, gold and time', () => {
    expect([ctx.killsAlly, ctx.killsEnemy]).toEqual([8, 15]);
    expect([ctx.dragonsAlly, ctx.dragonsEnemy]).toEqual([0, 2]);
    expect([ctx.myGold, ctx.gameTime]).toEqual([1450, 1247]);
    expect(analysis.timing?.earlier).toContain('your team is behind');
  });

  test('Zed is the fed enemy; Jinx qualifies too but scores lower', () => {
    expect(ctx.fed).toMatchObject({ champ: 'Zed', kills: 7, deaths: 1 });
    const snap = demoSnapshot(S);
    const withoutZed = { ...snap, allPlayers: (snap.allPlayers ?? []).filter((p) => p.championName !== 'Zed') };
    const jinx = buildGameContext(S, withoutZed).fed;
    expect(jinx).toMatchObject({ champ: 'Jinx', kills: 4 });
    expect(jinx?.score).toBeLessThan(ctx.fed?.score ?? 0);
  });

  test('two major healers and two lifesteal items, but the player already carries anti-heal', () => {
    expect(analysis.prof.healers1).toEqual(['Aatrox', 'Soraka']);
    expect(ctx.enemyLifestealCount).toBe(2);
    expect(ctx.allyGW).toBe('Oblivion Orb');
    expect(analysis.recs.filter((r) => r.id === 'antiheal')).toEqual([
      {
        id: 'antiheal',
        severity: 1,
        title: 'Anti-heal covered',
        items: ['Oblivion Orb'],
        reason:
          'An ally already has Oblivion Orb - Grievous Wounds does not stack, so keep your slots for damage unless they die first.',
      },
    ]);
  });

  test('the sample statistics hold the answer to Zed back to the third item', () => {
    expect(analysis.defRate).toBeCloseTo(5 / 60, 12);
    expect(analysis.timing).toEqual({
      slot: 3,
      componentNow: false,
      earlier: ['they keep killing you', 'your team is behind', 'you are dying more than you kill'],
      later: ['Diamond+ rarely go defensive here'],
    });
  });

  test('the plan keeps the owned boots and core item and buys the answer to Zed next', () => {
    const plan = analysis.plan;
    expect(plan?.source).toBe('data');
    expect(plan?.slots.map((s) => `${s.order} ${s.item.name} ${s.role} ${s.status}`)).toEqual([
      "1 Sorcerer's Shoes boots owned",
      "2 Luden's Companion core owned",
      "3 Zhonya's Hourglass counter next",
      '4 Void Staff counter planned',
      '5 Shadowflame core planned',
      "6 Rabadon's Deathcap core planned",
    ]);
    expect(plan?.slots[1]?.reason).toBe('Core - 83% of Diamond+ Lux games');
    expect(plan?.next?.have.map((i) => i.name)).toEqual(['Needlessly Large Rod']);
    expect(plan?.next?.missing.map((i) => i.name)).toEqual(["Seeker's Armguard"]);
    expect(plan?.next?.goldNeeded).toBe(2000);
    expect(plan?.urgent).toBeUndefined();
  });

  test('a catalogue without one sample item drops only that item', () => {
    const partial = catalogueWithout('Oblivion Orb');
    const full = demoSnapshot(S);
    const snap = demoSnapshot(partial);
    const lux = snap.allPlayers?.[2];
    expect(lux?.items.map((i) => [i.displayName, i.slot])).toEqual([
      ["Sorcerer's Shoes", 0],
      ["Luden's Companion", 1],
      ['Needlessly Large Rod', 3],
    ]);
    expect({ ...snap, allPlayers: snap.allPlayers?.filter((p) => p !== lux) }).toEqual({
      ...full,
      allPlayers: full.allPlayers?.filter((p) => p.championName !== 'Lux'),
    });
    // Without the orb nobody on the team holds anti-heal, so the two major healers call for it.
    const rec = analyzeLive(partial, snap).recs.find((r) => r.id === 'antiheal');
    expect(rec).toMatchObject({ severity: 3, title: 'Anti-heal' });
  });
});

import { describe, expect, test } from 'vitest';
import type { Item, StaticData } from '../../src/data/catalogue';
import { buildGameContext, findPlayer, heavyStackerBonusMin, playerDisplayName, stackerBonusMin } from '../../src/engine/live-context';
import type { LivePlayer, LiveSnapshot } from '../../src/data/game-interfaces';
import { realStaticData } from '../fixtures/static-data';
import {
  championKill,
  deepFrozen,
  dragonKill,
  enemy,
  itemsNamed,
  player,
  quietContext,
  scores,
  snapshot,
} from './snapshot-builders';

const S = realStaticData();

/** The real catalogue plus made-up items, for resist values no real item combination gives. */
function withItems(base: StaticData, ...extra: Item[]): StaticData {
  return { ...base, itemById: new Map([...base.itemById, ...extra.map((i) => [i.id, i] as const)]) };
}

function testItem(id: number, stats: Record<string, number>, gold = 0): Item {
  return {
    id, name: `Test item ${id}`, gold, finalForm: false, tags: [], from: [],
    plaintext: '', description: '', stats,
  };
}

describe('playerDisplayName', () => {
  test.each([
    ['the Riot id game name first', { riotIdGameName: 'Faker', summonerName: 'Hide' }, 'Faker'],
    ['the summoner name when the Riot name is empty', { riotIdGameName: '', summonerName: 'Hide' }, 'Hide'],
    ['the champion name when both are missing', {}, 'Ahri'],
    ['the champion name when both are empty', { riotIdGameName: '', summonerName: '' }, 'Ahri'],
  ])('%s', (_, names, expected) => {
    expect(playerDisplayName(player({ championName: 'Ahri', ...names }))).toBe(expected);
  });
});

describe('findPlayer', () => {
  const zed = enemy({ championName: 'Zed', summonerName: 'ZedOne', riotIdGameName: 'Shadow' });
  const jinx = enemy({ championName: 'Jinx', summonerName: 'Ze', riotIdGameName: 'Loose' });
  const lux = player({ championName: 'Lux', riotIdGameName: 'ZedOne#EUW' });
  const unnamed = player({ championName: 'Garen', summonerName: '' });

  test.each<[string, readonly LivePlayer[], string | undefined, LivePlayer | undefined]>([
    ['by Riot id game name', [zed], 'Shadow', zed],
    ['by summoner name', [zed], 'ZedOne', zed],
    ['by summoner name followed by a tag line', [zed], 'ZedOne#EUW', zed],
    ['not by the beginning of a summoner name', [zed], 'Zed', undefined],
    ['with case counting', [zed], 'zedone', undefined],
    ['an earlier prefix match before a later exact match', [jinx, lux], 'ZedOne#EUW', jinx],
    ['an exact match when it comes first', [lux, jinx], 'ZedOne#EUW', lux],
    ['nobody through an empty summoner name', [unnamed], 'Anything', undefined],
    ['nobody for an empty name', [unnamed, zed], '', undefined],
    ['nobody for a missing name', [zed], undefined, undefined],
  ])('finds %s', (_, players, name, expected) => {
    expect(findPlayer(players, name)).toBe(expected);
  });
});

describe('buildGameContext: who is who', () => {
  const garen = player({ championName: 'Garen', riotIdGameName: 'Tank' });
  const lux = player({ championName: 'Lux', riotIdGameName: 'You' });
  const zed = enemy({ championName: 'Zed', riotIdGameName: 'You2' });
  const jinx = enemy({ championName: 'Jinx', riotIdGameName: 'Same' });

  test('the active player is found by Riot id game name, even on "CHAOS"', () => {
    const ctx = buildGameContext(S, snapshot([garen, lux, zed, jinx], { me: 'Same' }));
    expect(ctx.me).toBe(jinx);
    expect(ctx.myChamp?.name).toBe('Jinx');
    expect(ctx.allies).toEqual([zed, jinx]);
    expect(ctx.enemies).toEqual([garen, lux]);
    expect(ctx.enemyChamps.map((c) => c.name)).toEqual(['Garen', 'Lux']);
  });

  test('the summoner name is used when the Riot id game name is empty', () => {
    const snap: LiveSnapshot = {
      activePlayer: { riotIdGameName: '', summonerName: 'You' },
      allPlayers: [garen, lux],
    };
    expect(buildGameContext(S, snap).me).toBe(lux);
  });

  test('an unknown active player falls back to the first "ORDER" player', () => {
    const ctx = buildGameContext(S, snapshot([zed, garen, lux], { me: 'Nobody' }));
    expect(ctx.me).toBe(garen);
    expect(ctx.allies).toEqual([garen, lux]);
    expect(ctx.enemies).toEqual([zed]);
  });

  test('without a match and without "ORDER" players there is no player and everyone is an enemy', () => {
    const ctx = buildGameContext(S, snapshot([zed, jinx], { me: 'Nobody' }));
    expect(ctx.me).toBeUndefined();
    expect(ctx.myChamp).toBeUndefined();
    expect(ctx.allies).toEqual([]);
    expect(ctx.enemies).toEqual([zed, jinx]);
    expect(ctx.myTopGold).toBe(false);
  });

  test('an empty snapshot gives empty lists, zero counts and no top gold', () => {
    expect(buildGameContext(S, {})).toEqual(quietContext());
  });

  test('gold, game time and kill totals come from the snapshot', () => {
    const ctx = buildGameContext(
      S,
      snapshot(
        [
          player({ championName: 'Lux', riotIdGameName: 'You', scores: scores(2, 1, 0) }),
          player({ championName: 'Garen', scores: scores(3) }),
          enemy({ championName: 'Zed', scores: scores(7) }),
        ],
        { me: 'You', gold: 1450.6, gameTime: 1247.25 },
      ),
    );
    expect([ctx.myGold, ctx.gameTime, ctx.killsAlly, ctx.killsEnemy]).toEqual([1450.6, 1247.25, 5, 7]);
  });
});

describe('buildGameContext: enemy champions', () => {
  test.each<[string, Partial<LivePlayer> & { championName: string }, string[]]>([
    ['a raw name with the display-name prefix', { championName: 'X', rawChampionName: 'game_character_displayname_MonkeyKing' }, ['Wukong']],
    ['the prefix in any letter case', { championName: 'X', rawChampionName: 'Game_Character_DisplayName_MonkeyKing' }, ['Wukong']],
    ['a raw name without the prefix, whole', { championName: 'X', rawChampionName: 'MonkeyKing' }, ['Wukong']],
    ['the raw name before the champion name', { championName: 'Zed', rawChampionName: 'game_character_displayname_Ahri' }, ['Ahri']],
    ['the champion name when the raw name is unknown', { championName: "Kai'Sa", rawChampionName: 'game_character_displayname_Nope' }, ["Kai'Sa"]],
    ['nobody when both names are unknown', { championName: 'Mel', rawChampionName: 'Mel' }, []],
  ])('%s', (_, fields, expected) => {
    const ctx = buildGameContext(S, snapshot([player({ championName: 'Lux' }), enemy(fields)]));
    expect(ctx.enemyChamps.map((c) => c.name)).toEqual(expected);
  });
});

describe('buildGameContext: resists and stackers', () => {
  test('totals are the champion at its level with its items; unknown champions and ids fall back', () => {
    const ctx = buildGameContext(
      S,
      snapshot([
        enemy({ championName: 'Malphite', level: 18, items: itemsNamed(S, 'Thornmail') }),
        enemy({ championName: 'Mel', level: 18, items: [...itemsNamed(S, 'Chain Vest', 'Chain Vest'), { itemID: 999999 }] }),
        enemy({ championName: 'Ornn', level: 1, items: itemsNamed(S, 'Kaenic Rookern') }),
      ]),
    );
    // Malphite: 37 base armor + 4.95 × 17 at level 18 + 70 from Thornmail.
    expect(ctx.armorStackers).toEqual([
      { champ: 'Malphite', armor: expect.closeTo(191.15, 9), mr: expect.closeTo(62.85, 9), bonusArmor: 70, bonusMR: 0 },
      { champ: 'Mel', armor: 80, mr: 0, bonusArmor: 80, bonusMR: 0 },
    ]);
    expect(ctx.mrStackers).toEqual([{ champ: 'Ornn', armor: 33, mr: 112, bonusArmor: 0, bonusMR: 80 }]);
  });

  test.each([
    ['49 armor is not a stacker', { FlatArmorMod: 49 }, 0, 0],
    ['50 armor is an armor stacker', { FlatArmorMod: stackerBonusMin }, 1, 0],
    ['49 magic resist is not a stacker', { FlatSpellBlockMod: 49 }, 0, 0],
    ['50 magic resist is a magic-resist stacker', { FlatSpellBlockMod: stackerBonusMin }, 0, 1],
  ])('%s', (_, stats, armorStackers, mrStackers) => {
    const catalogue = withItems(S, testItem(990001, stats));
    const ctx = buildGameContext(catalogue, snapshot([enemy({ championName: 'Zed', items: [{ itemID: 990001 }] })]));
    expect([ctx.armorStackers.length, ctx.mrStackers.length]).toEqual([armorStackers, mrStackers]);
  });

  test('stackers sort by total from high to low, equal totals in enemy order', () => {
    const vest = itemsNamed(S, 'Sunfire Aegis');
    const ctx = buildGameContext(
      S,
      snapshot([
        enemy({ championName: 'Mel', items: vest }),
        enemy({ championName: 'Rammus', level: 1, items: vest }),
        enemy({ championName: 'Aurora', items: vest }),
      ]),
    );
    expect(ctx.armorStackers.map((r) => [r.champ, r.armor])).toEqual([
      ['Rammus', 90],
      ['Mel', 50],
      ['Aurora', 50],
    ]);
  });

  test('the heavy stacker threshold stays above the stacker threshold', () => {
    expect([stackerBonusMin, heavyStackerBonusMin]).toEqual([50, 80]);
  });
});

describe('buildGameContext: fed enemy', () => {
  const gold2250 = ["Executioner's Calling", 'Oblivion Orb', 'Long Sword', 'Boots'];
  const gold2200 = ['Morellonomicon'];

  test.each<[string, [number, number, number], string[], number | undefined]>([
    ['4 kills and a score of exactly 8', [4, 0, 0], [], 8],
    ['4 kills, 1 death and 2250 item gold, exactly 8', [4, 1, 0], gold2250, 8],
    ['4 kills, 1 death and 2200 item gold, under 8', [4, 1, 0], gold2200, undefined],
    ['3 kills whatever the score', [3, 0, 20], gold2250, undefined],
  ])('%s', (_, [k, d, a], items, expected) => {
    const ctx = buildGameContext(S, snapshot([enemy({ championName: 'Zed', scores: scores(k, d, a), items: itemsNamed(S, ...items) })]));
    expect(ctx.fed?.score).toBe(expected);
  });

  test('the highest score wins and equal scores keep the earlier enemy', () => {
    const ctx = buildGameContext(
      S,
      snapshot([
        enemy({ championName: 'Jinx', scores: scores(4, 0, 0) }),
        enemy({ championName: 'Zed', scores: scores(5, 1, 0) }),
        enemy({ championName: 'Ahri', scores: scores(5, 0, 0) }),
        enemy({ championName: 'Lux', scores: scores(5, 0, 0) }),
      ]),
    );
    expect(ctx.fed).toEqual({ champ: 'Ahri', kills: 5, deaths: 0, score: 10 });
  });
});

describe('buildGameContext: kills on the player', () => {
  const me = player({ championName: 'Lux', riotIdGameName: 'You', summonerName: 'OldName' });
  const ally = player({ championName: 'Garen', riotIdGameName: 'Friend' });
  const zed = enemy({ championName: 'Zed', summonerName: 'ZedOne', riotIdGameName: 'Shadow' });
  const jinx = enemy({ championName: 'Jinx', riotIdGameName: 'GetExcited' });
  const players = [me, ally, zed, jinx];

  test.each<[string, ReturnType<typeof championKill>[], [string, number][], [string, number] | undefined]>([
    ['one kill lists the killer without a top killer', [championKill('Shadow', 'You')], [['Zed', 1]], undefined],
    ['a summoner name with a tag line counts', [championKill('ZedOne#EUW', 'You'), championKill('ZedOne', 'You')], [['Zed', 2]], ['Zed', 2]],
    ['the victim must be the display name, not the summoner name', [championKill('Shadow', 'OldName')], [], undefined],
    ['ally, turret and nameless kills are not counted', [
      championKill('Friend', 'You'), championKill('Turret_T2_C_05_A', 'You'), championKill('', 'You'),
      { EventName: 'ChampionKill', VictimName: 'You' },
    ], [], undefined],
    ['kills of other victims are not counted', [championKill('Shadow', 'Friend')], [], undefined],
    ['two kills each: the first killer stays on top', [
      championKill('GetExcited', 'You'), championKill('Shadow', 'You'),
      championKill('Shadow', 'You'), championKill('GetExcited', 'You'),
    ], [['Jinx', 2], ['Zed', 2]], ['Jinx', 2]],
    ['a strictly higher count takes over', [
      championKill('GetExcited', 'You'), championKill('GetExcited', 'You'),
      championKill('Shadow', 'You'), championKill('Shadow', 'You'), championKill('Shadow', 'You'),
    ], [['Jinx', 2], ['Zed', 3]], ['Zed', 3]],
  ])('%s', (_, events, by, top) => {
    const ctx = buildGameContext(S, snapshot(players, { me: 'You', events }));
    expect([...ctx.killedMeBy]).toEqual(by);
    expect(ctx.killedMe).toEqual(top && { champ: top[0], count: top[1] });
  });

  test('without a player nothing is counted', () => {
    const ctx = buildGameContext(S, snapshot([zed], { events: [championKill('Shadow', 'Zed')] }));
    expect(ctx.killedMeBy.size).toBe(0);
  });
});

describe('buildGameContext: gold, dragons and items', () => {
  test.each<[string, string[][], boolean]>([
    ['the richest ally is top gold', [['Thornmail'], ['Long Sword']], true],
    ['equal gold still counts as top', [['Oblivion Orb'], ["Executioner's Calling"], ['Oblivion Orb']], true],
    ['a richer ally takes the top', [['Oblivion Orb'], ['Thornmail']], false],
  ])('%s', (_, inventories, top) => {
    const [mine = [], ...others] = inventories;
    const players = [
      player({ championName: 'Lux', riotIdGameName: 'You', items: itemsNamed(S, ...mine) }),
      ...others.map((names) => player({ championName: 'Garen', items: itemsNamed(S, ...names) })),
      enemy({ championName: 'Zed', items: itemsNamed(S, "Rabadon's Deathcap", 'Thornmail') }),
    ];
    const ctx = buildGameContext(S, snapshot(players, { me: 'You' }));
    expect(ctx.myTopGold).toBe(top);
  });

  test('item gold counts every entry and skips ids the catalogue lacks', () => {
    const items = [...itemsNamed(S, 'Long Sword', 'Long Sword'), { itemID: 999999, displayName: 'Mystery' }];
    const ctx = buildGameContext(S, snapshot([player({ championName: 'Lux', items })]));
    expect(ctx.myItemGold).toBe(700);
  });

  test('dragons count for the killer\'s side; unknown killers are ignored', () => {
    const ctx = buildGameContext(
      S,
      snapshot(
        [player({ championName: 'Lux', riotIdGameName: 'You' }), player({ championName: 'Lee Sin', summonerName: 'Monk' }), enemy({ championName: 'Ornn', riotIdGameName: 'RockDad' })],
        { me: 'You', events: [dragonKill('Monk#EUW'), dragonKill('RockDad'), dragonKill('RockDad'), dragonKill('SRU_Dragon'), dragonKill('')] },
      ),
    );
    expect([ctx.dragonsAlly, ctx.dragonsEnemy]).toEqual([1, 2]);
  });

  test.each<[string, LivePlayer[], string | undefined]>([
    ["the player's own Oblivion Orb", [player({ championName: 'Lux', riotIdGameName: 'You', items: itemsNamed(S, 'Long Sword', 'Oblivion Orb') })], 'Oblivion Orb'],
    ['the first anti-heal name in ally order', [
      player({ championName: 'Lux', riotIdGameName: 'You', items: itemsNamed(S, 'Long Sword') }),
      player({ championName: 'Garen', items: itemsNamed(S, 'Thornmail', "Executioner's Calling") }),
      player({ championName: 'Jinx', items: itemsNamed(S, 'Mortal Reminder') }),
    ], 'Thornmail'],
    ["the client's name of an item the catalogue lacks", [player({ championName: 'Lux', items: [{ itemID: 999999, displayName: 'Morellonomicon' }] })], 'Morellonomicon'],
    ['nothing from the enemies', [player({ championName: 'Lux' }), enemy({ championName: 'Zed', items: itemsNamed(S, 'Thornmail') })], undefined],
  ])('allyGW finds %s', (_, players, expected) => {
    expect(buildGameContext(S, snapshot(players, { me: 'You' })).allyGW).toBe(expected);
  });

  test.each<[string, LivePlayer[], number]>([
    ['two copies of one item count twice', [enemy({ championName: 'Aatrox', items: itemsNamed(S, 'Bloodthirster', 'Bloodthirster') })], 2],
    ['the catalogue\'s "Blade of The Ruined King" counts', [enemy({ championName: 'Jinx', items: [{ itemID: 3153 }] })], 1],
    ['entries over all enemies, by catalogue or client name', [
      enemy({ championName: 'Aatrox', items: itemsNamed(S, "Death's Dance", 'Long Sword') }),
      enemy({ championName: 'Jinx', items: [{ itemID: 999999, displayName: 'Eclipse' }, { itemID: 999998 }] }),
    ], 2],
    ['allies do not count', [player({ championName: 'Lux', items: itemsNamed(S, 'Bloodthirster') })], 0],
  ])('enemyLifestealCount: %s', (_, players, expected) => {
    expect(buildGameContext(S, snapshot(players)).enemyLifestealCount).toBe(expected);
  });
});

describe('buildGameContext: malformed snapshots', () => {
  const good = player({ championName: 'Lux' });
  const without = (field: 'championName' | 'items' | 'scores'): LivePlayer => {
    const copy: Record<string, unknown> = { ...good };
    delete copy[field];
    return copy as unknown as LivePlayer;
  };

  test.each(['championName', 'items', 'scores'] as const)('a player without %s fails the whole call', (field) => {
    expect(() => buildGameContext(S, snapshot([good, without(field)]))).toThrow(field);
  });

  test('missing kills, deaths and assists count as 0', () => {
    const bare = { ...good, scores: {} } as unknown as LivePlayer;
    const ctx = buildGameContext(S, snapshot([bare, enemy({ championName: 'Zed', scores: { creepScore: 3 } as never })]));
    expect([ctx.killsAlly, ctx.killsEnemy, ctx.fed]).toEqual([0, 0, undefined]);
  });

  test('the snapshot is left as it was', () => {
    const snap = deepFrozen(
      snapshot(
        [
          player({ championName: 'Lux', riotIdGameName: 'You', items: itemsNamed(S, 'Oblivion Orb') }),
          enemy({ championName: 'Malphite', riotIdGameName: 'Rock', items: itemsNamed(S, 'Thornmail', 'Randuin\'s Omen') }),
          enemy({ championName: 'Ornn', items: itemsNamed(S, 'Frozen Heart', 'Sunfire Aegis') }),
        ],
        { me: 'You', events: [championKill('Rock', 'You'), championKill('Rock', 'You')] },
      ),
    );
    const ctx = buildGameContext(S, snap);
    expect(ctx.armorStackers.map((r) => r.champ)).toEqual(['Malphite', 'Ornn']);
    expect(ctx.killedMe).toEqual({ champ: 'Malphite', count: 2 });
  });
});

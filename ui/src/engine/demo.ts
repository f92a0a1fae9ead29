// A fixed sample game that runs the whole live analysis without a game: Lux in the middle lane,
// killed twice by her lane opponent Zed, facing two healers. Item names are turned into ids
// through the catalogue on every build, because the live format carries ids.
import { findItem, type StaticData } from '../data/catalogue';
import type { LiveEvent, LiveItem, LivePlayer, LiveScores, LiveSnapshot } from '../data/game-interfaces';

/** The sample game as the live client would report it. A new record on every call. */
export function demoSnapshot(S: StaticData): LiveSnapshot {
  const player = (
    team: string,
    position: string,
    championName: string,
    riotIdGameName: string,
    level: number,
    itemNames: readonly string[],
    [kills, deaths, assists, creepScore, wardScore]: readonly [number, number, number, number, number],
  ): LivePlayer =>
    demoPlayer(
      S,
      team,
      position,
      championName,
      riotIdGameName,
      level,
      itemNames,
      demoScores(kills, deaths, assists, creepScore, wardScore),
    );

  return {
    activePlayer: { riotIdGameName: 'You', currentGold: 1450 },
    allPlayers: [
      player('ORDER', 'TOP', 'Garen', 'SpinToWin', 12, ["Sterak's Gage", 'Plated Steelcaps'], [1, 3, 2, 148, 3]),
      player('ORDER', 'JUNGLE', 'Lee Sin', 'BlindMonk', 11, ['Plated Steelcaps', 'Eclipse'], [3, 2, 1, 132, 6]),
      player(
        'ORDER',
        'MIDDLE',
        'Lux',
        'You',
        11,
        ["Sorcerer's Shoes", "Luden's Companion", 'Oblivion Orb', 'Needlessly Large Rod'],
        [2, 4, 4, 121, 14],
      ),
      player('ORDER', 'BOTTOM', 'Caitlyn', 'HatLady', 11, ["Berserker's Greaves", 'Infinity Edge'], [2, 2, 3, 176, 4]),
      player('ORDER', 'UTILITY', 'Nami', 'FishHook', 10, ['Redemption'], [0, 3, 8, 24, 21]),
      player(
        'CHAOS',
        'TOP',
        'Aatrox',
        'BladeLord',
        13,
        ["Death's Dance", 'Plated Steelcaps', 'Bloodthirster'],
        [3, 2, 2, 155, 2],
      ),
      player(
        'CHAOS',
        'JUNGLE',
        'Ornn',
        'RockDad',
        12,
        ['Thornmail', "Mercury's Treads", 'Kaenic Rookern'],
        [1, 2, 6, 143, 5],
      ),
      player(
        'CHAOS',
        'MIDDLE',
        'Zed',
        'ZedOne',
        13,
        ["Youmuu's Ghostblade", 'Serrated Dirk', 'Ionian Boots of Lucidity'],
        [7, 1, 3, 181, 4],
      ),
      player('CHAOS', 'BOTTOM', 'Jinx', 'GetExcited', 11, ['Infinity Edge', "Berserker's Greaves"], [4, 2, 5, 172, 3]),
      player('CHAOS', 'UTILITY', 'Soraka', 'HealBot', 10, ['Redemption'], [0, 2, 9, 21, 24]),
    ],
    events: { Events: demoEvents() },
    gameData: { gameTime: 1247, gameMode: 'CLASSIC' },
  };
}

function demoEvents(): LiveEvent[] {
  return [
    { EventID: 0, EventName: 'GameStart', EventTime: 0 },
    { EventID: 1, EventName: 'ChampionKill', EventTime: 312, KillerName: 'ZedOne', VictimName: 'You' },
    { EventID: 2, EventName: 'ChampionKill', EventTime: 545, KillerName: 'ZedOne', VictimName: 'You' },
    { EventID: 3, EventName: 'DragonKill', EventTime: 604, KillerName: 'RockDad', DragonType: 'Earth' },
    { EventID: 4, EventName: 'ChampionKill', EventTime: 701, KillerName: 'You', VictimName: 'HealBot' },
    { EventID: 5, EventName: 'DragonKill', EventTime: 918, KillerName: 'RockDad', DragonType: 'Fire' },
  ];
}

/** One sample player, with exactly the fields the live client reports for the sample. */
export function demoPlayer(
  S: StaticData,
  team: string,
  position: string,
  championName: string,
  riotIdGameName: string,
  level: number,
  itemNames: readonly string[],
  scores: LiveScores,
): LivePlayer {
  return {
    championName,
    riotIdGameName,
    riotIdTagLine: 'DEMO',
    team,
    level,
    position,
    items: demoItems(S, itemNames),
    scores,
  };
}

/**
 * Inventory entries for item names, in slot order. A name the catalogue does not know is
 * dropped, and the items after it keep their own slot numbers.
 */
export function demoItems(S: StaticData, itemNames: readonly string[]): LiveItem[] {
  const items: LiveItem[] = [];
  itemNames.forEach((name, slot) => {
    const item = findItem(S, name);
    if (item) items.push({ itemID: item.id, displayName: item.name, count: 1, slot });
  });
  return items;
}

/** A scoreboard line. */
export function demoScores(
  kills: number,
  deaths: number,
  assists: number,
  creepScore: number,
  wardScore: number,
): LiveScores {
  return { kills, deaths, assists, creepScore, wardScore };
}

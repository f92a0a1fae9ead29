// Small builders for live snapshots, contexts and compositions, so each test states only the
// fields its case is about.
import { findItem, type StaticData } from '../../src/data/catalogue';
import type { CompositionProfile } from '../../src/data/census';
import type { GameContext, ResistEstimate } from '../../src/engine/live-context';
import type { LiveEvent, LiveItem, LivePlayer, LiveScores, LiveSnapshot } from '../../src/data/game-interfaces';

/** Inventory entries for catalogue item names; an unknown name fails the test at once. */
export function itemsNamed(S: StaticData, ...names: string[]): LiveItem[] {
  return names.map((name, slot) => {
    const item = findItem(S, name);
    if (!item) throw new Error(`test catalogue has no item named ${name}`);
    return { itemID: item.id, displayName: item.name, count: 1, slot };
  });
}

export function scores(kills = 0, deaths = 0, assists = 0): LiveScores {
  return { kills, deaths, assists, creepScore: 0, wardScore: 0 };
}

/** A player with no items and zero scores on "ORDER", unless the fields say otherwise. */
export function player(fields: Partial<LivePlayer> & { championName: string }): LivePlayer {
  return { team: 'ORDER', level: 1, position: '', items: [], scores: scores(), ...fields };
}

export function enemy(fields: Partial<LivePlayer> & { championName: string }): LivePlayer {
  return player({ team: 'CHAOS', ...fields });
}

export function championKill(killer: string, victim: string): LiveEvent {
  return { EventName: 'ChampionKill', KillerName: killer, VictimName: victim };
}

export function dragonKill(killer: string): LiveEvent {
  return { EventName: 'DragonKill', KillerName: killer, DragonType: 'Fire' };
}

/** A snapshot of the given players and events; the player at this computer is named `me`. */
export function snapshot(
  players: readonly LivePlayer[],
  options: {
    readonly me?: string;
    readonly events?: readonly LiveEvent[];
    readonly gold?: number;
    readonly gameTime?: number;
  } = {},
): LiveSnapshot {
  return {
    activePlayer: {
      ...(options.me === undefined ? {} : { riotIdGameName: options.me }),
      ...(options.gold === undefined ? {} : { currentGold: options.gold }),
    },
    allPlayers: players,
    events: { Events: options.events ?? [] },
    gameData: { gameMode: 'CLASSIC', ...(options.gameTime === undefined ? {} : { gameTime: options.gameTime }) },
  };
}

/** A composition with no damage lean and nobody in any list, unless the fields say otherwise. */
export function composition(fields: Partial<CompositionProfile> = {}): CompositionProfile {
  return {
    phys: 0.5,
    magic: 0.5,
    tru: 0,
    healers1: [],
    healers2: [],
    shielders: [],
    tanks: [],
    assassins: [],
    hardCC: [],
    suppression: [],
    ...fields,
  };
}

/** The context of a quiet game: nobody found, nothing owned, nothing counted. */
export function quietContext(fields: Partial<GameContext> = {}): GameContext {
  return {
    me: undefined,
    myChamp: undefined,
    enemies: [],
    allies: [],
    enemyChamps: [],
    myGold: 0,
    fed: undefined,
    killedMe: undefined,
    killedMeBy: new Map(),
    myItemGold: 0,
    myTopGold: false,
    armorStackers: [],
    mrStackers: [],
    enemyLifestealCount: 0,
    allyGW: undefined,
    killsAlly: 0,
    killsEnemy: 0,
    dragonsAlly: 0,
    dragonsEnemy: 0,
    gameTime: 0,
    ...fields,
  };
}

export function resists(champ: string, total: number, bonus: number): ResistEstimate {
  return { champ, armor: total, mr: total, bonusArmor: bonus, bonusMR: bonus };
}

/** A deep copy frozen at every level, so a function that writes to its input throws in tests. */
export function deepFrozen<T>(value: T): T {
  const copy = structuredClone(value);
  freezeAll(copy);
  return copy;
}

function freezeAll(value: unknown): void {
  if (typeof value !== 'object' || value === null || Object.isFrozen(value)) return;
  Object.freeze(value);
  for (const member of Object.values(value)) freezeAll(member);
}

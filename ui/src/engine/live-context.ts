// The facts of one running game, derived from one live-client snapshot.
// Pure: every call reads the whole snapshot afresh and remembers nothing.
import {
  findChampion,
  normalizeName,
  statsAtLevel,
  type Champion,
  type Item,
  type StaticData,
} from '../data/catalogue';
import type { LiveActivePlayer, LiveEvent, LivePlayer, LiveScores, LiveSnapshot } from '../data/game-interfaces';
import { flatItemStat } from '../data/item-stats';
import { antiHealItems, lifestealItems } from '../data/knowledge';

/** An enemy's resists with its items; totals fall back to the item bonuses for unknown champions. */
export interface ResistEstimate {
  readonly champ: string;
  readonly armor: number;
  readonly mr: number;
  readonly bonusArmor: number;
  readonly bonusMR: number;
}

export interface FedEnemy {
  readonly champ: string;
  readonly kills: number;
  readonly deaths: number;
  readonly score: number;
}

export interface TopKiller {
  readonly champ: string;
  readonly count: number;
}

export interface GameContext {
  readonly me: LivePlayer | undefined;
  readonly myChamp: Champion | undefined;
  readonly enemies: readonly LivePlayer[];
  readonly allies: readonly LivePlayer[];
  readonly enemyChamps: readonly Champion[];
  readonly myGold: number;
  readonly fed: FedEnemy | undefined;
  readonly killedMe: TopKiller | undefined;
  /** Kills on the player by enemy champion name, in the order of each champion's first kill. */
  readonly killedMeBy: ReadonlyMap<string, number>;
  readonly myItemGold: number;
  readonly myTopGold: boolean;
  readonly armorStackers: readonly ResistEstimate[];
  readonly mrStackers: readonly ResistEstimate[];
  readonly enemyLifestealCount: number;
  readonly allyGW: string | undefined;
  readonly killsAlly: number;
  readonly killsEnemy: number;
  readonly dragonsAlly: number;
  readonly dragonsEnemy: number;
  readonly gameTime: number;
}

/** Item armor (or magic resist) from which an enemy counts as stacking it. */
export const stackerBonusMin = 50;
/** Item armor (or magic resist) at which one stacker alone warrants penetration. */
export const heavyStackerBonusMin = 80;

const rawNamePrefix = 'game_character_displayname_';
const fedMinKills = 4;
const fedMinScore = 8;
const killedMeMinCount = 2;

/** The name a player goes by: Riot id game name, else summoner name, else champion name. */
export function playerDisplayName(player: LivePlayer): string {
  if (player.riotIdGameName) return player.riotIdGameName;
  if (player.summonerName) return player.summonerName;
  return player.championName;
}

/**
 * The first player, in list order, known by `name`. Event logs may write a summoner name with
 * more text after it (such as a tag line), so a summoner name that begins `name` also matches;
 * players are tested one by one, so an earlier prefix match wins over a later exact match.
 * Comparisons are case-sensitive. An empty name finds nobody.
 */
export function findPlayer(
  players: readonly LivePlayer[],
  name: string | undefined,
): LivePlayer | undefined {
  if (!name) return undefined;
  return players.find(
    (p) =>
      p.riotIdGameName === name ||
      p.summonerName === name ||
      (!!p.summonerName && name.startsWith(p.summonerName)),
  );
}

/** Total catalogue price of a player's items; ids the catalogue lacks add nothing. */
export function itemGoldOf(S: StaticData, player: LivePlayer): number {
  let gold = 0;
  for (const entry of player.items) gold += S.itemById.get(entry.itemID)?.gold ?? 0;
  return gold;
}

/** A player's item names in slot order: the catalogue's name, else the client's; unnamed entries drop. */
export function itemNamesOf(S: StaticData, player: LivePlayer): string[] {
  const names: string[] = [];
  for (const entry of player.items) {
    const name = S.itemById.get(entry.itemID)?.name ?? entry.displayName;
    if (name) names.push(name);
  }
  return names;
}

/**
 * Everything the views and rules need from one snapshot.
 * Throws when a player entry lacks `championName`, `items` or `scores`: such a snapshot is not
 * one the client sends in a running game, and the caller keeps its previous view instead.
 */
export function buildGameContext(S: StaticData, snap: LiveSnapshot): GameContext {
  const players = listOrEmpty(snap.allPlayers);
  players.forEach(checkPlayer);
  const events = listOrEmpty(snap.events?.Events);

  const me = findMe(players, snap.activePlayer);
  const myTeam = me ? me.team : 'ORDER';
  const allies = players.filter((p) => p.team === myTeam);
  const enemies = players.filter((p) => p.team !== myTeam);

  const enemyChamps: Champion[] = [];
  for (const enemy of enemies) {
    const champ = enemyChampion(S, enemy);
    if (champ) enemyChamps.push(champ);
  }

  const resists = enemies.map((enemy) => resistEstimateOf(S, enemy));
  const killedMeBy = killsOnPlayer(enemies, events, me);
  const myItemGold = me ? itemGoldOf(S, me) : 0;
  const dragons = dragonCounts(players, events, myTeam);

  return {
    me,
    myChamp: me ? findChampion(S, me.championName) : undefined,
    enemies,
    allies,
    enemyChamps,
    myGold: numberOr0(snap.activePlayer?.currentGold),
    fed: fedEnemyOf(S, enemies),
    killedMe: topKillerOf(killedMeBy),
    killedMeBy,
    myItemGold,
    myTopGold: !!me && allies.every((ally) => itemGoldOf(S, ally) <= myItemGold),
    armorStackers: stableSortDescending(
      resists.filter((r) => r.bonusArmor >= stackerBonusMin),
      (r) => r.armor,
    ),
    mrStackers: stableSortDescending(
      resists.filter((r) => r.bonusMR >= stackerBonusMin),
      (r) => r.mr,
    ),
    enemyLifestealCount: enemies
      .flatMap((enemy) => itemNamesOf(S, enemy))
      .filter((name) => lifestealNames.has(normalizeName(name))).length,
    allyGW: allies
      .flatMap((ally) => itemNamesOf(S, ally))
      .find((name) => antiHealNames.has(normalizeName(name))),
    killsAlly: sumKills(allies),
    killsEnemy: sumKills(enemies),
    dragonsAlly: dragons.ally,
    dragonsEnemy: dragons.enemy,
    gameTime: numberOr0(snap.gameData?.gameTime),
  };
}

// Held items are matched the way the catalogue matches names, because the game's own spelling
// can differ from the knowledge tables in letter case (item 3153 is "Blade of The Ruined King").
const antiHealNames: ReadonlySet<string> = new Set(antiHealItems.map(normalizeName));
const lifestealNames: ReadonlySet<string> = new Set(lifestealItems.map(normalizeName));

function listOrEmpty<T>(list: readonly T[] | undefined): readonly T[] {
  return Array.isArray(list) ? list : [];
}

function numberOr0(value: number | undefined): number {
  return typeof value === 'number' && Number.isFinite(value) ? value : 0;
}

function checkPlayer(player: LivePlayer, index: number): void {
  const entry = player as Partial<LivePlayer> | null;
  if (typeof entry !== 'object' || entry === null) {
    throw new Error(`live player ${index} is not a record`);
  }
  if (typeof entry.championName !== 'string') {
    throw new Error(`live player ${index} has no championName`);
  }
  if (!Array.isArray(entry.items)) throw new Error(`live player ${index} has no items`);
  if (typeof entry.scores !== 'object' || entry.scores === null) {
    throw new Error(`live player ${index} has no scores`);
  }
}

function findMe(
  players: readonly LivePlayer[],
  active: LiveActivePlayer | undefined,
): LivePlayer | undefined {
  const name = active?.riotIdGameName || active?.summonerName;
  return findPlayer(players, name) ?? players.find((p) => p.team === 'ORDER');
}

function enemyChampion(S: StaticData, enemy: LivePlayer): Champion | undefined {
  const raw = enemy.rawChampionName;
  if (raw) {
    const bare = raw.toLowerCase().startsWith(rawNamePrefix)
      ? raw.slice(rawNamePrefix.length)
      : raw;
    const champ = findChampion(S, bare);
    if (champ) return champ;
  }
  return findChampion(S, enemy.championName);
}

function resistEstimateOf(S: StaticData, enemy: LivePlayer): ResistEstimate {
  const items: Item[] = [];
  for (const entry of enemy.items) {
    const item = S.itemById.get(entry.itemID);
    if (item) items.push(item);
  }
  let bonusArmor = 0;
  let bonusMR = 0;
  for (const item of items) {
    bonusArmor += flatItemStat(item, 'armor');
    bonusMR += flatItemStat(item, 'mr');
  }
  const champ = findChampion(S, enemy.championName);
  if (!champ) return { champ: enemy.championName, armor: bonusArmor, mr: bonusMR, bonusArmor, bonusMR };
  const stats = statsAtLevel(champ, enemy.level, items);
  return { champ: enemy.championName, armor: stats.armor, mr: stats.mr, bonusArmor, bonusMR };
}

function scoreOf(scores: LiveScores, key: 'kills' | 'deaths' | 'assists'): number {
  return numberOr0(scores[key]);
}

function fedEnemyOf(S: StaticData, enemies: readonly LivePlayer[]): FedEnemy | undefined {
  let fed: FedEnemy | undefined;
  for (const enemy of enemies) {
    const kills = scoreOf(enemy.scores, 'kills');
    const deaths = scoreOf(enemy.scores, 'deaths');
    const assists = scoreOf(enemy.scores, 'assists');
    const score = kills * 2 + assists * 0.7 - deaths * 1.5 + itemGoldOf(S, enemy) / 1500;
    if (kills < fedMinKills || score < fedMinScore) continue;
    if (!fed || score > fed.score) fed = { champ: enemy.championName, kills, deaths, score };
  }
  return fed;
}

function killsOnPlayer(
  enemies: readonly LivePlayer[],
  events: readonly LiveEvent[],
  me: LivePlayer | undefined,
): Map<string, number> {
  const counts = new Map<string, number>();
  if (!me) return counts;
  const myName = playerDisplayName(me);
  for (const event of events) {
    if (event?.EventName !== 'ChampionKill' || event.VictimName !== myName) continue;
    const killer = findPlayer(enemies, event.KillerName);
    if (killer) counts.set(killer.championName, (counts.get(killer.championName) ?? 0) + 1);
  }
  return counts;
}

// Ties go to the champion that killed the player first.
function topKillerOf(killedMeBy: ReadonlyMap<string, number>): TopKiller | undefined {
  let top: TopKiller | undefined;
  for (const [champ, count] of killedMeBy) {
    if (count >= killedMeMinCount && (!top || count > top.count)) top = { champ, count };
  }
  return top;
}

function dragonCounts(
  players: readonly LivePlayer[],
  events: readonly LiveEvent[],
  myTeam: string | undefined,
): { ally: number; enemy: number } {
  let ally = 0;
  let enemy = 0;
  for (const event of events) {
    if (event?.EventName !== 'DragonKill') continue;
    const killer = findPlayer(players, event.KillerName);
    if (!killer) continue;
    if (killer.team === myTeam) ally += 1;
    else enemy += 1;
  }
  return { ally, enemy };
}

function sumKills(players: readonly LivePlayer[]): number {
  return players.reduce((sum, p) => sum + scoreOf(p.scores, 'kills'), 0);
}

// Array.prototype.sort is stable, and sorting a copy leaves the input alone.
function stableSortDescending<T>(list: readonly T[], key: (value: T) => number): T[] {
  return [...list].sort((a, b) => key(b) - key(a));
}

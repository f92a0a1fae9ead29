// The live client data API's "/liveclientdata/allgamedata" answer for a simulated game, in the
// shape real games answer with: every member a real snapshot carries, not only those the app
// reads, so the app meets the same records it will meet in a real game.
import { readFileSync } from 'node:fs';
import type { StaticData } from '../../ui/src/data/catalogue';
import type { GameState, PlayerState } from './game-state';
import type { Member, Scenario } from './scenario';

type Json = Record<string, unknown>;

interface PlayerParts {
  championStats: Json;
  fullRunes: Json;
  runes: Json;
  summonerSpells: Json;
}

// Runes, spells and the active player's stats, taken from a real game: the app reads none of
// them, and they are the same for every simulated player.
const parts = JSON.parse(
  readFileSync(new URL('./fixtures/player-parts.json', import.meta.url), 'utf8'),
) as PlayerParts;

/** What a spectator's client answers in place of the active player. */
export const spectatorError = "Spectator mode doesn't currently support this feature";

/** The trinket everybody carries in the last slot. */
const trinketId = 3340;
const trinketSlot = 6;

const livePositions: Readonly<Record<string, string>> = {
  top: 'TOP',
  jungle: 'JUNGLE',
  middle: 'MIDDLE',
  bottom: 'BOTTOM',
  utility: 'UTILITY',
};

/** The level a player reaches by a game time, roughly as games go; a scenario may set it instead. */
export function levelAt(gameTime: number): number {
  return Math.min(18, 1 + Math.floor(17 * Math.pow(Math.max(0, gameTime) / 2400, 0.75)));
}

/** Minions killed by a game time: supports leave them to their lane partner, junglers farm camps. */
function creepScoreAt(position: string, gameTime: number): number {
  const perMinute = position === 'utility' ? 1 : position === 'jungle' ? 5 : 7;
  const farming = Math.max(0, gameTime - 90);
  return Math.floor((farming / 60) * perMinute);
}

export function allGameData(scenario: Scenario, game: GameState, catalogue: StaticData, gameTime = game.time): Json {
  const me = scenario.members.find((member) => member.me);
  const state = (member: Member): PlayerState | undefined => game.players.find((p) => p.member === member.champion.id);
  // The client lists the blue side (ORDER) first, each team in its own order.
  const allySide = scenario.side;
  const enemySide = allySide === 'ORDER' ? 'CHAOS' : 'ORDER';
  const sideOf = (member: Member): string => (member.ally ? allySide : enemySide);
  const ordered = [...scenario.members].sort((a, b) => Number(sideOf(a) === 'CHAOS') - Number(sideOf(b) === 'CHAOS'));

  const allPlayers = ordered.map((member) => livePlayer(member, state(member), sideOf(member), gameTime, catalogue));
  const events = game.events.filter((event) => event.EventTime <= gameTime || event.EventName === 'GameEnd');
  const minionsSpawning = { EventID: 0, EventName: 'MinionsSpawning', EventTime: 65.0 };
  const withMinions =
    gameTime >= minionsSpawning.EventTime && events.length > 0
      ? [events[0], minionsSpawning, ...events.slice(1)]
      : events;

  return {
    activePlayer: game.spectating || !me ? { error: spectatorError } : activePlayer(me, state(me), game.gold, gameTime),
    allPlayers,
    events: { Events: withMinions.map((event, index) => ({ ...event, EventID: index })) },
    gameData: {
      gameMode: 'CLASSIC',
      gameTime,
      mapName: 'Map11',
      mapNumber: 11,
      mapTerrain: 'Default',
    },
  };
}

function riotIdOf(member: Member): Json {
  if (member.name === undefined) return {};
  return {
    riotId: `${member.name}#${member.tag}`,
    riotIdGameName: member.name,
    riotIdTagLine: member.tag,
  };
}

function summonerNameOf(member: Member): string {
  return member.name === undefined ? member.champion.name : `${member.name}#${member.tag}`;
}

function levelOf(player: PlayerState | undefined, gameTime: number): number {
  return player?.level ?? levelAt(gameTime);
}

function activePlayer(member: Member, player: PlayerState | undefined, gold: number, gameTime: number): Json {
  const id = member.champion.id;
  const level = levelOf(player, gameTime);
  const ability = (key: string, abilityLevel: number | undefined): Json => ({
    ...(abilityLevel === undefined ? {} : { abilityLevel }),
    displayName: `${member.champion.name} ${key}`,
    id: `${id}${key}`,
    rawDescription: `GeneratedTip_Spell_${id}${key}_Description`,
    rawDisplayName: `GeneratedTip_Spell_${id}${key}_DisplayName`,
  });
  const basic = Math.min(5, Math.ceil(level / 3));
  return {
    abilities: {
      E: ability('E', basic),
      Passive: ability('P', undefined),
      Q: ability('Q', basic),
      R: ability('R', Math.min(3, Math.floor(level / 5))),
      W: ability('W', basic),
    },
    championStats: parts.championStats,
    currentGold: gold,
    fullRunes: parts.fullRunes,
    level,
    ...riotIdOf(member),
    summonerName: summonerNameOf(member),
    teamRelativeColors: true,
  };
}

function livePlayer(member: Member, player: PlayerState | undefined, team: string, gameTime: number, catalogue: StaticData): Json {
  const id = member.champion.id;
  const items = [...(player?.items ?? []).slice(0, trinketSlot).entries()].map(([slot, itemId]) =>
    liveItem(itemId, slot, catalogue),
  );
  items.push(liveItem(trinketId, trinketSlot, catalogue));
  return {
    championName: member.champion.name,
    isBot: member.bot,
    isDead: false,
    items,
    level: levelOf(player, gameTime),
    position: livePositions[member.position] ?? '',
    rawChampionName: `game_character_displayname_${id}`,
    rawSkinName: `game_character_skin_displayname_${id}_0`,
    respawnTimer: 0.0,
    ...riotIdOf(member),
    runes: parts.runes,
    scores: {
      assists: player?.assists ?? 0,
      creepScore: creepScoreAt(member.position, gameTime),
      deaths: player?.deaths ?? 0,
      kills: player?.kills ?? 0,
      wardScore: Math.floor(gameTime / 120),
    },
    skinID: 0,
    summonerName: summonerNameOf(member),
    summonerSpells: parts.summonerSpells,
    team,
  };
}

function liveItem(itemId: number, slot: number, catalogue: StaticData): Json {
  const item = catalogue.itemById.get(itemId);
  const consumable = item?.tags.includes('Consumable') ?? false;
  return {
    canUse: consumable || itemId === trinketId,
    consumable,
    count: 1,
    displayName: item?.name ?? '',
    itemID: itemId,
    price: item?.gold ?? 0,
    rawDescription: `GeneratedTip_Item_${itemId}_Description`,
    rawDisplayName: `Item_${itemId}_Name`,
    slot,
  };
}

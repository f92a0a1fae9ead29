// The game's two local interfaces as the app reads them: the paths it asks for and the answers'
// shapes, as far as they are read. The poll, the simulator that stands in for the game, and the
// end-to-end and measurement programs all take them from here.

/** The live client data API's snapshot of the running game (at 127.0.0.1:2999). */
export const livePath = '/liveclientdata/allgamedata';
/** The game client's phase of the game flow, as JSON text. */
export const gameflowPath = '/lol-gameflow/v1/gameflow-phase';
/** The game client's champion-select session; answers only during champion select. */
export const sessionPath = '/lol-champ-select/v1/session';

/** One inventory entry. An entry counts once whatever its `count`. */
export interface LiveItem {
  readonly itemID: number;
  readonly displayName?: string;
  readonly count?: number;
  readonly slot?: number;
}

/** A player's scoreboard line. A missing kill, death or assist count reads as 0. */
export interface LiveScores {
  readonly kills: number;
  readonly deaths: number;
  readonly assists: number;
  readonly creepScore?: number;
  readonly wardScore?: number;
}

/** One entry of the snapshot's `allPlayers`. */
export interface LivePlayer {
  readonly championName: string;
  readonly rawChampionName?: string;
  readonly riotIdGameName?: string;
  readonly summonerName?: string;
  readonly riotIdTagLine?: string;
  /** "ORDER" or "CHAOS". */
  readonly team?: string;
  readonly level?: number;
  /** "TOP", "JUNGLE", "MIDDLE", "BOTTOM", "UTILITY", or anything else for none of these. */
  readonly position?: string;
  readonly items: readonly LiveItem[];
  readonly scores: LiveScores;
}

/** One entry of the game's event log; only "ChampionKill" and "DragonKill" are acted on. */
export interface LiveEvent {
  readonly EventName?: string;
  readonly KillerName?: string;
  readonly VictimName?: string;
  readonly EventID?: number;
  readonly EventTime?: number;
  readonly DragonType?: string;
}

export interface LiveActivePlayer {
  readonly riotIdGameName?: string;
  readonly summonerName?: string;
  readonly currentGold?: number;
}

/** The live client's all-game-data snapshot, as far as it is read. */
export interface LiveSnapshot {
  readonly activePlayer?: LiveActivePlayer;
  readonly allPlayers?: readonly LivePlayer[];
  readonly events?: { readonly Events?: readonly LiveEvent[] };
  readonly gameData?: { readonly gameTime?: number; readonly gameMode?: string };
}

/** One member of a champion-select team, as far as it is read. */
export interface ChampSelectMember {
  readonly cellId?: number;
  /** The champion's numeric key; 0 or absent while none is picked or revealed. */
  readonly championId?: number;
  /** Lower case ("top", "utility"), empty or absent. */
  readonly assignedPosition?: string;
}

/** The champion-select session, as far as it is read. */
export interface ChampSelectSession {
  readonly myTeam?: readonly ChampSelectMember[];
  readonly theirTeam?: readonly ChampSelectMember[];
  readonly localPlayerCellId?: number;
}

// The simulated world after each step of a scenario. Steps only say what changes, so the state
// at a step is the fold of every step up to it; computing all of them up front lets the
// simulator seek to any step, backwards too, without replaying effects.
import type { StaticData } from '../../ui/src/data/catalogue';
import type { GameResult, LiveMode, MemberRef, Scenario, Step } from './scenario';

export interface PlayerState {
  readonly member: MemberRef;
  /** Inventory item ids in slot order. */
  readonly items: readonly number[];
  readonly kills: number;
  readonly deaths: number;
  readonly assists: number;
  /** Set by a scenario; otherwise the level follows the game time. */
  readonly level: number | undefined;
}

/** One entry of the game's event log, kept as the live API writes it. */
export type GameEvent = Readonly<Record<string, string | number | readonly string[]>> & {
  readonly EventName: string;
  readonly EventTime: number;
};

export interface GameState {
  readonly time: number;
  readonly gold: number;
  readonly spectating: boolean;
  readonly players: readonly PlayerState[];
  readonly events: readonly GameEvent[];
  readonly result: GameResult | undefined;
}

export interface WorldState {
  readonly step: string;
  readonly clientRunning: boolean;
  /** Counts client starts: a new value means a new port, password and lockfile. */
  readonly clientGeneration: number;
  /** The game-flow phase; a client that starts begins in "None". */
  readonly phase: string;
  /** Members whose champion champion select shows, in reveal order. */
  readonly revealed: readonly MemberRef[];
  readonly live: LiveMode;
  readonly game: GameState;
}

/** Gold in hand when the game starts. */
const startingGold = 500;
/** The first event of every game, a moment after the clock starts. */
const gameStartTime = 0.03;

export function initialWorld(scenario: Scenario): WorldState {
  return {
    step: '',
    clientRunning: false,
    clientGeneration: 0,
    phase: 'None',
    revealed: [],
    live: 'off',
    game: {
      time: 0,
      gold: startingGold,
      spectating: false,
      players: scenario.members.map((member) => ({
        member: member.champion.id,
        items: [],
        kills: 0,
        deaths: 0,
        assists: 0,
        level: undefined,
      })),
      events: [],
      result: undefined,
    },
  };
}

/** The state after each step, in step order. */
export function worldTimeline(scenario: Scenario, catalogue: StaticData): WorldState[] {
  const states: WorldState[] = [];
  let state = initialWorld(scenario);
  for (const step of scenario.steps) {
    state = applyStep(state, step, scenario, catalogue);
    states.push(state);
  }
  return states;
}

export function applyStep(state: WorldState, step: Step, scenario: Scenario, catalogue: StaticData): WorldState {
  let { clientRunning, clientGeneration, phase } = state;
  if (step.client === 'none') {
    clientRunning = false;
    phase = 'None';
  } else if (step.client === 'restart' || (step.client === 'running' && !clientRunning)) {
    clientRunning = true;
    clientGeneration += 1;
    if (step.client === 'running') phase = 'None';
  }
  if (step.phase !== undefined) phase = step.phase;

  const revealed = [...state.revealed, ...step.picks.filter((pick) => !state.revealed.includes(pick))];
  const live = step.live ?? state.live;
  return {
    step: step.name,
    clientRunning,
    clientGeneration,
    phase,
    revealed,
    live,
    game: playGame(state.game, step, scenario, catalogue, live !== 'off' && state.live === 'off'),
  };
}

function playGame(game: GameState, step: Step, scenario: Scenario, catalogue: StaticData, starting: boolean): GameState {
  const time = Math.max(game.time, step.gameTime ?? game.time);
  const events: GameEvent[] = [...game.events];
  const addEvent = (fields: Record<string, string | number | readonly string[]> & { EventName: string }): void => {
    events.push({ EventID: events.length, EventTime: time, ...fields } as GameEvent);
  };
  if (starting && events.length === 0) events.push({ EventID: 0, EventName: 'GameStart', EventTime: gameStartTime });

  const players = new Map(game.players.map((player) => [player.member, { ...player }]));
  const player = (ref: MemberRef): { -readonly [K in keyof PlayerState]: PlayerState[K] } => {
    const found = players.get(ref);
    if (!found) throw new Error(`no player ${ref}`);
    return found;
  };
  const nameOf = (ref: MemberRef): string => eventName(scenario, ref);

  for (const { member, items } of step.sell) {
    for (const id of items) player(member).items = withoutOne(player(member).items, id);
  }
  for (const { member, items } of step.buy) {
    for (const id of items) player(member).items = buy(player(member).items, id, catalogue);
  }
  for (const kill of step.kills) {
    const firstBlood = !events.some((event) => event.EventName === 'ChampionKill');
    player(kill.killer).kills += 1;
    player(kill.victim).deaths += 1;
    for (const assister of kill.assisters) player(assister).assists += 1;
    addEvent({
      EventName: 'ChampionKill',
      Assisters: kill.assisters.map(nameOf),
      KillerName: nameOf(kill.killer),
      VictimName: nameOf(kill.victim),
    });
    if (firstBlood) addEvent({ EventName: 'FirstBlood', Recipient: nameOf(kill.killer) });
  }
  for (const dragon of step.dragons) {
    addEvent({ EventName: 'DragonKill', Assisters: [], DragonType: dragon.type, KillerName: nameOf(dragon.killer), Stolen: 'False' });
  }
  for (const [member, level] of step.levels) player(member).level = level;
  if (step.end !== undefined && game.result === undefined) addEvent({ EventName: 'GameEnd', Result: step.end });

  return {
    time,
    gold: step.gold ?? game.gold,
    spectating: step.spectating ?? game.spectating,
    players: game.players.map((p) => players.get(p.member) ?? p),
    events,
    result: game.result ?? step.end,
  };
}

/** The name under which the live API's event log names a player: the Riot ID name, else (bots) the summoner name. */
export function eventName(scenario: Scenario, ref: MemberRef): string {
  const member = scenario.members.find((m) => m.champion.id === ref);
  if (!member) throw new Error(`no player ${ref}`);
  return member.name ?? member.champion.name;
}

/**
 * An inventory after buying an item: the item's components that are held are spent on it, as
 * the shop does, so a scenario can buy "B. F. Sword" and later "Infinity Edge" in one slot.
 */
export function buy(items: readonly number[], id: number, catalogue: StaticData): number[] {
  let left = [...items];
  const spend = (itemId: number): void => {
    for (const component of catalogue.itemById.get(itemId)?.from ?? []) {
      if (left.includes(component)) left = withoutOne(left, component);
      else spend(component);
    }
  };
  spend(id);
  return [...left, id];
}

function withoutOne(items: readonly number[], id: number): number[] {
  const at = items.indexOf(id);
  return at < 0 ? [...items] : [...items.slice(0, at), ...items.slice(at + 1)];
}

// One poll of the loop and the pin, over the controller's state record. The page wires them to
// the bridge and the render dispatch; tests drive them with a scripted game.
import { isJsonObject } from '../data/json-object';
import { demoSnapshot } from '../engine/demo';
import type { LiveSnapshot } from '../engine/live-context';
import { buildIdleView, buildLiveView, buildPregameView, type BuildInput, type BuiltView } from './view-builders';
import type { ChampSelectSession, ControllerState, ViewState } from './view-state';
import type { ArgsParameter, CommandArgs, CommandName } from '../shell/core';

/** Delays of the poll chain, in milliseconds. */
export const pollDelays = {
  live: 1000,
  champSelect: 2000,
  gameStarting: 1500,
  idle: 2500,
  failure: 2500,
  demo: 60000,
} as const;

export const livePath = '/liveclientdata/allgamedata';
export const gameflowPath = '/lol-gameflow/v1/gameflow-phase';
export const sessionPath = '/lol-champ-select/v1/session';

/** What a poll needs from the page: command values (undefined on failure) and a redraw. */
export interface PollEnv {
  callData<Command extends CommandName>(name: Command, ...args: ArgsParameter<CommandArgs<Command>>): Promise<unknown>;
  render(): void;
}

/**
 * One poll: settles the phase, stores the new view state and redraws. Gives the delay until the
 * next poll. A failure anywhere leaves the view state as it was and gives the failure delay.
 */
export async function runPoll(state: ControllerState, env: PollEnv): Promise<number> {
  try {
    return await pollBranches(state, env);
  } catch {
    return pollDelays.failure;
  }
}

async function pollBranches(state: ControllerState, env: PollEnv): Promise<number> {
  const S = state.staticData;
  if (!S) throw new Error('no catalogue');
  if (state.demoMode) {
    state.lastSnapshot = demoSnapshot(S);
    show(state, env, buildLiveView(buildInput(state), state.lastSnapshot, true));
    return pollDelays.demo;
  }

  const live = await env.callData('live_get', { path: livePath });
  if (isRunningGame(live)) {
    state.lastSession = undefined;
    state.lastSnapshot = live;
    show(state, env, buildLiveView(buildInput(state), live, false));
    return pollDelays.live;
  }

  const phaseData = await env.callData('lcu_get', { path: gameflowPath });
  const phase = typeof phaseData === 'string' ? phaseData : undefined;
  if (phase === 'ChampSelect') {
    const session = await env.callData('lcu_get', { path: sessionPath });
    if (isJsonObject(session)) {
      state.lastSession = session as ChampSelectSession;
      show(state, env, buildPregameView(buildInput(state), state.lastSession));
      return pollDelays.champSelect;
    }
  } else if (phase === 'GameStart' || phase === 'InProgress') {
    if (state.lastSession) show(state, env, buildPregameView(buildInput(state), state.lastSession));
    else setView(state, env, buildIdleView(phase));
    return pollDelays.gameStarting;
  }

  // Outside champion select and games, or the client cannot be reached: forget the plan and pin.
  state.prevSlots = undefined;
  state.changeHistory = [];
  state.pinnedThreatId = undefined;
  state.lastSession = undefined;
  setView(state, env, buildIdleView(phase ?? ''));
  return pollDelays.idle;
}

/** A snapshot whose `allPlayers` lists at least one player means a game is running. */
function isRunningGame(data: unknown): data is LiveSnapshot {
  if (!isJsonObject(data)) return false;
  const players = data['allPlayers'];
  return Array.isArray(players) && players.length > 0;
}

/**
 * Pins the enemy champion, or unpins it when it is the pinned one, and rebuilds the view from the
 * kept snapshot or session. Starts no poll.
 *
 * The kept snapshot or session is the last one answered, even when its analysis failed and the
 * view still shows an older one; a rebuild that fails in the same way leaves that view as it is,
 * as a failed poll does, and the pin is applied by the next view that builds.
 */
export function togglePinIn(state: ControllerState, env: Pick<PollEnv, 'render'>, championId: string): void {
  state.pinnedThreatId = state.pinnedThreatId === championId ? undefined : championId;
  const view = state.viewState;
  if (!view) return;
  let rebuilt: BuiltView | undefined;
  try {
    if (view.phase === 'live' && state.lastSnapshot) rebuilt = buildLiveView(buildInput(state), state.lastSnapshot, view.demo);
    else if (view.phase === 'pregame' && state.lastSession) rebuilt = buildPregameView(buildInput(state), state.lastSession);
  } catch {
    return;
  }
  if (rebuilt) show(state, env, rebuilt);
  else env.render();
}

function buildInput(state: ControllerState): BuildInput {
  const S = state.staticData;
  if (!S) throw new Error('no catalogue');
  return {
    S,
    meta: state.metaStore,
    pinnedThreatId: state.pinnedThreatId,
    memory: { prevSlots: state.prevSlots, changeHistory: state.changeHistory },
  };
}

function show(state: ControllerState, env: Pick<PollEnv, 'render'>, built: BuiltView): void {
  state.prevSlots = built.memory.prevSlots;
  state.changeHistory = built.memory.changeHistory;
  setView(state, env, built.view);
}

function setView(state: ControllerState, env: Pick<PollEnv, 'render'>, view: ViewState): void {
  state.viewState = view;
  env.render();
}

/** A controller state as the page starts it. */
export function initialState(demoMode: boolean, shellPresent: boolean): ControllerState {
  return {
    demoMode,
    shellPresent,
    staticData: undefined,
    metaStore: undefined,
    viewState: undefined,
    currentTab: 'teams',
    lastSnapshot: undefined,
    lastSession: undefined,
    pinnedThreatId: undefined,
    prevSlots: undefined,
    changeHistory: [],
    pollTimer: undefined,
  };
}

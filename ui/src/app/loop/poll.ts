// One poll of the loop and the pin, over the controller's state record. Each records in the state
// what later polls and pins rebuild from (the snapshot, the session, the plan memory, the pin) as
// soon as it is known, and gives back what it decided; the controller shows it and arms the next
// poll. The page wires the poll to the bridge; tests drive it with a scripted game.
import { gameflowPath, livePath, sessionPath, type ChampSelectSession, type LiveSnapshot } from '../../data/game-interfaces';
import { isJsonObject } from '../../data/json-object';
import { demoSnapshot } from '../../engine/demo';
import type { ArgsParameter, CommandArgs, CommandName } from '../../shell/core';
import { buildIdleView, buildLiveView, buildPregameView, type BuildInput, type BuiltView } from '../views/view-builders';
import type { ViewState } from '../views/view-state';
import type { ControllerState } from './controller-state';

/** Delays of the poll chain, in milliseconds. */
export const pollDelays = {
  live: 1000,
  champSelect: 2000,
  gameStarting: 1500,
  idle: 2500,
  failure: 2500,
  demo: 60000,
} as const;

/** What a poll needs from the page: command values, undefined on failure. */
export interface PollEnv {
  callData<Command extends CommandName>(name: Command, ...args: ArgsParameter<CommandArgs<Command>>): Promise<unknown>;
}

/** What one poll decided: the view to show (none after a failure: the drawn one stays) and the wait until the next poll. */
export interface PollDecision {
  readonly view: ViewState | undefined;
  readonly delayMs: number;
}

/**
 * One poll: settles the phase and builds its view. A failure anywhere gives no view and the
 * failure delay; what was recorded before it stays recorded.
 */
export async function runPoll(state: ControllerState, env: PollEnv): Promise<PollDecision> {
  try {
    return await pollBranches(state, env);
  } catch {
    return { view: undefined, delayMs: pollDelays.failure };
  }
}

/**
 * Hands a poll's view to `show`, which stores and draws it, and gives the delay until the next
 * poll: a view that fails to draw counts as a failed poll.
 */
export function showDecision(decided: PollDecision, show: (view: ViewState) => void): number {
  if (decided.view === undefined) return decided.delayMs;
  try {
    show(decided.view);
    return decided.delayMs;
  } catch {
    return pollDelays.failure;
  }
}

async function pollBranches(state: ControllerState, env: PollEnv): Promise<PollDecision> {
  const S = state.staticData;
  if (!S) throw new Error('no catalogue');
  if (state.demoMode) {
    state.lastSnapshot = demoSnapshot(S);
    return { view: remembered(state, buildLiveView(buildInput(state), state.lastSnapshot, true)), delayMs: pollDelays.demo };
  }

  const live = await env.callData('live_get', { path: livePath });
  if (isRunningGame(live)) {
    state.lastSession = undefined;
    state.lastSnapshot = live;
    return { view: remembered(state, buildLiveView(buildInput(state), live, false)), delayMs: pollDelays.live };
  }

  const phaseData = await env.callData('lcu_get', { path: gameflowPath });
  const phase = typeof phaseData === 'string' ? phaseData : undefined;
  if (phase === 'ChampSelect') {
    const session = await env.callData('lcu_get', { path: sessionPath });
    if (isJsonObject(session)) {
      state.lastSession = session as ChampSelectSession;
      return { view: remembered(state, buildPregameView(buildInput(state), state.lastSession)), delayMs: pollDelays.champSelect };
    }
  } else if (phase === 'GameStart' || phase === 'InProgress') {
    const view = state.lastSession ? remembered(state, buildPregameView(buildInput(state), state.lastSession)) : buildIdleView(phase);
    return { view, delayMs: pollDelays.gameStarting };
  }

  // Outside champion select and games, or the client cannot be reached: forget the plan and pin.
  state.prevSlots = undefined;
  state.changeHistory = [];
  state.pinnedThreatId = undefined;
  state.lastSession = undefined;
  return { view: buildIdleView(phase ?? ''), delayMs: pollDelays.idle };
}

/** A snapshot whose `allPlayers` lists at least one player means a game is running. */
function isRunningGame(data: unknown): data is LiveSnapshot {
  if (!isJsonObject(data)) return false;
  const players = data['allPlayers'];
  return Array.isArray(players) && players.length > 0;
}

/**
 * Pins the enemy champion, or unpins it when it is the pinned one, and gives the view to show:
 * rebuilt from the kept snapshot or session, or the current one when there is nothing to rebuild
 * from. Gives none (nothing to draw) before the first view. Starts no poll.
 *
 * The kept snapshot or session is the last one answered, even when its analysis failed and the
 * view still shows an older one; a rebuild that fails in the same way gives none and leaves that
 * view as it is, as a failed poll does, and the pin is applied by the next view that builds.
 */
export function togglePinIn(state: ControllerState, championId: string): ViewState | undefined {
  state.pinnedThreatId = state.pinnedThreatId === championId ? undefined : championId;
  const view = state.viewState;
  if (!view) return undefined;
  let rebuilt: BuiltView | undefined;
  try {
    if (view.phase === 'live' && state.lastSnapshot) rebuilt = buildLiveView(buildInput(state), state.lastSnapshot, view.demo);
    else if (view.phase === 'pregame' && state.lastSession) rebuilt = buildPregameView(buildInput(state), state.lastSession);
  } catch {
    return undefined;
  }
  return rebuilt ? remembered(state, rebuilt) : view;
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

/** Keeps the plan memory of a built view, and gives its view. */
function remembered(state: ControllerState, built: BuiltView): ViewState {
  state.prevSlots = built.memory.prevSlots;
  state.changeHistory = built.memory.changeHistory;
  return built.view;
}

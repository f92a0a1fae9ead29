// One poll of the loop and the pin. Each reads the controller's state and writes none of it: it
// gives back what it decided (the view to show, and for a poll the wait until the next one) and
// what later polls and pins rebuild from (the answers kept, the plan memory, the pin), which the
// controller keeps. The page wires the poll to the bridge; tests drive it with a scripted game.
import { gameflowPath, livePath, sessionPath, type ChampSelectSession, type LiveSnapshot } from '../../data/game-interfaces';
import { isJsonObject } from '../../data/json-object';
import { demoSnapshot } from '../../engine/demo';
import type { ArgsParameter, CommandArgs, CommandName } from '../../shell/core';
import { buildIdleView, buildLiveView, buildPregameView, type BuildInput, type BuiltView } from '../views/view-builders';
import type { ClientProblem, ViewState } from '../views/view-state';
import { sameValue } from '../dom/same-value';
import { clientProblemOf } from './client-failure';
import type { CommandResult } from './commands';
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

/** What a poll needs from the page: command results, a failure with the host's text. */
export interface PollEnv {
  call<Command extends CommandName>(name: Command, ...args: ArgsParameter<CommandArgs<Command>>): Promise<CommandResult>;
}

/** The members of the controller's state a poll or a pin changed, with their new values. */
export type Learned = Partial<Pick<ControllerState, 'lastSnapshot' | 'liveBuild' | 'lastSession' | 'prevSlots' | 'changeHistory' | 'pinnedThreatId'>>;

/** What a pin decided: the view to show (none: nothing to draw) and what the state keeps. */
export interface PinOutcome {
  readonly view: ViewState | undefined;
  readonly learned: Learned;
}

/** What one poll decided: as a pin, and the wait until the next poll. */
export interface PollDecision extends PinOutcome {
  readonly delayMs: number;
}

/**
 * One poll: settles the phase and builds its view. A failure anywhere gives no view and the
 * failure delay; what the poll learned before it is still kept.
 */
export async function runPoll(state: Readonly<ControllerState>, env: PollEnv): Promise<PollDecision> {
  const learned: Learned = {};
  try {
    return await pollBranches(state, env, learned);
  } catch {
    return { view: undefined, delayMs: pollDelays.failure, learned };
  }
}

/**
 * Keeps what a poll or a pin learned in the controller's state and hands its view, if any, to
 * `show`, which stores and draws it. False when showing it failed.
 */
export function adopt(state: ControllerState, outcome: PinOutcome, show: (view: ViewState) => void): boolean {
  Object.assign(state, outcome.learned);
  if (outcome.view === undefined) return true;
  try {
    show(outcome.view);
    return true;
  } catch {
    // Not on screen: the same answer next time must build it again.
    state.liveBuild = undefined;
    return false;
  }
}

async function pollBranches(state: Readonly<ControllerState>, env: PollEnv, learned: Learned): Promise<PollDecision> {
  const decided = (view: ViewState, delayMs: number): PollDecision => ({ view, delayMs, learned });
  const S = state.staticData;
  if (!S) throw new Error('no catalogue');
  if (state.demoMode) {
    const demo = demoSnapshot(S);
    learned.lastSnapshot = demo;
    return decided(remember(learned, buildLiveView(buildInput(state), demo, true)), pollDelays.demo);
  }

  const live = await env.call('live_get', { path: livePath });
  if (live.ok && isRunningGame(live.data)) {
    const input = buildInput(state);
    // A paused game answers the same, poll after poll: the view on screen already shows it.
    if (isShownBuild(state, live.data, input)) return { view: undefined, delayMs: pollDelays.live, learned };
    learned.lastSession = undefined;
    learned.lastSnapshot = live.data;
    const view = remember(learned, buildLiveView(input, live.data, false));
    learned.liveBuild = { snapshot: live.data, input, view };
    return decided(view, pollDelays.live);
  }

  const phaseResult = await env.call('lcu_get', { path: gameflowPath });
  const phase = phaseResult.ok && typeof phaseResult.data === 'string' ? phaseResult.data : undefined;
  // Why the client could not be used, for the idle page: the last call of this poll that failed.
  let problemResult = phaseResult;
  if (phase === 'ChampSelect') {
    const session = await env.call('lcu_get', { path: sessionPath });
    if (session.ok && isJsonObject(session.data)) {
      const kept = session.data as ChampSelectSession;
      learned.lastSession = kept;
      return decided(remember(learned, buildPregameView(buildInput(state), kept)), pollDelays.champSelect);
    }
    problemResult = session;
  } else if (phase === 'GameStart' || phase === 'InProgress') {
    // A game shown live whose live call failed this once (slow past its limit, reconnecting,
    // paused) stays on screen as it is, as after a failed poll, and is asked again soon.
    const shown = state.viewState;
    if (!live.ok && shown?.phase === 'live' && !shown.demo) return { view: undefined, delayMs: pollDelays.gameStarting, learned };
    const kept = state.lastSession;
    const view = kept ? remember(learned, buildPregameView(buildInput(state), kept)) : buildIdleView(phase);
    return decided(view, pollDelays.gameStarting);
  }

  // Outside champion select and games, or the client cannot be reached: forget the plan and pin.
  Object.assign(learned, { prevSlots: undefined, changeHistory: [], pinnedThreatId: undefined, lastSession: undefined });
  return decided(buildIdleView(phase ?? '', problemOf(problemResult)), pollDelays.idle);
}

/** The client problem a call's result shows: its failure's, or an answer of the wrong shape. */
function problemOf(result: CommandResult): ClientProblem | undefined {
  if (!result.ok) return clientProblemOf(result.err);
  return isJsonObject(result.data) || typeof result.data === 'string' ? undefined : 'not-understood';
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
export function togglePinIn(state: Readonly<ControllerState>, championId: string): PinOutcome {
  const pinnedThreatId = state.pinnedThreatId === championId ? undefined : championId;
  const learned: Learned = { pinnedThreatId };
  const view = state.viewState;
  if (!view) return { view: undefined, learned };
  let rebuilt: BuiltView | undefined;
  try {
    const input = buildInput({ ...state, pinnedThreatId });
    if (view.phase === 'live' && state.lastSnapshot) rebuilt = buildLiveView(input, state.lastSnapshot, view.demo);
    else if (view.phase === 'pregame' && state.lastSession) rebuilt = buildPregameView(input, state.lastSession);
  } catch {
    return { view: undefined, learned };
  }
  return { view: rebuilt ? remember(learned, rebuilt) : view, learned };
}

function buildInput(state: Readonly<ControllerState>): BuildInput {
  const S = state.staticData;
  if (!S) throw new Error('no catalogue');
  return {
    S,
    meta: state.metaStore,
    pinnedThreatId: state.pinnedThreatId,
    memory: { prevSlots: state.prevSlots, changeHistory: state.changeHistory },
  };
}

/**
 * Whether the view on screen was built from this very answer (the same value: the poll's calls give
 * an unchanged answer's value again) with inputs equal to these, so that building it again would
 * give the same view. The plan memory is among the inputs: a view is only taken as settled once
 * building it left the memory as it found it.
 */
function isShownBuild(state: Readonly<ControllerState>, snapshot: LiveSnapshot, input: BuildInput): boolean {
  const last = state.liveBuild;
  if (!last || last.snapshot !== snapshot || last.view !== state.viewState) return false;
  const before = last.input;
  return (
    before.S === input.S &&
    before.meta === input.meta &&
    before.pinnedThreatId === input.pinnedThreatId &&
    before.memory.changeHistory === input.memory.changeHistory &&
    sameValue(before.memory.prevSlots, input.memory.prevSlots)
  );
}

/** Notes the plan memory of a built view, and gives its view. */
function remember(learned: Learned, built: BuiltView): ViewState {
  learned.prevSlots = built.memory.prevSlots;
  learned.changeHistory = built.memory.changeHistory;
  return built.view;
}

// One poll of the loop and the pin. Each reads the controller's state and writes none of it: a
// poll asks the game what it is doing, then builds the view of what it heard, and gives back the
// view to show, the plan memory after it, the wait until the next poll and the game's answers that
// later polls and pins rebuild from; a pin gives back the view and the memory. The controller keeps
// them. The page wires the poll to the bridge; tests drive it with a scripted game.
import type { StaticData } from '../../data/catalogue';
import { gameflowPath, livePath, sessionPath, type ChampSelectSession, type LiveSnapshot } from '../../data/game-interfaces';
import { isJsonObject } from '../../data/json-object';
import { demoSnapshot } from '../../engine/demo';
import type { ArgsParameter, CommandArgs, CommandName } from '../../shell/core';
import { emptyPlanMemory, type PlanMemory } from '../../engine/planner';
import { buildIdleView, buildLiveView, buildPregameView, type BuildInput } from '../views/view-builders';
import type { ClientProblem, ViewState } from '../views/view-state';
import { sameValue } from '../dom/same-value';
import { clientProblemOf } from './client-failure';
import type { CommandResult } from './commands';
import type { ControllerState, GameAnswers } from './controller-state';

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

/** What a pin decided: the view to show (none: nothing to draw) and the plan memory after it. */
export interface PinOutcome {
  readonly view: ViewState | undefined;
  readonly memory: PlanMemory;
}

/** What one poll decided: as a pin, the wait until the next poll, and the game's answers. */
export interface PollOutcome extends PinOutcome {
  readonly delayMs: number;
  readonly answers: GameAnswers;
}

/** What one poll heard from the game (or the demo), before any view is built. */
type Heard =
  | { readonly kind: 'live'; readonly snapshot: LiveSnapshot; readonly demo: boolean }
  | { readonly kind: 'champ-select'; readonly session: ChampSelectSession }
  | { readonly kind: 'loading'; readonly phase: string; readonly liveFailed: boolean }
  | { readonly kind: 'idle'; readonly phase: string; readonly problem: ClientProblem | undefined };

/**
 * One poll: hears the phase, then builds its view. A failure anywhere gives no view and the
 * failure delay; the answers heard before it are still kept.
 */
export async function runPoll(state: Readonly<ControllerState>, env: PollEnv): Promise<PollOutcome> {
  let answers = state.answers;
  try {
    const input = buildInput(state);
    const heard = await hear(state, input.catalogue, env);
    answers = answersAfter(answers, heard);
    return decide(state, input, heard, answers);
  } catch {
    return { view: undefined, memory: state.memory, delayMs: pollDelays.failure, answers };
  }
}

/**
 * Keeps what a poll or a pin gave back in the controller's state and hands its view, if any, to
 * `show`, which stores and draws it. False when showing it failed.
 */
export function adopt(state: ControllerState, outcome: PinOutcome | PollOutcome, show: (view: ViewState) => void): boolean {
  state.memory = outcome.memory;
  if ('answers' in outcome) state.answers = outcome.answers;
  if (outcome.view === undefined) return true;
  try {
    show(outcome.view);
    return true;
  } catch {
    // Not on screen: the same answer next time must build it again.
    state.answers = { ...state.answers, liveBuild: undefined };
    return false;
  }
}

/** The calls of one poll, in order, until one tells the phase. */
async function hear(state: Readonly<ControllerState>, catalogue: StaticData, env: PollEnv): Promise<Heard> {
  if (state.demoMode) return { kind: 'live', snapshot: demoSnapshot(catalogue), demo: true };
  const live = await env.call('live_get', { path: livePath });
  if (live.ok && isRunningGame(live.data)) return { kind: 'live', snapshot: live.data, demo: false };

  const phaseResult = await env.call('lcu_get', { path: gameflowPath });
  const phase = phaseResult.ok && typeof phaseResult.data === 'string' ? phaseResult.data : undefined;
  if (phase === 'ChampSelect') {
    const session = await env.call('lcu_get', { path: sessionPath });
    if (session.ok && isJsonObject(session.data)) return { kind: 'champ-select', session: session.data as ChampSelectSession };
    // Why the client could not be used, for the idle page: the last call of this poll that failed.
    return { kind: 'idle', phase, problem: problemOf(session) };
  }
  if (phase === 'GameStart' || phase === 'InProgress') return { kind: 'loading', phase, liveFailed: !live.ok };
  return { kind: 'idle', phase: phase ?? '', problem: problemOf(phaseResult) };
}

/** The game's answers once a poll heard this: kept before any view is built, so a failed build keeps them too. */
function answersAfter(answers: GameAnswers, heard: Heard): GameAnswers {
  switch (heard.kind) {
    case 'live':
      return { ...answers, lastSnapshot: heard.snapshot, lastSession: undefined };
    case 'champ-select':
      return { ...answers, lastSession: heard.session };
    case 'loading':
      return answers;
    case 'idle':
      return { ...answers, lastSession: undefined };
  }
}

/** The view of what a poll heard, the plan memory after it and the wait until the next poll. */
function decide(state: Readonly<ControllerState>, input: BuildInput, heard: Heard, answers: GameAnswers): PollOutcome {
  const { memory } = state;
  switch (heard.kind) {
    case 'live': {
      const delayMs = heard.demo ? pollDelays.demo : pollDelays.live;
      // A paused game answers the same, poll after poll: the view on screen already shows it.
      if (isShownBuild(state, heard.snapshot, input)) return { view: undefined, memory, delayMs, answers };
      const built = buildLiveView(input, heard.snapshot, heard.demo);
      const liveBuild = { snapshot: heard.snapshot, input, view: built.view };
      return { ...built, delayMs, answers: { ...answers, liveBuild } };
    }
    case 'champ-select':
      return { ...buildPregameView(input, heard.session), delayMs: pollDelays.champSelect, answers };
    case 'loading': {
      const delayMs = pollDelays.gameStarting;
      // A game shown live whose live call failed this once (slow past its limit, reconnecting,
      // paused) stays on screen as it is, as after a failed poll, and is asked again soon.
      const shown = state.viewState;
      if (heard.liveFailed && shown?.phase === 'live' && !shown.demo) return { view: undefined, memory, delayMs, answers };
      const kept = answers.lastSession;
      const built = kept ? buildPregameView(input, kept) : { view: buildIdleView(heard.phase), memory };
      return { ...built, delayMs, answers };
    }
    case 'idle':
      // Outside champion select and games, or the client cannot be reached: forget the plan and pin.
      return { view: buildIdleView(heard.phase, heard.problem), memory: emptyPlanMemory, delayMs: pollDelays.idle, answers };
  }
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
  const pinnedThreatId = state.memory.pinnedThreatId === championId ? undefined : championId;
  const memory = { ...state.memory, pinnedThreatId };
  const view = state.viewState;
  if (!view) return { view: undefined, memory };
  const { lastSnapshot, lastSession } = state.answers;
  try {
    const input = { ...buildInput(state), memory };
    if (view.phase === 'live' && lastSnapshot) return buildLiveView(input, lastSnapshot, view.demo);
    if (view.phase === 'pregame' && lastSession) return buildPregameView(input, lastSession);
  } catch {
    return { view: undefined, memory };
  }
  return { view, memory };
}

function buildInput(state: Readonly<ControllerState>): BuildInput {
  const catalogue = state.staticData;
  if (!catalogue) throw new Error('no catalogue');
  return { catalogue, meta: state.metaStore, memory: state.memory };
}

/**
 * Whether the view on screen was built from this very answer (the same value: the poll's calls give
 * an unchanged answer's value again) with inputs equal to these, so that building it again would
 * give the same view. The plan memory is among the inputs: a view is only taken as settled once
 * building it left the memory as it found it.
 */
function isShownBuild(state: Readonly<ControllerState>, snapshot: LiveSnapshot, input: BuildInput): boolean {
  const last = state.answers.liveBuild;
  if (!last || last.snapshot !== snapshot || last.view !== state.viewState) return false;
  const before = last.input;
  return (
    before.catalogue === input.catalogue &&
    before.meta === input.meta &&
    before.memory.pinnedThreatId === input.memory.pinnedThreatId &&
    before.memory.changeHistory === input.memory.changeHistory &&
    sameValue(before.memory.prevSlots, input.memory.prevSlots)
  );
}

// The controller's state: one record for the whole page, made by the entry file at start and
// written by the controller alone (the poll and the pin give back what the state keeps).
import type { StaticData } from '../../data/catalogue';
import type { ChampSelectSession, LiveSnapshot } from '../../data/game-interfaces';
import type { MetaStore } from '../../data/meta-store';
import { emptyPlanMemory, type PlanMemory } from '../../engine/planner';
import type { BuildInput } from '../views/view-builders';
import type { Tab, ViewState } from '../views/view-state';

/** A live view and what it was built from: the same inputs build the same view again. */
export interface LiveBuild {
  readonly snapshot: LiveSnapshot;
  readonly input: BuildInput;
  readonly view: ViewState;
}

/** What the game last answered, which later polls and pins rebuild from. */
export interface GameAnswers {
  /** The last live snapshot answered (the demo's in demo mode), even when its analysis failed. */
  readonly lastSnapshot: LiveSnapshot | undefined;
  /** The last champion-select session answered, until a live answer or a phase outside the game. */
  readonly lastSession: ChampSelectSession | undefined;
  /** The last live view built from the game's answer; none once a draw failed. */
  readonly liveBuild: LiveBuild | undefined;
}

export interface ControllerState {
  readonly demoMode: boolean;
  readonly shellPresent: boolean;
  staticData: StaticData | undefined;
  metaStore: MetaStore | undefined;
  viewState: ViewState | undefined;
  currentTab: Tab;
  answers: GameAnswers;
  memory: PlanMemory;
  pollTimer: ReturnType<typeof setTimeout> | undefined;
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
    answers: { lastSnapshot: undefined, lastSession: undefined, liveBuild: undefined },
    memory: emptyPlanMemory,
    pollTimer: undefined,
  };
}

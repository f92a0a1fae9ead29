// The controller's state: one record for the whole page, made by the entry file at start and
// written by the controller alone (the poll and the pin give back what they learned).
import type { StaticData } from '../../data/catalogue';
import type { ChampSelectSession, LiveSnapshot } from '../../data/game-interfaces';
import type { MetaStore } from '../../data/meta-store';
import type { PlanChange } from '../../engine/planner';
import type { BuildInput } from '../views/view-builders';
import type { Tab, ViewState } from '../views/view-state';

/** A live view and what it was built from: the same inputs build the same view again. */
export interface LiveBuild {
  readonly snapshot: LiveSnapshot;
  readonly input: BuildInput;
  readonly view: ViewState;
}

export interface ControllerState {
  readonly demoMode: boolean;
  readonly shellPresent: boolean;
  staticData: StaticData | undefined;
  metaStore: MetaStore | undefined;
  viewState: ViewState | undefined;
  currentTab: Tab;
  lastSnapshot: LiveSnapshot | undefined;
  /** The last live view built from the game's answer; none once a draw failed. */
  liveBuild: LiveBuild | undefined;
  lastSession: ChampSelectSession | undefined;
  pinnedThreatId: string | undefined;
  prevSlots: readonly number[] | undefined;
  changeHistory: readonly PlanChange[];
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
    lastSnapshot: undefined,
    liveBuild: undefined,
    lastSession: undefined,
    pinnedThreatId: undefined,
    prevSlots: undefined,
    changeHistory: [],
    pollTimer: undefined,
  };
}

// The main loop of the interface: starts once, polls the host's commands, keeps the one current
// view state and has it drawn. What it keeps lives in the `Controller` record the entry file
// makes and passes to every step.
import { loadNewestCached, loadStaticData } from '../../data/catalogue';
import { MetaStore } from '../../data/meta-store';
import { demoMetaStore } from '../../engine/live-analysis';
import { isSandboxOffAddress, setupChrome, showTitleNote } from '../chrome/chrome';
import type { TipSource } from '../chrome/tooltip';
import type { UpdateOffer } from '../chrome/updates';
import { drawChangesDocument } from '../dom/document-changes';
import { buildIdleView } from '../views/view-builders';
import type { Tab, ViewContext, ViewState } from '../views/view-state';
import { startCatalogue } from './catalogue-start';
import { callCommandData, callPollCommand } from './commands';
import type { ControllerState } from './controller-state';
import { adopt, pollDelays, runPoll, togglePinIn, type PollEnv } from './poll';
import { renderView } from './render';
import { noteAnswer, noteDrawn, type PollTiming } from './timing';

/** The page's records: the controller's state, the timing figures' record and the update offer. */
export interface Controller {
  readonly state: ControllerState;
  readonly timing: PollTiming;
  readonly updateOffer: UpdateOffer;
}

/** True when the page address has a query parameter "demo", with any value or none. */
export function isDemoAddress(search: string): boolean {
  return new URLSearchParams(search).has('demo');
}

/** Starts the interface: chrome, catalogue, statistics, then the first poll. */
export async function start(controller: Controller): Promise<void> {
  const { state } = controller;
  await setupChrome({
    shellPresent: state.shellPresent,
    sandboxOff: isSandboxOffAddress(globalThis.location?.search ?? ''),
    updateOffer: controller.updateOffer,
    selectTab: (tab) => selectTab(controller, tab),
    tipSource: () => tipSource(state),
  });
  // No catalogue, no analysis: no poll runs until there is one.
  const catalogue = await startCatalogue({
    load: (again) => loadStaticData({ again }),
    newestKept: () => loadNewestCached(),
    noteKept: (version) => showTitleNote('quiet', `Offline: game data ${version} from an earlier start`),
    showUnavailable: () => show(controller, buildIdleView('Offline')),
    wait: (ms) => new Promise((resolve) => setTimeout(resolve, ms)),
  });
  state.staticData = catalogue;
  if (state.demoMode) {
    state.metaStore = demoMetaStore(catalogue);
  } else {
    const meta = new MetaStore(catalogue, Date.now);
    state.metaStore = meta;
    const data = await callCommandData('read_meta');
    if (data !== undefined) meta.load(data);
  }
  await poll(controller);
}

/** One step of the loop: the poll's view shown, then the next step armed after the delay it chose. */
export async function poll(controller: Controller): Promise<void> {
  const decided = await runPoll(controller.state, commandEnv(controller.timing));
  const shown = adopt(controller.state, decided, (view) => show(controller, view));
  // A view that fails to draw counts as a failed poll.
  schedulePoll(controller, shown ? decided.delayMs : pollDelays.failure);
}

/** Arms the one pending poll, replacing any that was armed. */
export function schedulePoll(controller: Controller, delayMs: number): void {
  const { state } = controller;
  if (state.pollTimer !== undefined) clearTimeout(state.pollTimer);
  state.pollTimer = setTimeout(() => {
    state.pollTimer = undefined;
    void poll(controller);
  }, delayMs);
}

/** Pins or unpins an enemy champion; the views call it. */
export function togglePin(controller: Controller, championId: string): void {
  adopt(controller.state, togglePinIn(controller.state, championId), (view) => show(controller, view));
}

/** Draws the current view state with the selected tab. */
export function render(controller: Controller): void {
  const { state } = controller;
  const changed = drawChangesDocument(() => renderView(state.viewState, state.currentTab, viewContext(controller)));
  noteDrawn(controller.timing, state.viewState !== undefined && state.viewState.phase !== 'idle', changed);
}

function show(controller: Controller, view: ViewState): void {
  controller.state.viewState = view;
  render(controller);
}

/** The bridge's command values, each answer noted for the timing figures. */
function commandEnv(timing: PollTiming): PollEnv {
  return {
    async call(name, ...args) {
      const result = await callPollCommand(name, ...args);
      noteAnswer(timing);
      return result;
    },
  };
}

function selectTab(controller: Controller, tab: Tab): void {
  controller.state.currentTab = tab;
  render(controller);
}

function viewContext(controller: Controller): ViewContext | undefined {
  const { state } = controller;
  const catalogue = state.staticData;
  if (!catalogue) return undefined;
  return {
    S: catalogue,
    meta: state.metaStore,
    pinnedThreatId: state.memory.pinnedThreatId,
    changeHistory: state.memory.changeHistory,
    togglePin: (championId) => togglePin(controller, championId),
  };
}

function tipSource(state: ControllerState): TipSource {
  return { S: state.staticData, meta: state.metaStore, me: state.viewState?.me };
}

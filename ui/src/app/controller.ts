// The main loop of the interface: starts once, polls the host's commands, keeps the one current
// view state and has it drawn. All of its state is the one `state` record below.
import { findItem, loadStaticData } from '../data/catalogue';
import { MetaStore } from '../data/meta-store';
import { isShellPresent } from '../shell/core';
import { setupChrome } from './chrome';
import { callCommandData } from './commands';
import { drawChangesDocument } from './document-changes';
import { initialState, runPoll, togglePinIn, type PollEnv } from './poll';
import { renderView } from './render';
import { noteAnswer, noteDrawn } from './timing';
import type { TipSource } from './tooltip';
import { buildIdleView } from './view-builders';
import type { Tab, ViewContext } from './view-state';

/** True when the page address has a query parameter "demo", with any value or none. */
export function isDemoAddress(search: string): boolean {
  return new URLSearchParams(search).has('demo');
}

const state = initialState(isDemoAddress(globalThis.location?.search ?? ''), isShellPresent());

const pageEnv: PollEnv = {
  async callData(name, ...args) {
    const value = await callCommandData(name, ...args);
    noteAnswer();
    return value;
  },
  render,
};

/** Starts the interface: chrome, catalogue, statistics, then the first poll. */
export async function start(): Promise<void> {
  await setupChrome({ shellPresent: state.shellPresent, selectTab, tipSource });
  try {
    state.staticData = await loadStaticData();
  } catch {
    // No catalogue, no analysis: the "Offline" page stays for good and no poll ever runs.
    state.viewState = buildIdleView('Offline');
    render();
    return;
  }
  const S = state.staticData;
  const meta = new MetaStore(S, Date.now);
  state.metaStore = meta;
  if (state.demoMode) {
    meta.seedDemo((name) => findItem(S, name)?.id);
  } else {
    const data = await callCommandData('read_meta');
    if (data !== undefined) meta.load(data);
  }
  await poll();
}

/** One step of the loop, then the next one armed after the delay the step chose. */
export async function poll(): Promise<void> {
  schedulePoll(await runPoll(state, pageEnv));
}

/** Arms the one pending poll, replacing any that was armed. */
export function schedulePoll(delayMs: number): void {
  if (state.pollTimer !== undefined) clearTimeout(state.pollTimer);
  state.pollTimer = setTimeout(() => {
    state.pollTimer = undefined;
    void poll();
  }, delayMs);
}

/** Pins or unpins an enemy champion; the views call it. */
export function togglePin(championId: string): void {
  togglePinIn(state, pageEnv, championId);
}

/** Draws the current view state with the selected tab. */
export function render(): void {
  const changed = drawChangesDocument(() => renderView(state.viewState, state.currentTab, viewContext()));
  noteDrawn(state.viewState !== undefined && state.viewState.phase !== 'idle', changed);
}

function selectTab(tab: Tab): void {
  state.currentTab = tab;
  render();
}

function viewContext(): ViewContext | undefined {
  const S = state.staticData;
  if (!S) return undefined;
  return {
    S,
    meta: state.metaStore,
    pinnedThreatId: state.pinnedThreatId,
    changeHistory: state.changeHistory,
    togglePin,
  };
}

function tipSource(): TipSource {
  return { S: state.staticData, meta: state.metaStore, me: state.viewState?.me };
}

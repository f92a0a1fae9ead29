// The main loop of the interface: starts once, polls the host's commands, keeps the one current
// view state and has it drawn. All of its state is the one `state` record below.
import { findItem, loadStaticData } from '../data/catalogue';
import { isJsonObject } from '../data/json-object';
import { MetaStore } from '../data/meta-store';
import { demoSnapshot } from '../engine/demo';
import type { LiveSnapshot } from '../engine/live-context';
import { isShellPresent } from '../shell/core';
import { setupChrome } from './chrome';
import type { TipSource } from './tooltip';
import { callCommandData } from './commands';
import { renderView } from './render';
import { buildIdleView, buildLiveView, buildPregameView, type BuildInput, type BuiltView } from './view-builders';
import type { ChampSelectSession, ControllerState, Tab, ViewContext } from './view-state';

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

/** True when the page address has a query parameter "demo", with any value or none. */
export function isDemoAddress(search: string): boolean {
  return new URLSearchParams(search).has('demo');
}

const state: ControllerState = {
  demoMode: isDemoAddress(globalThis.location?.search ?? ''),
  shellPresent: isShellPresent(),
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

/** Starts the interface: chrome, catalogue, statistics, then the first poll. */
export async function start(): Promise<void> {
  await setupChrome({ selectTab, render, tipSource });
  try {
    state.staticData = await loadStaticData();
  } catch {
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

/** One step of the loop; any failure leaves the view as it was and retries after 2500 ms. */
export async function poll(): Promise<void> {
  let delay: number = pollDelays.failure;
  try {
    delay = await pollStep();
  } catch {
    delay = pollDelays.failure;
  }
  schedulePoll(delay);
}

/** The branches of one poll; gives the delay until the next. */
async function pollStep(): Promise<number> {
  const S = state.staticData;
  if (!S) throw new Error('no catalogue');
  if (state.demoMode) {
    state.lastSnapshot = demoSnapshot(S);
    show(buildLiveView(buildInput(), state.lastSnapshot, true));
    return pollDelays.demo;
  }

  const live = await callCommandData('live_get', { path: livePath });
  if (isRunningGame(live)) {
    state.lastSession = undefined;
    state.lastSnapshot = live;
    show(buildLiveView(buildInput(), live, false));
    return pollDelays.live;
  }

  const phaseData = await callCommandData('lcu_get', { path: gameflowPath });
  const phase = typeof phaseData === 'string' ? phaseData : undefined;
  if (phase === 'ChampSelect') {
    const session = await callCommandData('lcu_get', { path: sessionPath });
    if (isJsonObject(session)) {
      state.lastSession = session as ChampSelectSession;
      show(buildPregameView(buildInput(), state.lastSession));
      return pollDelays.champSelect;
    }
  } else if (phase === 'GameStart' || phase === 'InProgress') {
    if (state.lastSession) show(buildPregameView(buildInput(), state.lastSession));
    else setView(buildIdleView(phase));
    return pollDelays.gameStarting;
  }

  // Outside champion select and games, or the client cannot be reached: forget the plan and pin.
  state.prevSlots = undefined;
  state.changeHistory = [];
  state.pinnedThreatId = undefined;
  state.lastSession = undefined;
  setView(buildIdleView(phase ?? ''));
  return pollDelays.idle;
}

/** A snapshot whose `allPlayers` lists at least one player means a game is running. */
function isRunningGame(data: unknown): data is LiveSnapshot {
  if (!isJsonObject(data)) return false;
  const players = data['allPlayers'];
  return Array.isArray(players) && players.length > 0;
}

/** Arms the one pending poll, replacing any that was armed. */
export function schedulePoll(delayMs: number): void {
  if (state.pollTimer !== undefined) clearTimeout(state.pollTimer);
  state.pollTimer = setTimeout(() => {
    state.pollTimer = undefined;
    void poll();
  }, delayMs);
}

function buildInput(): BuildInput {
  const S = state.staticData;
  if (!S) throw new Error('no catalogue');
  return {
    S,
    meta: state.metaStore,
    pinnedThreatId: state.pinnedThreatId,
    memory: { prevSlots: state.prevSlots, changeHistory: state.changeHistory },
  };
}

function show(built: BuiltView): void {
  state.prevSlots = built.memory.prevSlots;
  state.changeHistory = built.memory.changeHistory;
  setView(built.view);
}

function setView(view: ControllerState['viewState']): void {
  state.viewState = view;
  render();
}

/** Pins the enemy champion, or unpins it when it is the pinned one; rebuilds without a poll. */
export function togglePin(championId: string): void {
  state.pinnedThreatId = state.pinnedThreatId === championId ? undefined : championId;
  const view = state.viewState;
  if (!view) return;
  if (view.phase === 'live' && state.lastSnapshot) {
    show(buildLiveView(buildInput(), state.lastSnapshot, view.demo));
  } else if (view.phase === 'pregame' && state.lastSession) {
    show(buildPregameView(buildInput(), state.lastSession));
  } else {
    render();
  }
}

/** Draws the current view state with the selected tab. */
export function render(): void {
  renderView(state.viewState, state.currentTab, viewContext());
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

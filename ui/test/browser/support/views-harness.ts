// Runs in the page: the real catalogue, statistics store, view builders and views, without the
// poll loop, so a test can draw an exact view state (one the controller makes, then changed), or
// run scripted polls one after the other with the real drawing.
import type { CommandResult } from '../../../src/app/loop/commands';
import { buildStaticData, findChampion, findItem, type RawCatalogue, type StaticData } from '../../../src/data/catalogue';
import { MetaStore } from '../../../src/data/meta-store';
import { demoSnapshot } from '../../../src/engine/demo';
import type { ChampSelectSession, LiveSnapshot } from '../../../src/data/game-interfaces';
import { emptyPlanMemory, type PlanChange } from '../../../src/engine/planner';
import { initialState, type ControllerState } from '../../../src/app/loop/controller-state';
import { renderView } from '../../../src/app/loop/render';
import { renderBuildView } from '../../../src/app/views/build-view';
import { makePanelMemo } from '../../../src/app/dom/panel-memo';
import { patchChildren } from '../../../src/app/dom/patch-dom';
import { renderTeamsView } from '../../../src/app/views/teams-view';
import { buildLiveView, buildPregameView, type BuildInput } from '../../../src/app/views/view-builders';
import type { Tab, ViewState } from '../../../src/app/views/view-state';
import { pinAndShow, pollAndShow, scriptedResult } from '../../fixtures/controller-steps';
import type { PollScript, PollStep } from '../../fixtures/poll-scripts';

export interface DrawOptions {
  readonly tab?: Tab;
  readonly pinnedThreatId?: string;
  readonly changeHistory?: readonly PlanChange[];
}

export interface ViewsHarness {
  /** Builds the catalogue from the raw item and champion data. */
  setup(version: string, raw: RawCatalogue): void;
  /** A statistics store over `file` (none when undefined) whose clock stands at `nowMs`. */
  useMeta(file: unknown, nowMs: number): void;
  readonly S: StaticData;
  readonly meta: MetaStore | undefined;
  demoSnapshot(): LiveSnapshot;
  liveView(snap: LiveSnapshot, pinnedThreatId?: string): ViewState;
  pregameView(session: ChampSelectSession): ViewState;
  draw(state: ViewState | undefined, options?: DrawOptions): void;
  /**
   * Draws a live or pregame state by building every panel anew and patching the view with the
   * whole page, as draws did before unchanged panels were kept: the reference a measurement
   * compares `draw` against. The panels kept by `draw` stay as they are, and equal.
   */
  drawWhole(state: ViewState, options?: DrawOptions): void;
  /** The champion ids passed to the pin, in order. */
  readonly pins: string[];
  /**
   * Runs the steps on a fresh controller state, drawing every view into the document on both
   * tabs. Gives each poll's delay and every error that drawing or pinning threw; a poll swallows
   * a failure of its own drawing, so those are caught where they happen.
   */
  runPolls(steps: readonly PollStep[]): Promise<{ delays: number[]; errors: string[] }>;
  findItem: typeof findItem;
  findChampion: typeof findChampion;
}

let S: StaticData | undefined;
let meta: MetaStore | undefined;
const pins: string[] = [];

function catalogue(): StaticData {
  if (!S) throw new Error('harness: call setup first');
  return S;
}

function input(pinnedThreatId?: string): BuildInput {
  return { catalogue: catalogue(), meta, memory: { ...emptyPlanMemory, pinnedThreatId } };
}

const harness: ViewsHarness = {
  setup(version, raw) {
    S = buildStaticData(version, raw);
  },
  useMeta(file, nowMs) {
    meta = new MetaStore(catalogue(), () => nowMs);
    if (file !== undefined) meta.load(file);
  },
  get S() {
    return catalogue();
  },
  get meta() {
    return meta;
  },
  demoSnapshot: () => demoSnapshot(catalogue()),
  liveView: (snap, pinnedThreatId) => buildLiveView(input(pinnedThreatId), snap, false).view,
  pregameView: (session) => buildPregameView(input(), session).view,
  draw(state, options = {}) {
    renderView(state, options.tab ?? 'teams', {
      S: catalogue(),
      meta,
      pinnedThreatId: options.pinnedThreatId,
      changeHistory: options.changeHistory ?? [],
      togglePin: (id) => pins.push(id),
    });
  },
  drawWhole(state, options = {}) {
    const view = {
      S: catalogue(),
      meta,
      pinnedThreatId: options.pinnedThreatId,
      changeHistory: options.changeHistory ?? [],
      togglePin: (id: string) => pins.push(id),
    };
    const next = document.createElement('main');
    const nothingKept = makePanelMemo(next);
    if ((options.tab ?? 'teams') === 'teams') renderTeamsView(state, next, view, nothingKept);
    else renderBuildView(state, next, view, nothingKept);
    patchChildren(document.getElementById('view')!, next);
  },
  pins,
  findItem,
  findChampion,
  async runPolls(steps) {
    const state = initialState(false, true);
    state.staticData = catalogue();
    state.metaStore = meta;
    const delays: number[] = [];
    const errors: string[] = [];
    const drawBoth = (): void => {
      for (const tab of ['build', 'teams'] as const) {
        try {
          drawState(state, tab);
        } catch (error) {
          errors.push(`drawing the ${tab} tab: ${String(error)}`);
          throw error;
        }
      }
    };
    let script: PollScript | undefined;
    const env = {
      call: async (name: string, args?: { path?: string }): Promise<CommandResult> => {
        const answer = name === 'live_get' ? script?.live : args?.path?.includes('gameflow') ? script?.phase : script?.session;
        return scriptedResult(answer);
      },
      render: drawBoth,
    };
    for (const step of steps) {
      if (step.kind === 'pin') {
        try {
          pinAndShow(state, env, step.championId);
        } catch (error) {
          errors.push(`pinning ${step.championId}: ${String(error)}`);
        }
        delays.push(0);
        continue;
      }
      script = step.script;
      delays.push(await pollAndShow(state, env));
      // A tab click between polls draws the current view state again.
      try {
        drawBoth();
      } catch {
        // Already recorded.
      }
    }
    return { delays, errors };
  },
};

function drawState(state: ControllerState, tab: Tab): void {
  renderView(state.viewState, tab, {
    S: catalogue(),
    meta,
    pinnedThreatId: state.memory.pinnedThreatId,
    changeHistory: state.memory.changeHistory,
    togglePin: (id) => pins.push(id),
  });
}

(globalThis as unknown as { viewsHarness: ViewsHarness }).viewsHarness = harness;

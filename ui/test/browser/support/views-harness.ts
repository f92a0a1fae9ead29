// Runs in the page: the real catalogue, statistics store, view builders and views, without the
// poll loop, so a test can draw an exact view state (one the controller makes, then changed).
import { buildStaticData, findChampion, findItem, type RawCatalogue, type StaticData } from '../../../src/data/catalogue';
import { MetaStore } from '../../../src/data/meta-store';
import { demoSnapshot } from '../../../src/engine/demo';
import type { LiveSnapshot } from '../../../src/engine/live-context';
import type { PlanChange } from '../../../src/engine/planner';
import { renderView } from '../../../src/app/render';
import { buildLiveView, buildPregameView, type BuildInput } from '../../../src/app/view-builders';
import type { ChampSelectSession, Tab, ViewState } from '../../../src/app/view-state';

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
  /** The champion ids passed to the pin, in order. */
  readonly pins: string[];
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
  return { S: catalogue(), meta, pinnedThreatId, memory: { prevSlots: undefined, changeHistory: [] } };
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
  pins,
  findItem,
  findChampion,
};

(globalThis as unknown as { viewsHarness: ViewsHarness }).viewsHarness = harness;

// The catalogue at start-up. Without the static-data service (no network yet at login, the
// service down, a firewall) the newest catalogue an earlier start kept is used, and said so; with
// none kept, the idle page names the problem and the load is tried again, less often each time,
// until it succeeds: an app started offline recovers by itself once the network is back.
import type { StaticData } from '../../data/catalogue';

/** What the start-up needs to load the catalogue and to say how it went; the controller passes the page's own. */
export interface CatalogueStartEnv {
  /**
   * The current catalogue from the service (or its cached copy of the current version); rejects
   * offline. `again` on every try after the first.
   */
  load(again: boolean): Promise<StaticData>;
  /** The newest catalogue kept by an earlier start, built without the network. */
  newestKept(): StaticData | undefined;
  /** Shown when a kept catalogue stands in for the current one. */
  noteKept(version: string): void;
  /** Shown while there is no catalogue at all. */
  showUnavailable(): void;
  wait(ms: number): Promise<void>;
}

const firstRetryMs = 2000;
const longestRetryMs = 60000;

/** The wait before the load is tried again after `failures` failed tries: 2 s, doubling, at most a minute. */
export function catalogueRetryDelayMs(failures: number): number {
  return Math.min(firstRetryMs * 2 ** Math.max(failures - 1, 0), longestRetryMs);
}

/** Resolves with a catalogue to start with, however many tries that takes. */
export async function startCatalogue(env: CatalogueStartEnv): Promise<StaticData> {
  for (let failures = 1; ; failures += 1) {
    try {
      return await env.load(failures > 1);
    } catch {
      // Handled below: a kept catalogue, or another try later.
    }
    const kept = env.newestKept();
    if (kept !== undefined) {
      env.noteKept(kept.version);
      return kept;
    }
    env.showUnavailable();
    await env.wait(catalogueRetryDelayMs(failures));
  }
}

// What the statistics store holds right now, as a panel's input: the store, its table and its
// summary. A reload replaces the table and the summary, so a panel drawn from the old ones redraws.
import type { MetaInfo, MetaStore } from '../../data/meta-store';
import { byIdentity, type ByIdentity } from '../dom/same-value';

export interface StatsInputs {
  readonly store: MetaStore | undefined;
  readonly table: ByIdentity<unknown>;
  readonly info: MetaInfo | undefined;
}

export function statsInputs(meta: MetaStore | undefined): StatsInputs {
  return { store: meta, table: byIdentity(meta?.agg), info: meta?.info };
}

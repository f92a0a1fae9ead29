// The label tables the views share: positions, plan roles and statistics buckets.
import type { PlanRole } from '../../engine/planner';

export interface PositionLabel {
  /** In team rows. */
  readonly short: string;
  /** In row lines and headers. */
  readonly long: string;
}

export const positionLabels: Readonly<Record<string, PositionLabel>> = {
  TOP: { short: 'Top', long: 'Top' },
  JUNGLE: { short: 'Jg', long: 'Jungle' },
  MIDDLE: { short: 'Mid', long: 'Mid' },
  BOTTOM: { short: 'Bot', long: 'Bot' },
  UTILITY: { short: 'Sup', long: 'Support' },
};

export const roleLabels: Readonly<Record<PlanRole, string>> = {
  boots: 'Boots',
  core: 'Core',
  counter: 'Counter',
  owned: 'Owned',
};

/** Buckets without an entry ("diedToAD2", "fedAP", ...) show their own name. */
export const bucketLabels: Readonly<Record<string, string>> = {
  heal: 'vs healers',
  tanks: 'vs tanks',
  adburst: 'vs assassins',
  ap: 'vs AP',
  behind: 'behind',
  ahead: 'ahead',
};

function labelIn<T>(table: Readonly<Record<string, T>>, key: string): T | undefined {
  return Object.hasOwn(table, key) ? table[key] : undefined;
}

/** The short label of a position key, or undefined for an empty or unknown one. */
export function positionShortLabel(position: string): string | undefined {
  return labelIn(positionLabels, position)?.short;
}

/** The long label of a position key, or undefined for an empty or unknown one. */
export function positionLongLabel(position: string): string | undefined {
  return labelIn(positionLabels, position)?.long;
}

/** The label of a statistics bucket, or the bucket's own name when it has none. */
export function bucketLabel(bucket: string): string {
  return labelIn(bucketLabels, bucket) ?? bucket;
}

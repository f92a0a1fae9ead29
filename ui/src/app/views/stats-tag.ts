// The small "D+" tag beside an item: how often Diamond+ players of the champion bought it, in the
// situation at hand when the statistics have a number for it.
import type { Champion, Item } from '../../data/catalogue';
import type { MetaStore } from '../../data/meta-store';
import { formatPercent } from './formats';
import { bucketLabel } from './labels';
import { makeElement } from '../dom/widgets';

/** The bucket read first while the player's team is behind. */
const behindBucket = 'behind';

/**
 * The tag's text: the "behind" rate while behind, else the first given bucket with a rate, else the
 * plain pick rate; undefined without a champion, a store or any of these numbers.
 */
export function statsTagText(
  meta: MetaStore | undefined,
  me: Champion | undefined,
  item: Item,
  buckets: readonly string[],
  behind: boolean,
): string | undefined {
  if (!me || !meta) return undefined;
  if (behind) {
    const rate = meta.bucketRate(me.id, item.id, behindBucket);
    if (rate !== undefined) return `${formatPercent(rate)} D+ ${bucketLabel(behindBucket)}`;
  }
  for (const bucket of buckets) {
    const rate = meta.bucketRate(me.id, item.id, bucket);
    if (rate !== undefined) return `${formatPercent(rate)} D+ ${bucketLabel(bucket)}`;
  }
  const pick = meta.pickRate(me.id, item.id);
  return pick === undefined ? undefined : `${formatPercent(pick)} D+`;
}

/** The tag as an element of class `dplus`, or undefined when there is nothing to say. */
export function statsTag(
  meta: MetaStore | undefined,
  me: Champion | undefined,
  item: Item,
  buckets: readonly string[],
  behind: boolean,
): HTMLSpanElement | undefined {
  const text = statsTagText(meta, me, item, buckets, behind);
  return text === undefined ? undefined : makeElement('span', 'dplus', text);
}

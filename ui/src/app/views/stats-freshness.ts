// One line on the statistics behind the advice: how many games, how old, and whether stale.
import { ageInDays, type MetaStore } from '../../data/meta-store';

/**
 * "D+ data: {games} games", then " - today" or " - {n}d old" when the generation time is known,
 * then " (stale)" when the data is stale; empty without loaded statistics. The game count takes
 * the digit grouping of `locales` (the user's locale when absent).
 */
export function statsFreshness(
  meta: MetaStore | undefined,
  nowMs: number = Date.now(),
  locales?: string | readonly string[],
): string {
  const info = meta?.info;
  if (!info?.loaded) return '';
  const age = ageInDays(info.generatedAt, nowMs);
  const days = age === undefined ? undefined : Math.floor(age);
  const agePart = days === undefined ? '' : days <= 0 ? ' - today' : ` - ${days}d old`;
  const games = info.games.toLocaleString(locales as string | string[] | undefined);
  return `D+ data: ${games} games${agePart}${info.stale ? ' (stale)' : ''}`;
}

// Number formats of the views: game clock, percentages and compact gold.
import { roundHalfUp } from '../../data/numbers';

/** Whole minutes and two-digit seconds, both rounded down: 1247 gives "20:47", 59.9 gives "0:59". */
export function formatClock(seconds: number): string {
  const minutes = Math.floor(seconds / 60);
  const rest = Math.floor(seconds - minutes * 60);
  return `${minutes}:${String(rest).padStart(2, '0')}`;
}

/** A fraction as a whole percentage, halves upward: 0.125 gives "13%". */
export function formatPercent(fraction: number): string {
  return `${roundHalfUp(fraction * 100)}%`;
}

/** From 1000 up, thousands with one decimal and "k" (2345 gives "2.3k"); below, a whole number. */
export function formatThousands(value: number): string {
  if (value >= 1000) return `${(roundHalfUp(value / 100) / 10).toFixed(1)}k`;
  return String(roundHalfUp(value));
}

// Rounding shared by the engine's texts and the interface's formats.

/**
 * Keeps 12 significant digits. Sums and quotients of shares land a few units in the last place
 * off the value they stand for (3 x 1.2 is below 3.6, 0.285 x 100 is 28.499999999999996);
 * after this they compare and round as the value meant.
 */
export function withoutFloatNoise(value: number): number {
  return Number(value.toPrecision(12));
}

/** Rounds to a whole number, halves upward, after dropping float noise. */
export function roundHalfUp(value: number): number {
  return Math.floor(withoutFloatNoise(value) + 0.5);
}

/** A share (0 to 1) as whole-percent text, halves rounded upward: 0.45 gives "45%". */
export function percentText(share: number): string {
  return `${roundHalfUp(share * 100)}%`;
}

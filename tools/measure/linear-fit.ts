// A least-squares line through measured points, with the figures that say how far to trust its
// slope: the spread of the points around the line and the slope's standard error.

export interface Line {
  slope: number;
  intercept: number;
  /** Standard deviation of the residuals (n - 2 degrees of freedom). */
  residualSpread: number;
  /** Standard error of the slope; 0 when fewer than three points leave no spread to measure. */
  slopeError: number;
}

export function fitLine(xs: readonly number[], ys: readonly number[]): Line {
  const n = Math.min(xs.length, ys.length);
  if (n < 2) return { slope: 0, intercept: ys[0] ?? 0, residualSpread: 0, slopeError: 0 };
  let sumX = 0;
  let sumY = 0;
  for (let i = 0; i < n; i += 1) {
    sumX += xs[i] ?? 0;
    sumY += ys[i] ?? 0;
  }
  const meanX = sumX / n;
  const meanY = sumY / n;
  let sxx = 0;
  let sxy = 0;
  for (let i = 0; i < n; i += 1) {
    const dx = (xs[i] ?? 0) - meanX;
    sxx += dx * dx;
    sxy += dx * ((ys[i] ?? 0) - meanY);
  }
  const slope = sxx === 0 ? 0 : sxy / sxx;
  const intercept = meanY - slope * meanX;
  let squares = 0;
  for (let i = 0; i < n; i += 1) {
    const residual = (ys[i] ?? 0) - (intercept + slope * (xs[i] ?? 0));
    squares += residual * residual;
  }
  const residualSpread = n > 2 ? Math.sqrt(squares / (n - 2)) : 0;
  const slopeError = n > 2 && sxx > 0 ? residualSpread / Math.sqrt(sxx) : 0;
  return { slope, intercept, residualSpread, slopeError };
}

import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { firstViewMark, noteAnswer, noteDrawn, pollFrameMeasure, pollScriptMeasure } from '../../src/app/timing';

const names = [firstViewMark, pollScriptMeasure, pollFrameMeasure];
const counts = (): number[] => names.map((name) => performance.getEntriesByName(name).length);
// The next frame, and the task after it.
const nextFrame = (): Promise<void> => new Promise((resolve) => setTimeout(resolve, 5));

beforeEach(() => {
  vi.stubGlobal('requestAnimationFrame', (callback: FrameRequestCallback) => setTimeout(() => callback(performance.now()), 0));
  performance.clearMarks();
  performance.clearMeasures();
});
afterEach(() => {
  vi.unstubAllGlobals();
});

describe('the timing figures the page keeps for the resource measurement', () => {
  test('many polls leave one figure of each kind, the last poll\'s', async () => {
    for (let poll = 0; poll < 5; poll += 1) {
      noteAnswer();
      noteDrawn(true);
      await nextFrame();
    }
    expect(counts()).toEqual([1, 1, 1]);
    const [last] = performance.getEntriesByName(pollScriptMeasure);
    const [first] = performance.getEntriesByName(firstViewMark);
    expect(last?.startTime).toBeGreaterThanOrEqual(first?.startTime ?? Infinity);
  });

  test.each([
    ['redraws without answers (tab switches) record no poll', [[false, true], [false, true]], [1, 0, 0]],
    ['the idle page after answers records the poll but no first view', [[true, false]], [0, 1, 1]],
    ['the first view is marked once, by the first view drawn', [[false, true], [true, true], [false, true]], [1, 1, 1]],
  ] as const)('%s', async (_, draws, expected) => {
    for (const [answered, isView] of draws) {
      if (answered) noteAnswer();
      noteDrawn(isView);
      await nextFrame();
    }
    expect(counts()).toEqual(expected);
  });
});

import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { firstViewMark, newPollTiming, noteAnswer, noteDrawn, pollFrameMeasure, pollFramesWanted, pollScriptMeasure, type PollTiming } from '../../../src/app/loop/timing';

const names = [firstViewMark, pollScriptMeasure, pollFrameMeasure];
const counts = (): number[] => names.map((name) => performance.getEntriesByName(name).length);
// The next frame, and the task after it: three tasks in a row, each queued behind what the one
// before queued, so a slow machine cannot run them ahead of the frame's own.
const nextFrame = async (): Promise<void> => {
  for (let task = 0; task < 3; task += 1) await new Promise((resolve) => setTimeout(resolve, 0));
};

/** The frames asked for; each runs on the next task unless held. */
let frameRequests: number;
let holdFrames: boolean;
let heldFrames: FrameRequestCallback[];
/** The page's timing record, fresh for each test. */
let timing: PollTiming;

beforeEach(() => {
  timing = newPollTiming();
  frameRequests = 0;
  holdFrames = false;
  heldFrames = [];
  vi.stubGlobal('requestAnimationFrame', (callback: FrameRequestCallback) => {
    frameRequests += 1;
    if (holdFrames) heldFrames.push(callback);
    else setTimeout(() => callback(performance.now()), 0);
    return frameRequests;
  });
  performance.clearMarks();
  performance.clearMeasures();
  // As the resource measurement does before it reads the polls' figures.
  performance.mark(pollFramesWanted);
});
afterEach(() => {
  vi.unstubAllGlobals();
});

function pollMeasures(): { script: PerformanceEntry | undefined; frame: PerformanceEntry | undefined } {
  const [script] = performance.getEntriesByName(pollScriptMeasure);
  const [frame] = performance.getEntriesByName(pollFrameMeasure);
  return { script, frame };
}

describe('the timing figures the page keeps for the resource measurement', () => {
  test('many polls leave one figure of each kind, the last poll\'s', async () => {
    for (let poll = 0; poll < 5; poll += 1) {
      noteAnswer(timing);
      noteDrawn(timing, true, poll % 2 === 0);
      await nextFrame();
    }
    expect(counts()).toEqual([1, 1, 1]);
    const [last] = performance.getEntriesByName(pollScriptMeasure);
    const [first] = performance.getEntriesByName(firstViewMark);
    expect(last?.startTime).toBeGreaterThanOrEqual(first?.startTime ?? Infinity);
  });

  // Each draw: [answered, isView, changed].
  test.each([
    ['redraws without answers (tab switches) record no poll', [[false, true, true], [false, true, true]], [1, 0, 0], 2],
    ['the idle page after answers records the poll but no first view', [[true, false, true]], [0, 1, 1], 1],
    ['the first view is marked once, by the first view drawn', [[false, true, true], [true, true, true], [false, true, true]], [1, 1, 1], 3],
    ['polls that changed nothing ask for no frame and are still recorded', [[true, true, false], [true, false, false]], [0, 1, 1], 0],
    ['a redraw that changed nothing asks for no frame and records nothing', [[false, true, false]], [0, 0, 0], 0],
  ] as const)('%s', async (_, draws, expected, frames) => {
    for (const [answered, isView, changed] of draws) {
      if (answered) noteAnswer(timing);
      noteDrawn(timing, isView, changed);
      await nextFrame();
    }
    expect(counts()).toEqual(expected);
    expect(frameRequests).toBe(frames);
  });

  test('a poll that changed nothing is recorded at once, its frame of no length', () => {
    noteAnswer(timing);
    noteDrawn(timing, true, false);
    const { script, frame } = pollMeasures();
    expect(frame?.duration).toBe(0);
    expect(frame?.startTime).toBe((script?.startTime ?? NaN) + (script?.duration ?? NaN));
  });

  test('a frame held back never puts its poll over a later one recorded at once', async () => {
    holdFrames = true;
    noteAnswer(timing);
    noteDrawn(timing, true, true);
    await nextFrame();
    noteAnswer(timing);
    noteDrawn(timing, true, false);
    const later = pollMeasures().script?.startTime;
    for (const callback of heldFrames) callback(performance.now());
    await nextFrame();
    expect(pollMeasures().script?.startTime).toBe(later);
    // The first view is still marked by the frame that painted it.
    expect(counts()).toEqual([1, 1, 1]);
  });

  test('unless the reader asked for polls\' frames, only the first view takes one, and later polls record their script part alone', async () => {
    performance.clearMarks(pollFramesWanted);
    for (let poll = 0; poll < 3; poll += 1) {
      noteAnswer(timing);
      noteDrawn(timing, true, true);
      await nextFrame();
    }
    expect(frameRequests).toBe(1);
    expect(counts()).toEqual([1, 1, 0]);
    noteAnswer(timing);
    noteDrawn(timing, true, false);
    expect(counts()).toEqual([1, 1, 1]);
  });
});

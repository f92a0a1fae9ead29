// Figures on the page's own performance timeline, read by the resource measurement: when the first
// view was painted, and what the last poll cost from its commands' answers to its drawn view. Each
// name holds one entry at most, so a session of hours keeps no growing list; nothing is shown.
// The first view is marked through the frame that paints it. A poll's frame is timed only once the
// reader has asked for it by marking `pollFramesWanted`: a frame requested after every poll that
// changed the view keeps the engine's display refresh running between polls, which cost a game at
// its real pace more than half a point of a core for a figure no player reads. A poll that changed
// nothing asks for no frame either way, and is recorded at once with a frame of no length.

/** Marked once: the first view other than the idle page, after the frame that paints it. */
export const firstViewMark = 'rarezaru:first-view';
/** The last poll: its answers in hand to the view built into the document (analysis and DOM). */
export const pollScriptMeasure = 'rarezaru:poll-script';
/** The last poll: the frame that drew its view (style, layout, paint), without the wait for the frame; zero when it needed none. */
export const pollFrameMeasure = 'rarezaru:poll-frame';
/** Marked by the reader of the figures: from then on each poll that changed the view times its frame. */
export const pollFramesWanted = 'rarezaru:poll-frames-wanted';

/** What the figures remember from a poll's answers to its painted view; one per page. */
export interface PollTiming {
  /** When the latest command answer came in, until a draw takes it. */
  answeredAt: number | undefined;
  /** Draws noted so far, and the latest one whose poll was recorded. */
  drawsNoted: number;
  latestRecorded: number;
}

export function newPollTiming(): PollTiming {
  return { answeredAt: undefined, drawsNoted: 0, latestRecorded: 0 };
}

/** A command's answer is in hand. */
export function noteAnswer(timing: PollTiming): void {
  timing.answeredAt = performance.now();
}

/**
 * A view was just built into the document; `isView` is false for the idle page, and `changed` is
 * false when the draw wrote nothing into the document.
 */
export function noteDrawn(timing: PollTiming, isView: boolean, changed: boolean): void {
  const answers = timing.answeredAt;
  timing.answeredAt = undefined;
  timing.drawsNoted += 1;
  const draw = timing.drawsNoted;
  const built = performance.now();
  // A first view always changes the document, so it always takes the frame below.
  if (!changed) {
    recordPoll(timing, draw, answers, built, { start: built, end: built });
    return;
  }
  const firstView = isView && !firstViewMarked();
  if (!firstView && !pollFramesAsked()) {
    recordPoll(timing, draw, answers, built);
    return;
  }
  if (typeof requestAnimationFrame !== 'function') return;
  // The frame's rendering runs between its animation-frame callbacks and the next task.
  requestAnimationFrame(() => {
    const frameStart = performance.now();
    setTimeout(() => {
      const painted = performance.now();
      if (isView) markFirstView(painted);
      recordPoll(timing, draw, answers, built, { start: frameStart, end: painted });
    }, 0);
  });
}

// A figure that cannot be recorded (a clock a test has stopped, say) is simply missing.

function hasEntry(name: string): boolean {
  try {
    return performance.getEntriesByName(name).length > 0;
  } catch {
    return false;
  }
}

function firstViewMarked(): boolean {
  return hasEntry(firstViewMark);
}

function pollFramesAsked(): boolean {
  return hasEntry(pollFramesWanted);
}

function markFirstView(painted: number): void {
  try {
    if (!firstViewMarked()) performance.mark(firstViewMark, { startTime: painted });
  } catch {
    // Nothing to record.
  }
}

/**
 * Records a poll: its script part, and the frame that drew it when it was timed (a poll whose frame
 * was not timed has no frame figure, rather than one that could be mistaken for a frame of no length).
 */
function recordPoll(timing: PollTiming, draw: number, answers: number | undefined, built: number, frame?: { start: number; end: number }): void {
  // A frame held back (a hidden window gets none) must not put its older poll over a later one
  // that needed no frame and was recorded at once.
  if (answers === undefined || draw < timing.latestRecorded) return;
  timing.latestRecorded = draw;
  try {
    performance.clearMeasures(pollScriptMeasure);
    performance.clearMeasures(pollFrameMeasure);
    performance.measure(pollScriptMeasure, { start: answers, end: built });
    if (frame) performance.measure(pollFrameMeasure, frame);
  } catch {
    // Nothing to record.
  }
}

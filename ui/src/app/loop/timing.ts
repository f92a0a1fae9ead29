// Figures on the page's own performance timeline, read by the resource measurement: when the first
// view was painted, and what the last poll cost from its commands' answers to its drawn view. Each
// name holds one entry at most, so a session of hours keeps no growing list; nothing is shown.
// A draw that changed the document is timed through the frame that paints it; one that changed
// nothing asks for no frame, since a frame requested every poll keeps the engine's display refresh
// running even while the game is paused, and its poll is recorded at once with a frame of no length.

/** Marked once: the first view other than the idle page, after the frame that paints it. */
export const firstViewMark = 'rarezaru:first-view';
/** The last poll: its answers in hand to the view built into the document (analysis and DOM). */
export const pollScriptMeasure = 'rarezaru:poll-script';
/** The last poll: the frame that drew its view (style, layout, paint), without the wait for the frame; zero when it needed none. */
export const pollFrameMeasure = 'rarezaru:poll-frame';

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
    recordPoll(timing, draw, answers, built, built, built);
    return;
  }
  if (typeof requestAnimationFrame !== 'function') return;
  // The frame's rendering runs between its animation-frame callbacks and the next task.
  requestAnimationFrame(() => {
    const frameStart = performance.now();
    setTimeout(() => {
      const painted = performance.now();
      if (isView) markFirstView(painted);
      recordPoll(timing, draw, answers, built, frameStart, painted);
    }, 0);
  });
}

// A figure that cannot be recorded (a clock a test has stopped, say) is simply missing.

function markFirstView(painted: number): void {
  try {
    if (performance.getEntriesByName(firstViewMark).length === 0) performance.mark(firstViewMark, { startTime: painted });
  } catch {
    // Nothing to record.
  }
}

function recordPoll(timing: PollTiming, draw: number, answers: number | undefined, built: number, frameStart: number, painted: number): void {
  // A frame held back (a hidden window gets none) must not put its older poll over a later one
  // that needed no frame and was recorded at once.
  if (answers === undefined || draw < timing.latestRecorded) return;
  timing.latestRecorded = draw;
  try {
    performance.clearMeasures(pollScriptMeasure);
    performance.clearMeasures(pollFrameMeasure);
    performance.measure(pollScriptMeasure, { start: answers, end: built });
    performance.measure(pollFrameMeasure, { start: frameStart, end: painted });
  } catch {
    // Nothing to record.
  }
}

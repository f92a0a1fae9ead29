// Figures on the page's own performance timeline, read by the resource measurement: when the first
// view was painted, and what the last poll cost from its commands' answers to its drawn view. Each
// name holds one entry at most, so a session of hours keeps no growing list; nothing is shown.

/** Marked once: the first view other than the idle page, after the frame that paints it. */
export const firstViewMark = 'rarezaru:first-view';
/** The last poll: its answers in hand to the view built into the document (analysis and DOM). */
export const pollScriptMeasure = 'rarezaru:poll-script';
/** The last poll: the frame that drew its view (style, layout, paint), without the wait for the frame. */
export const pollFrameMeasure = 'rarezaru:poll-frame';

let answeredAt: number | undefined;

/** A command's answer is in hand. */
export function noteAnswer(): void {
  answeredAt = performance.now();
}

/** A view was just built into the document; `isView` is false for the idle page. */
export function noteDrawn(isView: boolean): void {
  const answers = answeredAt;
  answeredAt = undefined;
  if (typeof requestAnimationFrame !== 'function') return;
  const built = performance.now();
  // The frame's rendering runs between its animation-frame callbacks and the next task.
  requestAnimationFrame(() => {
    const frameStart = performance.now();
    setTimeout(() => {
      const painted = performance.now();
      record(isView, answers, built, frameStart, painted);
    }, 0);
  });
}

function record(isView: boolean, answers: number | undefined, built: number, frameStart: number, painted: number): void {
  // A figure that cannot be recorded (a clock a test has stopped, say) is simply missing.
  try {
    if (isView && performance.getEntriesByName(firstViewMark).length === 0) {
      performance.mark(firstViewMark, { startTime: painted });
    }
    if (answers === undefined) return;
    performance.clearMeasures(pollScriptMeasure);
    performance.clearMeasures(pollFrameMeasure);
    performance.measure(pollScriptMeasure, { start: answers, end: built });
    performance.measure(pollFrameMeasure, { start: frameStart, end: painted });
  } catch {
    // Nothing to record.
  }
}

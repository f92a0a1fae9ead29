// The view floor's one script: a still copy of the app's drawn view (view.html, written by the
// measurement from the running app) changed once a second exactly as the app's polls changed it
// (changes.js: `viewChanges`, recorded in the app while it followed the simulated game, each list
// with its time). It fetches
// nothing, parses nothing and builds nothing, so what this page costs is WebKit's own share of
// showing the view and redrawing its changes.
'use strict';

/* global viewChanges */

/** The node at `path`: child indices from the document's body. */
function nodeAt(path) {
  let node = document.body;
  for (const index of path) {
    node = node && node.childNodes[index];
  }
  return node;
}

/** Applies one poll's changes; gives how many found no node of the right kind. */
function apply(batch) {
  let missed = 0;
  for (const change of batch) {
    const node = nodeAt(change.path);
    if (change.kind === 'text' && node && node.nodeType === Node.TEXT_NODE) {
      node.data = change.value;
    } else if (change.kind === 'attribute' && node instanceof Element) {
      if (change.value === null) node.removeAttribute(change.name);
      else node.setAttribute(change.name, change.value);
    } else if (change.kind === 'children' && node instanceof Element) {
      node.innerHTML = change.value;
    } else {
      missed += 1;
    }
  }
  return missed;
}

// The splash art: the app composes it into a canvas of the drawn size; the copy draws the same art
// into the same canvas, scaled to cover it.
function drawSplash(url) {
  const canvas = document.querySelector('#splash canvas');
  if (!url || !canvas) return;
  const image = new Image();
  image.addEventListener('load', () => {
    const context = canvas.getContext('2d');
    const scale = Math.max(canvas.width / image.naturalWidth, canvas.height / image.naturalHeight);
    context.drawImage(image, 0, 0, image.naturalWidth * scale, image.naturalHeight * scale);
  });
  image.src = url;
}

drawSplash(viewChanges.splash);
requestAnimationFrame(() => setTimeout(() => performance.mark('floor:first-view'), 0));

// Each recorded change list at the moment after the recording's start that the app made it, over
// and over: polls that changed nothing stay as quiet as they were in the app.
let missed = 0;
let applied = 0;
/** Each replayed change list's frame, in ms; the first cycle's only, so the list stays short. */
const frames = [];
let timed = 0;
function replayFrom(cycleStart) {
  const { batches, periodMs } = viewChanges;
  if (batches.length === 0 || !(periodMs > 0)) return;
  for (const batch of batches) {
    setTimeout(() => {
      missed += apply(batch.changes);
      applied += batch.changes.length;
      // The frame that draws the changes, timed as the app times its own: from its start to the
      // next task.
      if (timed < viewChanges.batches.length) {
        timed += 1;
        requestAnimationFrame(() => {
          const frameStart = performance.now();
          setTimeout(() => frames.push(performance.now() - frameStart), 0);
        });
      }
      // Read by the measurement: a copy that drifted from the app's page replays fewer changes.
      globalThis.viewFloorReplay = { applied, missed, frames };
    }, cycleStart + batch.atMs - performance.now());
  }
  setTimeout(() => replayFrom(cycleStart + periodMs), cycleStart + periodMs - performance.now());
}
replayFrom(performance.now());

// Whether a draw wrote anything into the document. A draw that wrote nothing leaves the engine
// nothing to restyle, lay out or paint, so whoever times its frame can do without one. Every write
// counts, even an attribute set to the value it already had: the engine may still restyle for it.

/** Runs `draw` and tells whether it wrote into the document; true where writes cannot be observed. */
export function drawChangesDocument(draw: () => void): boolean {
  if (typeof MutationObserver !== 'function' || typeof document === 'undefined') {
    draw();
    return true;
  }
  // One observer a draw, as cheap to make as to keep, and the draw's alone.
  const observer = new MutationObserver(() => undefined);
  // Watched only while the draw runs: the records are taken before any could be delivered, so
  // writes between draws (the tooltip following the pointer) cost nothing here.
  observer.observe(document, { subtree: true, childList: true, attributes: true, characterData: true });
  try {
    draw();
    return observer.takeRecords().length > 0;
  } finally {
    observer.disconnect();
  }
}

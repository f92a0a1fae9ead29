// The panels of the last draw into a view container: each one's inputs and the live element it
// became. A draw whose panel has inputs equal by value to last time's puts that element back as it
// is (neither built nor compared); any other panel is built and patched in, so unchanged parts
// inside a changed panel still are not rewritten.
import { keptPlaceholder, type PatchedInto } from './patch-dom';
import { sameValue } from './same-value';

interface DrawnPanel {
  readonly inputs: unknown;
  /** The built element until the patch places it, then the live element showing it. */
  element: Node;
}

export interface PanelMemo {
  /** The container drawn into; a remembered element elsewhere is never reused. */
  readonly root: Node;
  readonly panels: Map<string, DrawnPanel>;
  /** Element -> the name of the panel it shows, for elements built or kept by this memo. */
  readonly owners: WeakMap<Node, string>;
}

export function makePanelMemo(root: Node): PanelMemo {
  return { root, panels: new Map(), owners: new WeakMap() };
}

/** Forgets every panel: the next draw builds all of them. */
export function forgetPanels(memo: PanelMemo): void {
  memo.panels.clear();
}

/**
 * The node to put where panel `name` goes: a placeholder for its live element when `inputs` equal
 * last draw's and that element is still in the container, else `build(inputs)`, remembered.
 */
export function drawPanel<I>(memo: PanelMemo, name: string, inputs: I, build: (inputs: I) => Node): Node {
  const last = memo.panels.get(name);
  if (last && memo.owners.get(last.element) === name && memo.root.contains(last.element) && sameValue(last.inputs, inputs)) {
    return keptPlaceholder(last.element);
  }
  const element = build(inputs);
  memo.panels.set(name, { inputs, element });
  memo.owners.set(element, name);
  return element;
}

/**
 * The patch's report for this memo: a built panel written into a live element makes that element
 * the panel's, and a live element that showed another panel no longer shows that one.
 */
export function trackPatches(memo: PanelMemo): PatchedInto {
  return (want, have) => {
    const owner = memo.owners.get(have);
    const name = memo.owners.get(want);
    if (owner !== undefined && owner !== name) {
      memo.owners.delete(have);
      if (memo.panels.get(owner)?.element === have) memo.panels.delete(owner);
    }
    if (name === undefined) return;
    const panel = memo.panels.get(name);
    if (panel?.element === want) {
      panel.element = have;
      memo.owners.set(have, name);
    }
  };
}

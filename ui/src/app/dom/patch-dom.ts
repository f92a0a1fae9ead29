// Brings a live element's content in line with a freshly built copy, touching only what differs:
// the engine then restyles, lays out and repaints only those nodes, not the whole window, and an
// image whose address is unchanged is never reloaded. Nodes are matched by position; a node whose
// kind or tag differs is replaced by the new one, whole.
//
// A built copy may also stand a placeholder (`keptPlaceholder`) where a live node is to stay as it
// is: the live node is then put there untouched, neither compared nor rewritten.

/** Told of every built node whose content was written into a different live node. */
export type PatchedInto = (want: Node, have: Node) => void;

/** Placeholder -> the live node it stands for. */
const keptNodes = new WeakMap<Node, Node>();
const keptTag = 'rz-kept';

/** A placeholder for a built tree that puts `live` in its place, as it is. */
export function keptPlaceholder(live: Node): Node {
  const placeholder = document.createElement(keptTag);
  keptNodes.set(placeholder, live);
  return placeholder;
}

/** Makes `live`'s children equal to `next`'s, moving the new nodes it needs out of `next`. */
export function patchChildren(live: Node, next: Node, patchedInto?: PatchedInto): void {
  const wanted = [...next.childNodes];
  wanted.forEach((want, index) => {
    const have = live.childNodes[index];
    const kept = keptNodes.get(want);
    if (kept) {
      if (have !== kept) live.insertBefore(kept, have ?? null);
    } else if (!have) {
      live.appendChild(placeKept(want));
    } else if (sameKind(have, want)) {
      patchedInto?.(want, have);
      patchNode(have, want, patchedInto);
    } else {
      live.replaceChild(placeKept(want), have);
    }
  });
  while (live.childNodes.length > wanted.length) live.lastChild?.remove();
}

/** `node` with the live nodes its placeholders stand for put in their places. */
function placeKept(node: Node): Node {
  if (node instanceof Element) {
    for (const placeholder of node.querySelectorAll(keptTag)) {
      const kept = keptNodes.get(placeholder);
      if (kept) placeholder.replaceWith(kept);
    }
  }
  return node;
}

/** Same node type and, for elements, the same tag in the same namespace. */
function sameKind(a: Node, b: Node): boolean {
  if (a.nodeType !== b.nodeType) return false;
  if (a instanceof Element && b instanceof Element) return a.namespaceURI === b.namespaceURI && a.localName === b.localName;
  return true;
}

function patchNode(have: Node, want: Node, patchedInto: PatchedInto | undefined): void {
  if (have instanceof Element && want instanceof Element) {
    patchAttributes(have, want);
    patchChildren(have, want, patchedInto);
  } else if (have.nodeValue !== want.nodeValue) {
    // Text and comments: only the value can differ.
    have.nodeValue = want.nodeValue;
  }
}

/** Sets the attributes that differ and removes those `want` lacks; an equal value is never written again. */
function patchAttributes(have: Element, want: Element): void {
  for (const attribute of want.attributes) {
    if (have.getAttributeNS(attribute.namespaceURI, attribute.localName) !== attribute.value) {
      have.setAttributeNS(attribute.namespaceURI, attribute.name, attribute.value);
    }
  }
  for (const attribute of [...have.attributes]) {
    if (!want.hasAttributeNS(attribute.namespaceURI, attribute.localName)) have.removeAttributeNode(attribute);
  }
}

// Brings a live element's content in line with a freshly built copy, touching only what differs:
// the engine then restyles, lays out and repaints only those nodes, not the whole window, and an
// image whose address is unchanged is never reloaded. Nodes are matched by position; a node whose
// kind or tag differs is replaced by the new one, whole.

/** Makes `live`'s children equal to `next`'s, moving the new nodes it needs out of `next`. */
export function patchChildren(live: Node, next: Node): void {
  const wanted = [...next.childNodes];
  wanted.forEach((want, index) => {
    const have = live.childNodes[index];
    if (!have) live.appendChild(want);
    else if (sameKind(have, want)) patchNode(have, want);
    else live.replaceChild(want, have);
  });
  while (live.childNodes.length > wanted.length) live.lastChild?.remove();
}

/** Same node type and, for elements, the same tag in the same namespace. */
function sameKind(a: Node, b: Node): boolean {
  if (a.nodeType !== b.nodeType) return false;
  if (a instanceof Element && b instanceof Element) return a.namespaceURI === b.namespaceURI && a.localName === b.localName;
  return true;
}

function patchNode(have: Node, want: Node): void {
  if (have instanceof Element && want instanceof Element) {
    patchAttributes(have, want);
    patchChildren(have, want);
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

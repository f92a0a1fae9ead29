// Brings a live element's content in line with a freshly built copy, touching only what differs:
// the engine then restyles, lays out and repaints only those nodes, not the whole window, and an
// image whose address is unchanged is never reloaded. Nodes are matched by position; a node whose
// kind or tag differs is replaced by the new one, whole.

/** Makes `live`'s children equal to `next`'s, moving new nodes out of `next`; true when anything changed. */
export function patchChildren(live: Node, next: Node): boolean {
  const wanted = [...next.childNodes];
  let changed = false;
  wanted.forEach((want, index) => {
    const have = live.childNodes[index];
    if (!have) {
      live.appendChild(want);
      changed = true;
    } else if (sameKind(have, want)) {
      if (patchNode(have, want)) changed = true;
    } else {
      live.replaceChild(want, have);
      changed = true;
    }
  });
  while (live.childNodes.length > wanted.length) {
    live.lastChild?.remove();
    changed = true;
  }
  return changed;
}

/** Same node type and, for elements, the same tag in the same namespace. */
function sameKind(a: Node, b: Node): boolean {
  if (a.nodeType !== b.nodeType) return false;
  if (a instanceof Element && b instanceof Element) return a.namespaceURI === b.namespaceURI && a.localName === b.localName;
  return true;
}

function patchNode(have: Node, want: Node): boolean {
  if (have instanceof Element && want instanceof Element) {
    const attributesChanged = patchAttributes(have, want);
    const childrenChanged = patchChildren(have, want);
    return attributesChanged || childrenChanged;
  }
  // Text and comments: only the value can differ.
  if (have.nodeValue === want.nodeValue) return false;
  have.nodeValue = want.nodeValue;
  return true;
}

/** Sets the attributes that differ, removes those `want` lacks; an equal value is never written again. */
function patchAttributes(have: Element, want: Element): boolean {
  let changed = false;
  for (const attribute of want.attributes) {
    if (have.getAttributeNS(attribute.namespaceURI, attribute.localName) !== attribute.value) {
      have.setAttributeNS(attribute.namespaceURI, attribute.name, attribute.value);
      changed = true;
    }
  }
  for (const attribute of [...have.attributes]) {
    if (!want.hasAttributeNS(attribute.namespaceURI, attribute.localName)) {
      have.removeAttributeNode(attribute);
      changed = true;
    }
  }
  return changed;
}

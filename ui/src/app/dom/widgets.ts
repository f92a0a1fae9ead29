// The small element builders every view is made of. Text from the game or the network always
// goes in as text content, never as markup.
import { itemIconUrl, type StaticData } from '../../data/catalogue';

/** The logo beside the document, 220 x 172 with transparency. */
export const logoUrl = 'assets/logo.webp';

const goldCoinSvg =
  '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 48 48" fill="#e2ba3d">' +
  '<ellipse cx="20" cy="34" rx="16" ry="7"/>' +
  '<path d="M4 26v8c0 3.9 7.2 7 16 7s16-3.1 16-7v-8c0 3.9-7.2 7-16 7S4 29.9 4 26z" opacity=".7"/>' +
  '<ellipse cx="28" cy="18" rx="16" ry="7"/>' +
  '<path d="M12 18v8c0 3.9 7.2 7 16 7s16-3.1 16-7v-8c0 3.9-7.2 7-16 7s-16-3.1-16-7z" opacity=".7"/>' +
  '</svg>';

/** The gold-coin icon as a data address: it needs neither the network nor the assets. */
export const goldCoinUrl = `data:image/svg+xml,${encodeURIComponent(goldCoinSvg)}`;

/** Each page document's windowless companion, made at its first element. */
const windowlessDocuments = new WeakMap<Document, Document>();

/**
 * The document new elements are made in: one without a window, where an image fetches and decodes
 * nothing. A view is built whole each poll and the patch keeps most of the page's own nodes, so
 * most new images are dropped unused; an element joins the page's document when it is put into
 * it, and its image loads then.
 */
function makingDocument(): Document {
  let windowless = windowlessDocuments.get(document);
  if (!windowless) {
    windowless = document.implementation.createHTMLDocument('');
    windowlessDocuments.set(document, windowless);
  }
  return windowless;
}

/** A new element; the class only when one is given and non-empty, the text whenever one is given. */
export function makeElement<K extends keyof HTMLElementTagNameMap>(
  tag: K,
  className?: string,
  text?: string,
): HTMLElementTagNameMap[K] {
  const element = makingDocument().createElement(tag);
  if (className) element.className = className;
  if (text !== undefined) element.textContent = text;
  return element;
}

/** An image with an empty alternative text and dragging switched off. */
export function makeImage(src: string, className: string, title?: string): HTMLImageElement {
  const image = makeElement('img', className);
  image.src = src;
  image.alt = '';
  image.draggable = false;
  if (title !== undefined) image.title = title;
  return image;
}

/** An icon frame (class `ic` after the given classes) that clips and fills with its image. */
export function makeIcon(src: string, className: string, title?: string): HTMLSpanElement {
  const frame = makeElement('span', className ? `${className} ic` : 'ic');
  if (title !== undefined) frame.title = title;
  frame.append(makeImage(src, ''));
  return frame;
}

/** An item's icon that names the item, so the item tooltip shows over it. */
export function makeItemIcon(S: StaticData, itemId: number, className: string): HTMLSpanElement {
  const icon = makeIcon(itemIconUrl(S, itemId), className);
  icon.dataset['item'] = String(itemId);
  return icon;
}

/** A gold value with the coin icon: a number with the locale's digit grouping, a text unchanged. */
export function makeGoldValue(value: number | string, className = 'gold-v'): HTMLSpanElement {
  const holder = makeElement('span', className);
  holder.append(makeImage(goldCoinUrl, 'gold-ic'), typeof value === 'number' ? value.toLocaleString() : value);
  return holder;
}

/** A panel with its header (title, optional side note); the caller appends the body. */
export function makePanel(title: string, note?: string): HTMLDivElement {
  const panel = makeElement('div', 'panel');
  const header = makeElement('div', 'panel-h');
  header.append(makeElement('span', 't', title));
  if (note !== undefined) header.append(makeElement('span', 'm', note));
  panel.append(header);
  return panel;
}

/** A page header: the title with its accent, and a subtitle when one is given and non-empty. */
export function makePageHeader(title: string, accent: string, subtitle?: string): HTMLDivElement {
  const header = makeElement('div', 'page-h');
  const titleBlock = makeElement('div', 'ptitle', title);
  titleBlock.append(makeElement('span', 'acc', accent));
  header.append(titleBlock);
  if (subtitle) header.append(makeElement('div', 'psub', subtitle));
  return header;
}

/** The first element of the document matching `selector`; fails with "missing {selector}". */
export function requireElement<T extends HTMLElement = HTMLElement>(selector: string): T {
  const element = document.querySelector<T>(selector);
  if (!element) throw new Error(`missing ${selector}`);
  return element;
}

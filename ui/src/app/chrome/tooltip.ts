// The item tooltip: follows the pointer over any element whose data attribute `item` names an item.
// The item description is the one markup source of the page; it is reduced to plain lines here and
// every line goes in as text, so markup in it shows as text and runs nothing.
import { itemIconUrl, type Champion, type StaticData } from '../../data/catalogue';
import type { MetaStore } from '../../data/meta-store';
import { formatPercent } from '../views/formats';
import { makeElement, makeGoldValue, makeIcon, requireElement } from '../dom/widgets';

/** What the tooltip reads of the controller when it opens. */
export interface TipSource {
  readonly S: StaticData | undefined;
  readonly meta: MetaStore | undefined;
  /** The player's champion in the current view, for the statistics tag. */
  readonly me: Champion | undefined;
}

/** The most description lines shown. */
export const maxTipLines = 12;
/** Gap between the pointer and the tooltip. */
const pointerGap = 18;
/** The least distance the tooltip keeps from the window's edges. */
const edgeMargin = 8;

/** Hides the tooltip; the hover tracking keeps the item it last showed. */
export function hideTip(): void {
  const tip = requireElement('#tip');
  // Every draw hides it: setting the attribute again would be a write to the document each time.
  if (!tip.hidden) tip.hidden = true;
}

/**
 * The plain lines of an item description: line breaks from <br> and <li>, every other tag
 * dropped, "&nbsp;" as a space (no other entity is decoded), each line trimmed, empty ones dropped.
 */
export function descriptionLines(description: string): string[] {
  return description
    .replace(/<br\s*\/?>/gi, '\n')
    .replace(/<li>/gi, '\n')
    .replace(/<\/li>/gi, '')
    .replace(/<[^>]*>/g, '')
    .replace(/&nbsp;/g, ' ')
    .split('\n')
    .map((line) => line.trim())
    .filter((line) => line !== '');
}

/** A line that begins with a digit, or "+" and a digit, is a stat line. */
function isStatLine(line: string): boolean {
  return /^\+?\d/.test(line);
}

/** Fills the tooltip with the item and shows it at the pointer; an unknown item hides it. */
export function showItemTip(source: TipSource, itemId: number, x: number, y: number): void {
  const tip = requireElement('#tip');
  const S = source.S;
  const item = S?.itemById.get(itemId);
  if (!S || !item) {
    tip.hidden = true;
    return;
  }
  tip.replaceChildren();

  const header = makeElement('div', 'tip-h');
  const titles = makeElement('div');
  const sub = makeElement('div', 'tip-sub');
  sub.append(makeGoldValue(item.gold));
  const pick = source.me && source.meta?.pickRate(source.me.id, item.id);
  if (source.me && pick !== undefined) {
    const win = source.meta?.itemWinRate(source.me.id, item.id);
    const winText = win !== undefined ? ` - ${formatPercent(win)} win` : '';
    sub.append(makeElement('span', 'dplus', ` ${formatPercent(pick)} D+ pick${winText}`));
  }
  titles.append(makeElement('div', 'tip-name', item.name), sub);
  header.append(makeIcon(itemIconUrl(S, item.id), 'tip-ic'), titles);
  tip.append(header);

  if (item.plaintext !== '') tip.append(makeElement('div', 'tip-plain', item.plaintext));

  const lines = descriptionLines(item.description).slice(0, maxTipLines);
  if (lines.length > 0) {
    const body = makeElement('div', 'tip-body');
    for (const line of lines) body.append(makeElement('div', isStatLine(line) ? 'tip-stat' : 'tip-line', line));
    tip.append(body);
  }

  if (item.from.length > 0) {
    const recipe = makeElement('div', 'tip-recipe');
    recipe.append(makeElement('span', 'comp-lbl', 'Builds from'));
    for (const id of item.from) {
      const part = S.itemById.get(id);
      if (part) recipe.append(makeIcon(itemIconUrl(S, id), 'comp small', `${part.name} (${part.gold}g)`));
    }
    tip.append(recipe);
  }

  tip.hidden = false;
  placeTip(x, y);
}

/** Places the tooltip beside the pointer, flipped left or pulled up where the window ends. */
export function placeTip(x: number, y: number): void {
  const tip = requireElement('#tip');
  const { offsetWidth: w, offsetHeight: h } = tip;
  let left = x + pointerGap;
  let top = y + pointerGap;
  if (left + w > window.innerWidth - edgeMargin) left = x - w - pointerGap;
  if (top + h > window.innerHeight - edgeMargin) top = Math.max(edgeMargin, window.innerHeight - h - edgeMargin);
  tip.style.left = `${Math.max(edgeMargin, left)}px`;
  tip.style.top = `${top}px`;
}

/** The item id an element or its nearest ancestor names, or undefined. */
function namedItem(target: EventTarget | null): number | undefined {
  const element = target instanceof Element ? target.closest<HTMLElement>('[data-item]') : null;
  const text = element?.dataset['item'];
  return text === undefined ? undefined : Number(text);
}

/** The hover tracking: the item whose tooltip shows, where the pointer last was, and where the tooltip reads its figures. */
interface TipTracking {
  heldId: number | undefined;
  x: number;
  y: number;
  source: () => TipSource;
}

/** The hover tracking of each tooltip element, set when its handlers are installed. */
const trackings = new WeakMap<HTMLElement, TipTracking>();

/** Tracks the pointer over the whole document; `source` is read each time a tooltip opens. */
export function installTipHandlers(source: () => TipSource): void {
  const held: TipTracking = { heldId: undefined, x: 0, y: 0, source };
  trackings.set(requireElement('#tip'), held);
  document.addEventListener('pointerover', (event) => {
    held.x = event.clientX;
    held.y = event.clientY;
    const id = namedItem(event.target);
    if (id === undefined) {
      if (held.heldId !== undefined) {
        held.heldId = undefined;
        hideTip();
      }
      return;
    }
    if (id !== held.heldId) {
      held.heldId = id;
      showItemTip(source(), id, event.clientX, event.clientY);
    }
  });
  document.addEventListener('pointermove', (event) => {
    held.x = event.clientX;
    held.y = event.clientY;
    if (held.heldId !== undefined) placeTip(event.clientX, event.clientY);
  });
  document.documentElement.addEventListener('pointerleave', () => {
    held.heldId = undefined;
    hideTip();
  });
}

/**
 * After a draw: while the element under the pointer still names the item shown, the tooltip stays
 * where it is with its figures read again (a live game draws every second, and a tooltip closed by
 * each draw could not be read); when no element there names it (the chip went, or another item
 * took its place), it closes and the next item the pointer reaches opens one again.
 */
export function refreshTipAfterDraw(): void {
  const held = trackings.get(requireElement('#tip'));
  if (held?.heldId === undefined) {
    hideTip();
    return;
  }
  // The tooltip ignores the pointer, so the element found is the one beneath it.
  if (namedItem(document.elementFromPoint(held.x, held.y)) === held.heldId) {
    showItemTip(held.source(), held.heldId, held.x, held.y);
    return;
  }
  held.heldId = undefined;
  hideTip();
}

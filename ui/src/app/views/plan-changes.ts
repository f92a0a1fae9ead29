// The recent plan changes as a list: what left the plan, what came in.
import { itemIconUrl, type StaticData } from '../../data/catalogue';
import type { PlanChange } from '../../engine/planner';
import { makeElement, makeIcon, makePanel } from '../dom/widgets';

/** An item of a change: its icon and name when the catalogue knows it, else `fallback` as text. */
function itemPart(S: StaticData, itemId: number, fallback: string): HTMLSpanElement | string {
  const item = S.itemById.get(itemId);
  if (!item) return fallback;
  const part = makeElement('span', 'chg');
  part.dataset['item'] = String(itemId);
  part.append(makeIcon(itemIconUrl(S, itemId), 'chg-ic'), item.name);
  return part;
}

/** One list entry: "removed -> added", "+ added", "- removed", or the change's text. */
export function renderChange(S: StaticData, change: PlanChange): HTMLLIElement {
  const entry = makeElement('li');
  const { removed, added, text } = change;
  if (removed !== undefined && added !== undefined) {
    entry.append(itemPart(S, removed, text), makeElement('span', 'arrow', ' -> '), itemPart(S, added, ''));
  } else if (added !== undefined) {
    entry.append(makeElement('span', 'arrow', '+ '), itemPart(S, added, text));
  } else if (removed !== undefined) {
    entry.append(makeElement('span', 'arrow', '- '), itemPart(S, removed, text));
  } else {
    entry.append(text);
  }
  return entry;
}

/** The "Plan changes" panel over the history, newest first. */
export function renderPlanChanges(S: StaticData, history: readonly PlanChange[]): HTMLDivElement {
  const panel = makePanel('Plan changes', history.length > 0 ? `${history.length} recent` : undefined);
  if (history.length === 0) {
    panel.append(
      makeElement('div', 'why', 'No changes yet - the plan re-evaluates as items are bought on both teams and as threats emerge.'),
    );
    return panel;
  }
  const list = makeElement('ul', 'changes');
  for (const change of history) list.append(renderChange(S, change));
  panel.append(list);
  return panel;
}

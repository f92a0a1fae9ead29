// The next item to buy: its price and the gold still missing, its components, and what follows.
import { makeItemChip } from './item-chip';
import { roleLabels } from './labels';
import { statsTag } from './stats-tag';
import type { ViewContext, ViewState } from './view-state';
import { makeElement, makeGoldValue, makeItemIcon, makePanel } from './widgets';

/** Gold still needed for the next item: what it costs beyond the components held, minus gold held. */
export function goldStillNeeded(goldNeeded: number, myGold: number | undefined): number {
  return goldNeeded - Math.floor(myGold ?? 0);
}

/** The next-item panel: "Build toward first" in champion select, "Next item" in a game. */
export function renderNextItem(state: ViewState, view: ViewContext): HTMLDivElement {
  const { S } = view;
  const panel = makePanel(state.phase === 'pregame' ? 'Build toward first' : 'Next item');
  const me = state.me;
  if (!me) {
    panel.append(makeElement('div', 'why', 'Lock your champion to get a build.'));
    return panel;
  }
  const plan = state.plan;
  const next = plan?.next;
  if (!plan || !next) {
    panel.append(makeElement('div', 'why', 'Build complete - swap components for the next upgrade.'));
    return panel;
  }
  const { item, role, reason } = next.slot;

  const hero = makeElement('div', 'next-hero');
  const info = makeElement('div');
  const sub = makeElement('div', 'next-sub');
  sub.append(makeGoldValue(item.gold, 'next-price'));
  if (state.phase === 'live') {
    const needed = goldStillNeeded(next.goldNeeded, state.ctx?.myGold);
    if (needed <= 0) sub.append(makeElement('span', 'ok', ' - can buy now'));
    else sub.append(' - ', makeGoldValue(needed, 'inline'), ' more with your components');
  }
  const tags = makeElement('div', 'slot-tags');
  tags.append(makeElement('span', `pill ${role}`, roleLabels[role]));
  const tag = statsTag(view.meta, me, item, [], state.behind);
  if (tag) tags.append(tag);
  info.append(makeElement('div', 'next-name', item.name), sub, tags);
  hero.append(makeItemIcon(S, item.id, 'next-ic'), info);
  panel.append(hero);

  const urgent = plan.urgent;
  if (urgent) {
    const row = makeElement('div', 'urgent');
    row.append(
      makeElement('span', 'urgent-k', 'Now'),
      makeItemIcon(S, urgent.item.id, 'comp small'),
      makeElement('span', undefined, urgent.item.name),
      makeGoldValue(urgent.item.gold, 'inline'),
      makeElement('span', 'muted', ` - ${urgent.because}: component this back`),
    );
    panel.append(row);
  }

  if (item.from.length > 0) {
    const owned = new Set(next.have.map((part) => part.id));
    const row = makeElement('div', 'comp-row');
    for (const id of item.from) {
      if (S.itemById.has(id)) row.append(makeItemIcon(S, id, owned.has(id) ? 'comp have' : 'comp'));
    }
    row.append(makeElement('span', 'comp-lbl', `${next.have.length}/${item.from.length} components owned`));
    panel.append(row);
  }

  panel.append(makeElement('div', 'why', reason));

  if (plan.then.length > 0) {
    const row = makeElement('div', 'then-row');
    row.append(makeElement('span', 'comp-lbl', 'Then'));
    for (const slot of plan.then) row.append(makeItemChip(S, slot.item));
    panel.append(row);
  }
  return panel;
}

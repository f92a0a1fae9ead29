// The next item to buy: its price and the gold still missing, its components, and what follows.
import { makeItemChip } from './item-chip';
import { roleLabels } from './labels';
import type { Champion, StaticData } from '../../data/catalogue';
import type { BuildPlan } from '../../engine/planner';
import { statsInputs, type StatsInputs } from './panel-inputs';
import { statsTag } from './stats-tag';
import type { Phase, ViewContext, ViewState } from './view-state';
import { makeElement, makeGoldValue, makeItemIcon, makePanel } from '../dom/widgets';

/** Gold still needed for the next item: what it costs beyond the components held, minus gold held. */
export function goldStillNeeded(goldNeeded: number, myGold: number | undefined): number {
  return goldNeeded - Math.floor(myGold ?? 0);
}

/** What the next-item panel is drawn from. */
export interface NextItemInputs {
  readonly S: StaticData;
  readonly stats: StatsInputs;
  readonly phase: Phase;
  readonly me: Champion | undefined;
  readonly plan: Pick<BuildPlan, 'next' | 'urgent' | 'then'> | undefined;
  /** Whole gold held, in a game only. */
  readonly myGold: number | undefined;
  readonly behind: boolean;
}

export function nextItemInputs(state: ViewState, view: ViewContext): NextItemInputs {
  const plan = state.plan;
  return {
    S: view.S,
    stats: statsInputs(view.meta),
    phase: state.phase,
    me: state.me,
    plan: plan && { next: plan.next, urgent: plan.urgent, then: plan.then },
    myGold: state.phase === 'live' ? Math.floor(state.ctx?.myGold ?? 0) : undefined,
    behind: state.behind,
  };
}

/** The next-item panel: "Build toward first" in champion select, "Next item" in a game. */
export function renderNextItem(inputs: NextItemInputs): HTMLDivElement {
  const { S } = inputs;
  const panel = makePanel(inputs.phase === 'pregame' ? 'Build toward first' : 'Next item');
  const me = inputs.me;
  if (!me) {
    panel.append(makeElement('div', 'why', 'Lock your champion to get a build.'));
    return panel;
  }
  const plan = inputs.plan;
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
  if (inputs.phase === 'live') {
    const needed = goldStillNeeded(next.goldNeeded, inputs.myGold);
    if (needed <= 0) sub.append(makeElement('span', 'ok', ' - can buy now'));
    else sub.append(' - ', makeGoldValue(needed, 'inline'), ' more with your components');
  }
  const tags = makeElement('div', 'slot-tags');
  tags.append(makeElement('span', `pill ${role}`, roleLabels[role]));
  const tag = statsTag(inputs.stats.store, me, item, [], inputs.behind);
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

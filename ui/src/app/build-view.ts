// The Build tab: the six-item plan as slot cards, its recent changes and the enemy damage profile.
import type { MetaStore } from '../data/meta-store';
import type { BuildPlan } from '../engine/planner';
import { maxPlanSlots } from '../engine/planner';
import { renderCensus, renderDamageProfile } from './damage-profile';
import { renderPlanChanges } from './plan-changes';
import { renderSlotCard } from './slot-card';
import { statsFreshness } from './stats-freshness';
import type { ViewContext, ViewState } from './view-state';
import { makeElement, makePageHeader, makePanel } from './widgets';

/** Where the plan's core came from. */
export function planSourceText(plan: BuildPlan, meta: MetaStore | undefined): string {
  if (plan.source === 'data' && meta) return `Diamond+ data${meta.info.stale ? ' (stale)' : ''}`;
  if (meta?.info.loaded) return 'curated core - no Diamond+ sample for this champion';
  return 'rules-based plan';
}

/** Appends the Build page of a live or pregame view state to `container`. */
export function renderBuildView(state: ViewState, container: HTMLElement, view: ViewContext): void {
  const freshness = statsFreshness(view.meta);
  const { me, plan, cls } = state;
  if (!me || !plan || !cls) {
    const panel = makePanel('Six-item plan');
    panel.append(makeElement('div', 'why', 'Lock your champion in champ select to see the six-item plan.'));
    container.append(makePageHeader('Full', ' build', freshness), panel);
    return;
  }

  const owned = plan.slots.filter((slot) => slot.status === 'owned').length;
  const subtitle = [cls, planSourceText(plan, view.meta), `${owned}/${maxPlanSlots} completed`, freshness]
    .filter((part) => part !== '')
    .join(' - ');
  container.append(makePageHeader(me.name, ' full build', subtitle));

  const slots = makeElement('div', 'slots');
  for (const slot of plan.slots) slots.append(renderSlotCard(slot, state, view));
  for (let i = plan.slots.length; i < maxPlanSlots; i++) {
    const open = makeElement('div', 'slot');
    open.append(makeElement('div', 'slot-why', 'Open slot'));
    slots.append(open);
  }
  container.append(slots);

  const profile = makePanel('Enemy damage profile');
  if (state.prof) profile.append(renderDamageProfile(state.prof), renderCensus(state.prof));
  const cols = makeElement('div', 'cols');
  cols.append(renderPlanChanges(view.S, view.changeHistory), profile);
  container.append(cols);
}

// The Build tab: the six-item plan as slot cards, in champion select the "Send to game" panel, the
// plan's recent changes and the enemy damage profile.
import type { StaticData } from '../../data/catalogue';
import type { CompositionProfile } from '../../data/census';
import type { MetaStore } from '../../data/meta-store';
import { maxPlanSlots, type BuildPlan, type PlanChange } from '../../engine/planner';
import { renderCensus, renderDamageProfile } from './damage-profile';
import { drawPanel, type PanelMemo } from '../dom/panel-memo';
import { renderPlanChanges } from './plan-changes';
import { renderSendToGamePanel } from './send-to-game-panel';
import { renderSlotCard, slotCardInputs } from './slot-card';
import { statsFreshness } from './stats-freshness';
import { renderHeader } from './teams-view';
import type { ViewContext, ViewState } from './view-state';
import { makeElement, makePageHeader, makePanel } from '../dom/widgets';

/** Where the plan's core came from. */
export function planSourceText(plan: BuildPlan, meta: MetaStore | undefined): string {
  if (plan.source === 'data' && meta) return `Diamond+ data${meta.info.stale ? ' (stale)' : ''}`;
  if (meta?.info.loaded) return 'curated core - no Diamond+ sample for this champion';
  return 'rules-based plan';
}

interface PlanChangesInputs {
  readonly S: StaticData;
  readonly history: readonly PlanChange[];
}

function renderPlanChangesPanel(inputs: PlanChangesInputs): HTMLDivElement {
  return renderPlanChanges(inputs.S, inputs.history);
}

/** The "Enemy damage profile" panel: the damage bar and the census, once the enemies are known. */
function renderProfilePanel(prof: CompositionProfile | undefined): HTMLDivElement {
  const profile = makePanel('Enemy damage profile');
  if (prof) profile.append(renderDamageProfile(prof), renderCensus(prof));
  return profile;
}

/**
 * Appends the Build page of a live or pregame view state to `container`; each panel whose inputs
 * `memo` holds from the last draw stands there as a placeholder for the element already shown.
 * The header reads the statistics' age, so it is drawn from the text the clock gives now.
 */
export function renderBuildView(state: ViewState, container: HTMLElement, view: ViewContext, memo: PanelMemo): void {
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
  container.append(drawPanel(memo, 'header', { title: me.name, accent: ' full build', subtitle }, renderHeader));

  const slots = makeElement('div', 'slots');
  plan.slots.forEach((slot, index) => {
    slots.append(drawPanel(memo, `slot-${index}`, slotCardInputs(slot, state, view), renderSlotCard));
  });
  for (let i = plan.slots.length; i < maxPlanSlots; i++) {
    const open = makeElement('div', 'slot');
    open.append(makeElement('div', 'slot-why', 'Open slot'));
    slots.append(open);
  }
  container.append(slots);
  // Only before the game: the game reads item sets while it loads.
  if (state.phase === 'pregame' && view.sendToGame) {
    const { status, auto } = view.sendToGame;
    container.append(drawPanel(memo, 'send-to-game', { status, auto }, renderSendToGamePanel));
  }

  const cols = makeElement('div', 'cols');
  cols.append(
    drawPanel(memo, 'plan-changes', { S: view.S, history: view.changeHistory }, renderPlanChangesPanel),
    drawPanel(memo, 'damage-profile', state.prof, renderProfilePanel),
  );
  container.append(cols);
}

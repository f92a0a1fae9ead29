// One slot of the six-item plan: its item, status and role, and how often Diamond+ players of the
// champion bought the item and won with it.
import type { PlanSlot, PlanStatus } from '../../engine/planner';
import { formatPercent } from './formats';
import { roleLabels } from './labels';
import type { Champion, StaticData } from '../../data/catalogue';
import { statsInputs, type StatsInputs } from './panel-inputs';
import type { ViewContext, ViewState } from './view-state';
import { makeElement, makeGoldValue, makeItemIcon } from '../dom/widgets';
import { roundHalfUp } from '../../data/numbers';

export const statusLabels: Readonly<Record<PlanStatus, string>> = {
  owned: 'Owned',
  next: 'Next',
  planned: 'Planned',
};

/** "Picked {pick}", " - wins {win}" when known, " in Diamond+ {champion} games". */
export function pickLabel(pick: number, win: number | undefined, championName: string): string {
  const wins = win === undefined ? '' : ` - wins ${formatPercent(win)}`;
  return `Picked ${formatPercent(pick)}${wins} in Diamond+ ${championName} games`;
}

/** What the card of one plan slot is drawn from. */
export interface SlotCardInputs {
  readonly S: StaticData;
  readonly stats: StatsInputs;
  readonly me: Champion | undefined;
  readonly slot: PlanSlot;
}

export function slotCardInputs(slot: PlanSlot, state: ViewState, view: ViewContext): SlotCardInputs {
  return { S: view.S, stats: statsInputs(view.meta), me: state.me, slot };
}

/** The card of one plan slot. */
export function renderSlotCard(inputs: SlotCardInputs): HTMLDivElement {
  const { slot } = inputs;
  const { item } = slot;
  const meta = inputs.stats.store;
  const card = makeElement('div', `slot ${slot.status}`);

  const top = makeElement('div', 'slot-top');
  const names = makeElement('div');
  names.append(makeElement('div', 'slot-name', item.name), makeGoldValue(item.gold, 'slot-price'));
  top.append(makeElement('span', 'slot-num', String(slot.order)), makeItemIcon(inputs.S, item.id, 'slot-ic'), names);

  const tags = makeElement('div', 'slot-tags');
  tags.append(
    makeElement('span', `pill ${slot.status}`, statusLabels[slot.status]),
    makeElement('span', `pill ${slot.role}`, roleLabels[slot.role]),
  );
  card.append(top, tags);

  const me = inputs.me;
  const pick = me && meta?.pickRate(me.id, item.id);
  if (me && pick !== undefined) {
    const bar = makeElement('div', 'bar');
    const fill = makeElement('div', 'fill');
    fill.style.width = `${roundHalfUp(pick * 100)}%`;
    bar.append(fill);
    card.append(bar, makeElement('div', 'bar-lbl', pickLabel(pick, meta?.itemWinRate(me.id, item.id), me.name)));
  }
  card.append(makeElement('div', 'slot-why', slot.reason));
  return card;
}

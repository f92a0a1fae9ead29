// The counter recommendations as cards: severity, title, candidate items and the reason.
import { findItem, type Champion, type StaticData } from '../../data/catalogue';
import type { Recommendation } from '../../engine/recommendations';
import { makeItemChip } from './item-chip';
import { statsTag } from './stats-tag';
import { statsInputs, type StatsInputs } from './panel-inputs';
import type { ViewContext, ViewState } from './view-state';
import { makeElement } from '../dom/widgets';

/** The statistics buckets behind a recommendation's items. */
function bucketsOf(rec: Recommendation): readonly string[] {
  if (rec.buckets) return rec.buckets;
  return rec.bucket === undefined ? [] : [rec.bucket];
}

/** What one recommendation card is drawn from. */
export interface RecommendationInputs {
  readonly S: StaticData;
  readonly stats: StatsInputs;
  readonly me: Champion | undefined;
  readonly rec: Recommendation;
  readonly behind: boolean;
  /** Whole gold held, in a game only (item prices are whole). */
  readonly gold: number | undefined;
}

/** The inputs of each card, in order. */
export function recommendationInputs(state: ViewState, view: ViewContext): RecommendationInputs[] {
  const myGold = state.phase === 'live' ? state.ctx?.myGold : undefined;
  const gold = myGold === undefined ? undefined : Math.floor(myGold);
  const stats = statsInputs(view.meta);
  return state.recs.map((rec) => ({ S: view.S, stats, me: state.me, rec, behind: state.behind, gold }));
}

/** One recommendation's card. In a game, the first item the player can afford is marked. */
export function renderRecommendation(inputs: RecommendationInputs): HTMLDivElement {
  const { S, rec, gold } = inputs;
  const card = makeElement('div', `card rec sev${rec.severity}`);
  const title = makeElement('div', 'rec-title');
  title.append(makeElement('span', 'sev-dot'), rec.title);

  const items = makeElement('div', 'rec-items');
  let marked = false;
  for (const name of rec.items) {
    const item = findItem(S, name);
    if (!item) {
      // Names the catalogue lacks stay plain text: no icon, no tooltip.
      items.append(makeElement('span', 'rec-item', name));
      continue;
    }
    const chip = makeItemChip(S, item, statsTag(inputs.stats.store, inputs.me, item, bucketsOf(rec), inputs.behind));
    if (!marked && gold !== undefined && item.gold > 0 && item.gold <= gold) {
      chip.append(makeElement('span', 'afford', 'can buy now'));
      marked = true;
    }
    items.append(chip);
  }
  card.append(title, items, makeElement('div', 'rec-reason', rec.reason));
  return card;
}

// The counter recommendations as cards: severity, title, candidate items and the reason.
import { findItem } from '../data/catalogue';
import type { Recommendation } from '../engine/recommendations';
import { makeItemChip } from './item-chip';
import { statsTag } from './stats-tag';
import type { ViewContext, ViewState } from './view-state';
import { makeElement } from './widgets';

/** The statistics buckets behind a recommendation's items. */
function bucketsOf(rec: Recommendation): readonly string[] {
  if (rec.buckets) return rec.buckets;
  return rec.bucket === undefined ? [] : [rec.bucket];
}

/** One card per recommendation, in order. In a game, the first item the player can afford is marked. */
export function renderRecommendations(state: ViewState, view: ViewContext): HTMLDivElement[] {
  const gold = state.phase === 'live' ? state.ctx?.myGold : undefined;
  return state.recs.map((rec) => {
    const card = makeElement('div', `card rec sev${rec.severity}`);
    const title = makeElement('div', 'rec-title');
    title.append(makeElement('span', 'sev-dot'), rec.title);

    const items = makeElement('div', 'rec-items');
    let marked = false;
    for (const name of rec.items) {
      const item = findItem(view.S, name);
      if (!item) {
        // Names the catalogue lacks stay plain text: no icon, no tooltip.
        items.append(makeElement('span', 'rec-item', name));
        continue;
      }
      const chip = makeItemChip(view.S, item, statsTag(view.meta, state.me, item, bucketsOf(rec), state.behind));
      if (!marked && gold !== undefined && item.gold > 0 && item.gold <= gold) {
        chip.append(makeElement('span', 'afford', 'can buy now'));
        marked = true;
      }
      items.append(chip);
    }
    card.append(title, items, makeElement('div', 'rec-reason', rec.reason));
    return card;
  });
}

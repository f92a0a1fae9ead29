// The enemy team's damage as one bar of physical, magic and true shares, with a legend.
import type { CompositionProfile } from '../../data/census';
import { formatPercent } from './formats';
import { makeElement } from '../dom/widgets';

/** The three damage kinds in their drawing order: segment class, share, legend word. */
function damageParts(profile: CompositionProfile): ReadonlyArray<readonly [string, number, string]> {
  return [
    ['phys', profile.phys, ' physical'],
    ['magic', profile.magic, ' magic'],
    ['true', profile.tru, ' true'],
  ];
}

/** The damage bar (widths unrounded, never negative) and its legend of rounded percentages. */
export function renderDamageProfile(profile: CompositionProfile): DocumentFragment {
  const bar = makeElement('div', 'dmg-bar');
  const legend = makeElement('div', 'dmg-legend');
  for (const [kind, share, word] of damageParts(profile)) {
    const segment = makeElement('div', kind);
    segment.style.width = `${Math.max(0, share * 100)}%`;
    bar.append(segment);
    const entry = makeElement('span');
    entry.append(makeElement('b', undefined, formatPercent(share)), word);
    legend.append(entry);
  }
  const fragment = document.createDocumentFragment();
  fragment.append(bar, legend);
  return fragment;
}

/** The census pills' texts, for the groups that are not empty, in their fixed order. */
export function censusTexts(profile: CompositionProfile): string[] {
  const groups: ReadonlyArray<readonly [string, readonly string[]]> = [
    ['Healing', [...profile.healers1, ...profile.healers2]],
    ['Tanks', profile.tanks],
    ['Assassins', profile.assassins],
    ['Shields', profile.shielders],
    ['Hard CC', profile.hardCC],
  ];
  return groups.filter(([, names]) => names.length > 0).map(([label, names]) => `${label}: ${names.join(', ')}`);
}

/** The census row: one pill per non-empty group. */
export function renderCensus(profile: CompositionProfile): HTMLDivElement {
  const row = makeElement('div', 'census');
  for (const text of censusTexts(profile)) row.append(makeElement('span', 'pill', text));
  return row;
}

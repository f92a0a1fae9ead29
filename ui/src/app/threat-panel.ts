// The biggest enemy threat: who, why, when to answer it, what Diamond+ players bought after
// dying to its kind, and the row of champions to pin another one by hand.
import { championIconUrl, type Champion, type StaticData } from '../data/catalogue';
import type { MetaStore } from '../data/meta-store';
import { deathBucketOf, profileLabels, type Threat, type ThreatTiming } from '../engine/threats';
import { formatPercent } from './formats';
import { makeItemChip } from './item-chip';
import type { ViewContext, ViewState } from './view-state';
import { makeElement, makeIcon, makePanel } from './widgets';

/** A death bucket needs this many games before its numbers are shown. */
export const minBucketGames = 10;
/** The most items listed from a death bucket. */
const bucketTopShown = 3;
/** Below this share of defensive next buys, players mostly keep to their core build. */
const mostlyCoreBelow = 0.15;

/** The line on why the threat ranks first. */
export function threatWhyText(threat: Threat): string {
  const why = threat.reasons.length > 0 ? threat.reasons.join(' - ') : 'most dangerous profile on their team';
  const personal = threat.personLevel || threat.manual;
  return personal ? why : `${why} - not far ahead yet, so comp-level items still come first`;
}

/** The line on the build slot at which to answer the threat. */
export function timingText(timing: ThreatTiming): string {
  const reasons = [...timing.earlier, ...timing.later];
  const now = timing.componentNow ? ' - component now' : '';
  return `Response at slot ${timing.slot}${now}${reasons.length > 0 ? ` (${reasons.join(', ')})` : ''}`;
}

/** The line on how often players answered defensively. */
export function defensiveText(rate: number): string {
  const core = rate < mostlyCoreBelow ? ' - they mostly keep building core here' : '';
  return `${formatPercent(rate)} of their next buys were defensive items${core}.`;
}

/** The statistics line: the death bucket's top items for the player's champion, when it has enough games. */
function renderDataLine(S: StaticData, meta: MetaStore, me: Champion, threat: Threat): HTMLDivElement | undefined {
  const bucket = deathBucketOf(threat.profile);
  if (bucket === undefined) return undefined;
  const games = meta.bucketGames(me.id, bucket);
  const top = meta.bucketTop(me.id, bucket, bucketTopShown);
  if (games < minBucketGames || top.length === 0) return undefined;
  const line = makeElement('div', 'data-line');
  const damage = bucket === 'diedToAD2' ? 'AD' : 'AP';
  line.append(makeElement('div', 'data-k', `Diamond+ ${me.name} after dying twice to ${damage} by 14 min (${games} games)`));
  const items = makeElement('div', 'rec-items');
  for (const entry of top) {
    const item = S.itemById.get(entry.id);
    if (!item) continue;
    const tag = makeElement('span', 'dplus', `${formatPercent(entry.rate)} next - ${formatPercent(entry.winrate)} win`);
    items.append(makeItemChip(S, item, tag));
  }
  line.append(items);
  const defensive = meta.defensiveResponseRate(me.id, bucket);
  if (defensive) line.append(makeElement('div', 'threat-why', defensiveText(defensive.rate)));
  return line;
}

/** The pin row: every ranked threat by name in the user's locale, and "Auto" while one is pinned. */
function renderPinRow(state: ViewState, view: ViewContext): HTMLDivElement {
  const row = makeElement('div', 'pin-row');
  row.append(makeElement('span', 'comp-lbl', 'Pick manually'));
  const byName = [...state.threats].sort((a, b) => a.name.localeCompare(b.name));
  for (const threat of byName) {
    const classes = ['pin'];
    if (view.pinnedThreatId === threat.champ.id) classes.push('active');
    if (threat === state.threat) classes.push('top');
    const icon = makeIcon(championIconUrl(view.S, threat.champ), classes.join(' '), threat.name);
    icon.dataset['pin'] = threat.champ.id;
    row.append(icon);
  }
  const pinned = view.pinnedThreatId;
  if (pinned !== undefined) {
    const auto = makeElement('button', 'pin-auto', 'Auto');
    auto.type = 'button';
    // Pinning the pinned champion again unpins it.
    auto.dataset['pin'] = pinned;
    row.append(auto);
  }
  return row;
}

/** The threat panel, titled "Biggest threat", noting whether the user pinned it. */
export function renderThreatPanel(state: ViewState, view: ViewContext): HTMLDivElement {
  const threat = state.threat;
  const panel = makePanel('Biggest threat', threat?.manual ? 'pinned by you' : 'auto');
  if (!threat) {
    panel.append(makeElement('div', 'why', 'Appears once enemy champions are known.'));
    return panel;
  }
  const hero = makeElement('div', 'threat-hero');
  const info = makeElement('div');
  // The name line carries the profile pill beside the name, as a row's name line carries badges.
  const nameLine = makeElement('div', 'threat-name', threat.name);
  const pillClass = threat.personLevel || threat.manual ? 'pill next' : 'pill';
  nameLine.append(makeElement('span', pillClass, profileLabels[threat.profile]));
  info.append(nameLine, makeElement('div', 'threat-why', threatWhyText(threat)));
  if (state.timing) info.append(makeElement('div', 'threat-why', timingText(state.timing)));
  hero.append(makeIcon(championIconUrl(view.S, threat.champ), 'threat-ic', threat.champ.name), info);
  panel.append(hero);

  const dataLine = state.me && view.meta ? renderDataLine(view.S, view.meta, state.me, threat) : undefined;
  if (dataLine) panel.append(dataLine);
  panel.append(renderPinRow(state, view));
  return panel;
}

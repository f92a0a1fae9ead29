// The biggest enemy threat: who, why, when to answer it, what Diamond+ players bought after
// dying to its kind, and the row of champions to pin another one by hand.
import { championIconUrl, type Champion, type StaticData } from '../../data/catalogue';
import type { MetaStore } from '../../data/meta-store';
import { deathBucketOf, profileLabels, type Threat, type ThreatTiming } from '../../engine/threats';
import { formatPercent } from './formats';
import { makeItemChip } from './item-chip';
import { statsInputs, type StatsInputs } from './panel-inputs';
import type { ViewContext, ViewState } from './view-state';
import { makeElement, makeIcon, makePanel } from '../dom/widgets';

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

/** What the threat panel is drawn from. */
export interface ThreatPanelInputs {
  readonly S: StaticData;
  readonly stats: StatsInputs;
  readonly me: Champion | undefined;
  readonly threat: Threat | undefined;
  readonly timing: ThreatTiming | undefined;
  readonly threats: readonly Threat[];
  /** Where the shown threat stands among the ranked ones (-1 when it is none of them). */
  readonly topRank: number;
  readonly pinnedThreatId: string | undefined;
}

export function threatPanelInputs(state: ViewState, view: ViewContext): ThreatPanelInputs {
  return {
    S: view.S,
    stats: statsInputs(view.meta),
    me: state.me,
    threat: state.threat,
    timing: state.timing,
    threats: state.threats,
    topRank: state.threat ? state.threats.indexOf(state.threat) : -1,
    pinnedThreatId: view.pinnedThreatId,
  };
}

/** The pin row: every ranked threat by name in the user's locale, and "Auto" while one is pinned. */
function renderPinRow(inputs: ThreatPanelInputs): HTMLDivElement {
  const top = inputs.threats[inputs.topRank];
  const row = makeElement('div', 'pin-row');
  row.append(makeElement('span', 'comp-lbl', 'Pick manually'));
  const byName = [...inputs.threats].sort((a, b) => a.name.localeCompare(b.name));
  for (const threat of byName) {
    const classes = ['pin'];
    if (inputs.pinnedThreatId === threat.champ.id) classes.push('active');
    if (threat === top) classes.push('top');
    const icon = makeIcon(championIconUrl(inputs.S, threat.champ), classes.join(' '), threat.name);
    icon.dataset['pin'] = threat.champ.id;
    row.append(icon);
  }
  const pinned = inputs.pinnedThreatId;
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
export function renderThreatPanel(inputs: ThreatPanelInputs): HTMLDivElement {
  const threat = inputs.threat;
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
  if (inputs.timing) info.append(makeElement('div', 'threat-why', timingText(inputs.timing)));
  hero.append(makeIcon(championIconUrl(inputs.S, threat.champ), 'threat-ic', threat.champ.name), info);
  panel.append(hero);

  const meta = inputs.stats.store;
  const dataLine = inputs.me && meta ? renderDataLine(inputs.S, meta, inputs.me, threat) : undefined;
  if (dataLine) panel.append(dataLine);
  panel.append(renderPinRow(inputs));
  return panel;
}

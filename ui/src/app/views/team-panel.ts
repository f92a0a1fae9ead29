// A team as a panel of rows: position, champion, badges, the live score and stats, and the items.
import { championIconUrl, statsAtLevel, type Item, type StaticData } from '../../data/catalogue';
import { roundHalfUp } from '../../data/numbers';
import { formatThousands } from './formats';
import { positionLongLabel, positionShortLabel } from './labels';
import type { Phase, TeamRow, ViewContext, ViewState } from './view-state';
import { makeElement, makeIcon, makeItemIcon, makePanel } from '../dom/widgets';

/** Item squares in a live row. */
export const rowItemSlots = 6;

/** The live line of a row: "{k}/{d}/{a} - {cs} cs - lvl {level}", "?" for an unknown level. */
export function rowScoreText(row: TeamRow): string | undefined {
  const scores = row.scores;
  if (!scores) return undefined;
  const level = row.level === undefined ? '?' : String(row.level);
  return `${scores.kills}/${scores.deaths}/${scores.assists} - ${scores.creepScore ?? 0} cs - lvl ${level}`;
}

function statEntry(value: string, label: string): HTMLSpanElement {
  const entry = makeElement('span', 'stat');
  entry.append(makeElement('b', undefined, value), label);
  return entry;
}

/**
 * The row's champion at its level with its items: health, armor, magic resist and, whichever the
 * champion leans on, ability power or attack damage. Nothing without a champion or a level.
 */
export function renderRowStats(row: TeamRow, S: StaticData): HTMLDivElement | undefined {
  const champ = row.champ;
  if (!champ || !row.level) return undefined;
  const items = row.items.map((entry) => S.itemById.get(entry.itemID)).filter((item): item is Item => item !== undefined);
  const stats = statsAtLevel(champ, row.level, items);
  const leansAp = stats.ap > 0 && stats.ap >= stats.ad - champ.base.attackdamage;
  const block = makeElement('div', 'stats');
  block.append(
    statEntry(formatThousands(stats.hp), 'HP'),
    statEntry(String(roundHalfUp(stats.armor)), 'AR'),
    statEntry(String(roundHalfUp(stats.mr)), 'MR'),
    leansAp ? statEntry(String(roundHalfUp(stats.ap)), 'AP') : statEntry(String(roundHalfUp(stats.ad)), 'AD'),
  );
  return block;
}

/** What a team panel is drawn from. */
export interface TeamPanelInputs {
  readonly S: StaticData;
  readonly title: string;
  readonly rows: readonly TeamRow[];
  readonly phase: Phase;
  /** Enemy panels name the lane opponent, mark the shown threat and pin on a click. */
  readonly enemies: boolean;
  /** The shown threat, on the enemy panel only. */
  readonly threat: { readonly championId: string; readonly manual: boolean } | undefined;
}

export function teamPanelInputs(
  title: string,
  rows: readonly TeamRow[],
  enemies: boolean,
  state: ViewState,
  view: ViewContext,
): TeamPanelInputs {
  const threat = enemies && state.threat ? { championId: state.threat.champ.id, manual: state.threat.manual } : undefined;
  return { S: view.S, title, rows, phase: state.phase, enemies, threat };
}

/** The badges of a row's name line, in their fixed order. */
function rowBadges(row: TeamRow, inputs: TeamPanelInputs): HTMLSpanElement[] {
  const { enemies } = inputs;
  const badges: HTMLSpanElement[] = [];
  if (row.isMe) badges.push(makeElement('span', 'badge you', 'You'));
  if (row.isLaneOpp) badges.push(makeElement('span', 'badge lane', 'Your lane'));
  const threat = inputs.threat;
  if (enemies && row.champ && threat && row.champ.id === threat.championId) {
    badges.push(makeElement('span', 'badge top', threat.manual ? 'Pinned threat' : 'Top threat'));
  }
  if (row.fed) badges.push(makeElement('span', 'badge fed', 'FED'));
  if (row.killedMe !== 0) badges.push(makeElement('span', 'badge threat', `killed you x${row.killedMe}`));
  return badges;
}

function renderRow(row: TeamRow, inputs: TeamPanelInputs): HTMLDivElement {
  const { S, enemies, phase } = inputs;
  const classes = ['team-row'];
  if (row.isMe) classes.push('me');
  if (row.isLaneOpp) classes.push('lane');
  const element = makeElement('div', classes.join(' '));

  const champ = row.champ;
  const icon = champ ? makeIcon(championIconUrl(S, champ), 'row-ic', champ.name) : makeElement('span', 'row-ic blank');
  const mid = makeElement('div', 'row-mid');
  const name = makeElement('div', 'row-name', champ?.name ?? row.name);
  name.append(...rowBadges(row, inputs));
  mid.append(name);
  if (phase === 'live') {
    const scoreText = rowScoreText(row);
    if (scoreText !== undefined) {
      mid.append(makeElement('div', 'row-sub', scoreText));
      const stats = renderRowStats(row, S);
      if (stats) mid.append(stats);
    }
  } else if (phase === 'pregame' && row.position !== '') {
    mid.append(makeElement('div', 'row-sub', positionLongLabel(row.position) ?? ''));
  }
  element.append(makeElement('span', 'pos', positionShortLabel(row.position) ?? ''), icon, mid);

  if (phase === 'live') {
    const items = makeElement('div', 'row-items');
    for (const entry of row.items.slice(0, rowItemSlots)) items.append(makeItemIcon(S, entry.itemID, 'item-ic'));
    for (let i = items.childElementCount; i < rowItemSlots; i++) items.append(makeElement('span', 'item-ic empty'));
    element.append(items);
  }

  if (enemies && champ) {
    element.classList.add('clickable');
    element.title = 'Click to pin as the biggest threat';
    element.dataset['pin'] = champ.id;
  }
  return element;
}

/** A team panel over `rows`; enemy panels name the lane opponent and pin on a click. */
export function renderTeamPanel(inputs: TeamPanelInputs): HTMLDivElement {
  const { title, rows, enemies } = inputs;
  const laneChamp = enemies ? rows.find((row) => row.isLaneOpp)?.champ : undefined;
  const panel = makePanel(title, laneChamp ? `your lane: ${laneChamp.name}` : undefined);
  if (rows.length === 0) {
    panel.append(makeElement('div', 'why', enemies ? 'Enemy picks appear as they lock in.' : 'Waiting for your team.'));
    return panel;
  }
  for (const row of rows) panel.append(renderRow(row, inputs));
  return panel;
}

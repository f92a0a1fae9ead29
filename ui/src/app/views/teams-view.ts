// The Teams tab: the player's header, the score tiles of a game, the advice column and the two
// team panels.
import type { GameContext } from '../../engine/live-context';
import { formatClock } from './formats';
import { positionLongLabel } from './labels';
import { nextItemInputs, renderNextItem } from './next-item-panel';
import { drawPanel, type PanelMemo } from '../dom/panel-memo';
import { recommendationInputs, renderRecommendation } from './recommendations-panel';
import { renderTeamPanel, teamPanelInputs } from './team-panel';
import { renderThreatPanel, threatPanelInputs } from './threat-panel';
import type { ViewContext, ViewState } from './view-state';
import { makeElement, makeGoldValue, makePageHeader } from '../dom/widgets';

function tile(label: string, value: string | HTMLElement, extraClass?: string): HTMLDivElement {
  const element = makeElement('div', extraClass ? `tile ${extraClass}` : 'tile');
  const valueBlock = makeElement('div', 'v');
  valueBlock.append(value);
  element.append(valueBlock, makeElement('div', 'k', label));
  return element;
}

/** What the score tiles show: the game's figures, the gold held in whole coins. */
export type ScoreTilesInputs = Pick<GameContext, 'killsAlly' | 'killsEnemy' | 'dragonsAlly' | 'dragonsEnemy' | 'myGold' | 'gameTime'>;

export function scoreTilesInputs(ctx: GameContext): ScoreTilesInputs {
  const { killsAlly, killsEnemy, dragonsAlly, dragonsEnemy, gameTime } = ctx;
  return { killsAlly, killsEnemy, dragonsAlly, dragonsEnemy, myGold: Math.floor(ctx.myGold), gameTime };
}

/** Kills, dragons, gold and game time of a running game; a tie counts as a lead. */
export function renderScoreTiles(ctx: ScoreTilesInputs): HTMLDivElement {
  const tiles = makeElement('div', 'tiles');
  tiles.append(
    tile('Kills', `${ctx.killsAlly} - ${ctx.killsEnemy}`, ctx.killsAlly >= ctx.killsEnemy ? 'lead' : 'behind'),
    tile('Dragons', `${ctx.dragonsAlly} - ${ctx.dragonsEnemy}`, ctx.dragonsAlly >= ctx.dragonsEnemy ? 'lead' : 'behind'),
    tile('Your gold', makeGoldValue(Math.floor(ctx.myGold), 'gold-big')),
    tile('Game time', formatClock(ctx.gameTime)),
  );
  return tiles;
}

/** A page header's lines. */
export interface HeaderInputs {
  readonly title: string;
  readonly accent: string;
  readonly subtitle?: string | undefined;
}

export function renderHeader(inputs: HeaderInputs): HTMLDivElement {
  return makePageHeader(inputs.title, inputs.accent, inputs.subtitle);
}

/** The header: the player's champion against the lane opponent, or the enemy comp before a pick. */
function headerInputs(state: ViewState): HeaderInputs {
  const me = state.me;
  if (!me) return { title: 'Enemy', accent: ' comp' };
  const laneOpp = state.enemies.find((row) => row.isLaneOpp);
  const opponent = laneOpp?.champ;
  const accent = opponent ? ` vs ${opponent.name}` : '';
  const position = laneOpp?.position ?? '';
  const subtitle = opponent && position !== '' ? `${positionLongLabel(position) ?? position} lane` : undefined;
  return { title: me.name, accent, subtitle };
}

/**
 * Appends the Teams page of a live or pregame view state to `container`; each panel whose inputs
 * `memo` holds from the last draw stands there as a placeholder for the element already shown.
 */
export function renderTeamsView(state: ViewState, container: HTMLElement, view: ViewContext, memo: PanelMemo): void {
  container.append(drawPanel(memo, 'header', headerInputs(state), renderHeader));
  if (state.phase === 'live' && state.ctx) {
    container.append(drawPanel(memo, 'score-tiles', scoreTilesInputs(state.ctx), renderScoreTiles));
  }

  const left = makeElement('div');
  left.append(drawPanel(memo, 'next-item', nextItemInputs(state, view), renderNextItem));
  if (state.enemies.some((row) => row.champ)) {
    left.append(drawPanel(memo, 'threat', threatPanelInputs(state, view), renderThreatPanel));
  }
  if (state.recs.length > 0) {
    left.append(makeElement('div', 'section-h', 'Recommended'));
    recommendationInputs(state, view).forEach((inputs, index) => {
      left.append(drawPanel(memo, `recommendation-${index}`, inputs, renderRecommendation));
    });
  }
  const right = makeElement('div');
  right.append(
    drawPanel(memo, 'enemy-team', teamPanelInputs('Enemy team', state.enemies, true, state, view), renderTeamPanel),
    drawPanel(memo, 'your-team', teamPanelInputs('Your team', state.allies, false, state, view), renderTeamPanel),
  );
  const cols = makeElement('div', 'cols');
  cols.append(left, right);
  container.append(cols);
}

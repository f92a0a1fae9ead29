// The Teams tab: the player's header, the score tiles of a game, the advice column and the two
// team panels.
import type { GameContext } from '../engine/live-context';
import { formatClock } from './formats';
import { positionLongLabel } from './labels';
import { renderNextItem } from './next-item-panel';
import { renderRecommendations } from './recommendations-panel';
import { renderTeamPanel } from './team-panel';
import { renderThreatPanel } from './threat-panel';
import type { ViewContext, ViewState } from './view-state';
import { makeElement, makeGoldValue, makePageHeader } from './widgets';

function tile(label: string, value: string | HTMLElement, extraClass?: string): HTMLDivElement {
  const element = makeElement('div', extraClass ? `tile ${extraClass}` : 'tile');
  const valueBlock = makeElement('div', 'v');
  valueBlock.append(value);
  element.append(valueBlock, makeElement('div', 'k', label));
  return element;
}

/** Kills, dragons, gold and game time of a running game; a tie counts as a lead. */
export function renderScoreTiles(ctx: GameContext): HTMLDivElement {
  const tiles = makeElement('div', 'tiles');
  tiles.append(
    tile('Kills', `${ctx.killsAlly} - ${ctx.killsEnemy}`, ctx.killsAlly >= ctx.killsEnemy ? 'lead' : 'behind'),
    tile('Dragons', `${ctx.dragonsAlly} - ${ctx.dragonsEnemy}`, ctx.dragonsAlly >= ctx.dragonsEnemy ? 'lead' : 'behind'),
    tile('Your gold', makeGoldValue(Math.floor(ctx.myGold), 'gold-big')),
    tile('Game time', formatClock(ctx.gameTime)),
  );
  return tiles;
}

/** The header: the player's champion against the lane opponent, or the enemy comp before a pick. */
function renderHeader(state: ViewState): HTMLDivElement {
  const me = state.me;
  if (!me) return makePageHeader('Enemy', ' comp');
  const laneOpp = state.enemies.find((row) => row.isLaneOpp);
  const opponent = laneOpp?.champ;
  const accent = opponent ? ` vs ${opponent.name}` : '';
  const position = laneOpp?.position ?? '';
  const subtitle = opponent && position !== '' ? `${positionLongLabel(position) ?? position} lane` : undefined;
  return makePageHeader(me.name, accent, subtitle);
}

/** Appends the Teams page of a live or pregame view state to `container`. */
export function renderTeamsView(state: ViewState, container: HTMLElement, view: ViewContext): void {
  container.append(renderHeader(state));
  if (state.phase === 'live' && state.ctx) container.append(renderScoreTiles(state.ctx));

  const left = makeElement('div');
  left.append(renderNextItem(state, view));
  if (state.enemies.some((row) => row.champ)) left.append(renderThreatPanel(state, view));
  if (state.recs.length > 0) {
    left.append(makeElement('div', 'section-h', 'Recommended'), ...renderRecommendations(state, view));
  }
  const right = makeElement('div');
  right.append(
    renderTeamPanel('Enemy team', state.enemies, state, true, view),
    renderTeamPanel('Your team', state.allies, state, false, view),
  );
  const cols = makeElement('div', 'cols');
  cols.append(left, right);
  container.append(cols);
}

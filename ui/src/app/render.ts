// The render dispatch: empties the view container and draws the current view state with the
// view of the selected tab, or the idle page. Only the splash keeps its state across redraws.
import { championSplashUrl, type Champion } from '../data/catalogue';
import { renderBuildView } from './build-view';
import { renderIdleView } from './idle-view';
import { renderTeamsView } from './teams-view';
import { hideTip } from './tooltip';
import type { Tab, ViewContext, ViewState } from './view-state';
import { requireElement } from './widgets';

/** Draws `state` (none before the first poll ends) into the document's view container. */
export function renderView(state: ViewState | undefined, tab: Tab, view: ViewContext | undefined): void {
  const container = requireElement('#view');
  container.replaceChildren();
  // The phase drawn, for the style sheet and for tests that look at the page as a player does.
  container.dataset['phase'] = state?.phase ?? 'idle';
  hideTip();
  updateSplash(state?.me);
  if (!state || state.phase === 'idle' || !view) {
    renderIdleView(state?.idlePhase ?? '', container);
    return;
  }
  if (tab === 'teams') renderTeamsView(state, container, view);
  else renderBuildView(state, container, view);
}

/** Shows the champion's splash art behind the page; the address changes only with the champion. */
export function updateSplash(champion: Champion | undefined): void {
  const splash = requireElement('#splash');
  if (!champion) {
    splash.classList.remove('on');
    return;
  }
  if (splash.dataset['champ'] !== champion.id) {
    splash.style.backgroundImage = `url("${championSplashUrl(champion)}")`;
    splash.dataset['champ'] = champion.id;
  }
  splash.classList.add('on');
}

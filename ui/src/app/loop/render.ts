// The render dispatch: draws the current view state with the view of the selected tab, or the idle
// page, into a detached container, then patches the document's view container to match it, so a
// poll that changed one number repaints that number and not the whole window. A panel whose inputs
// equal last draw's on the same tab is not even built: its live element stays as it is. The views' pin
// clicks reach the controller through one listener on the container that reads the clicked
// element's `pin` data attribute: a patched element always acts on what it now shows.
import { renderBuildView } from '../views/build-view';
import { renderIdleView } from '../views/idle-view';
import { routeSendToGame } from '../views/send-to-game-panel';
import { forgetPanels, makePanelMemo, trackPatches, type PanelMemo } from '../dom/panel-memo';
import { patchChildren } from '../dom/patch-dom';
import { updateSplash } from '../chrome/splash';
import { renderTeamsView } from '../views/teams-view';
import { refreshTipAfterDraw } from '../chrome/tooltip';
import type { Tab, ViewContext, ViewState } from '../views/view-state';
import { makeElement, requireElement } from '../dom/widgets';

/** Draws `state` (none before the first poll ends) into the document's view container. */
export function renderView(state: ViewState | undefined, tab: Tab, view: ViewContext | undefined): void {
  const container = requireElement('#view');
  // The phase drawn, for the style sheet and for tests that look at the page as a player does;
  // written only when it changes, so a poll that changed nothing changes nothing in the document.
  const phase = state?.phase ?? 'idle';
  if (container.dataset['phase'] !== phase) container.dataset['phase'] = phase;
  updateSplash(state?.me);
  if (view) routePins(container, view.togglePin);
  routeSendToGame(container, view?.sendToGame);
  const memo = panelMemoOf(container, tab);
  const next = makeElement('main');
  if (!state || state.phase === 'idle' || !view) {
    forgetPanels(memo);
    renderIdleView(state?.idlePhase ?? '', next, state?.clientProblem);
  } else if (tab === 'teams') renderTeamsView(state, next, view, memo);
  else renderBuildView(state, next, view, memo);
  patchChildren(container, next, trackPatches(memo));
  // The tooltip may describe an element that just changed or went: it stays only over its item.
  refreshTipAfterDraw();
}

/** Each view container's panels of the last draw, and the tab they were drawn for. */
const panelMemos = new WeakMap<HTMLElement, { tab: Tab; memo: PanelMemo }>();

/** The container's panel memory; another tab than last time's starts with none. */
function panelMemoOf(container: HTMLElement, tab: Tab): PanelMemo {
  const held = panelMemos.get(container);
  if (held?.tab === tab) return held.memo;
  const memo = makePanelMemo(container);
  panelMemos.set(container, { tab, memo });
  return memo;
}

/** Where each view container's pin clicks go: the pin of the latest view drawn into it. */
const pinTargets = new WeakMap<HTMLElement, (championId: string) => void>();

/** Listens once per container; later draws only point the listener at their own pin. */
function routePins(container: HTMLElement, togglePin: (championId: string) => void): void {
  if (!pinTargets.has(container)) {
    container.addEventListener('click', (event) => {
      const target = event.target instanceof Element ? event.target.closest<HTMLElement>('[data-pin]') : null;
      const championId = target && container.contains(target) ? target.dataset['pin'] : undefined;
      if (championId !== undefined) pinTargets.get(container)?.(championId);
    });
  }
  pinTargets.set(container, togglePin);
}

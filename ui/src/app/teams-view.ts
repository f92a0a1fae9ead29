// The Teams tab: the player's header, the advice column and the two team panels.
import type { ViewContext, ViewState } from './view-state';
import { makePageHeader } from './widgets';

/** Appends the Teams page of a live or pregame view state to `container`. */
export function renderTeamsView(state: ViewState, container: HTMLElement, view: ViewContext): void {
  void view;
  container.append(state.me ? makePageHeader(state.me.name, '') : makePageHeader('Enemy', ' comp'));
}

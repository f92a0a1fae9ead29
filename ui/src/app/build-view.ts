// The Build tab: the six-item plan, its recent changes and the enemy damage profile.
import type { ViewContext, ViewState } from './view-state';
import { makePageHeader } from './widgets';

/** Appends the Build page of a live or pregame view state to `container`. */
export function renderBuildView(state: ViewState, container: HTMLElement, view: ViewContext): void {
  void view;
  container.append(makePageHeader(state.me?.name ?? 'Full', state.me ? ' full build' : ' build'));
}

// The title bar and the tabs: the version label, the tab buttons and the item tooltip.
import { programVersion } from '../build-constants';
import { installTipHandlers, type TipSource } from './tooltip';
import type { Tab } from './view-state';
import { requireElement } from './widgets';

/** What the chrome asks of the controller. */
export interface ChromeHooks {
  /** Sets the selected tab and redraws at once; a tab switch starts no poll. */
  selectTab(tab: Tab): void;
  render(): void;
  tipSource(): TipSource;
}

function tabOf(button: HTMLElement): Tab {
  return button.dataset['tab'] === 'build' ? 'build' : 'teams';
}

/** Sets up the title bar, the tabs and the tooltip; the controller waits for it before loading. */
export async function setupChrome(hooks: ChromeHooks): Promise<void> {
  requireElement('#tb-ver').textContent = `v${programVersion}`;
  const tabs = [...requireElement('#tabs').querySelectorAll<HTMLElement>('.tab')];
  for (const tab of tabs) {
    tab.addEventListener('click', () => {
      for (const other of tabs) other.classList.toggle('active', other === tab);
      hooks.selectTab(tabOf(tab));
    });
  }
  installTipHandlers(hooks.tipSource);
}

// The title bar and the tabs: the version label, the window buttons, the pin, the tab buttons,
// the item tooltip, and the update flow.
import { programVersion } from '../../build-constants';
import { getCurrentWindow, type AppWindow } from '../../shell/window';
import { installTipHandlers, type TipSource } from './tooltip';
import { setupUpdates, type UpdateOffer } from './updates';
import type { Tab } from '../views/view-state';
import { requireElement } from '../dom/widgets';

/** What the chrome asks of the controller. */
export interface ChromeHooks {
  /** True inside the app's window; false when the page is opened in an ordinary browser. */
  readonly shellPresent: boolean;
  /** True when the page runs without the web process's sandbox, which the title bar then warns of. */
  readonly sandboxOff?: boolean;
  /** Where the update flow holds the offer it found. */
  readonly updateOffer: UpdateOffer;
  /** Sets the selected tab and redraws at once; a tab switch starts no poll. */
  selectTab(tab: Tab): void;
  tipSource(): TipSource;
}

/** The window's state as the title bar knows it. The pin starts unpinned at every start. */
interface ChromeState {
  windowHandle: AppWindow | undefined;
  alwaysOnTop: boolean;
}

function tabOf(button: HTMLElement): Tab {
  return button.dataset['tab'] === 'build' ? 'build' : 'teams';
}

function setupWindowButtons(chrome: ChromeState): void {
  requireElement('#tb-min').addEventListener('click', () => {
    chrome.windowHandle?.minimize().catch(() => undefined);
  });
  requireElement('#tb-close').addEventListener('click', () => {
    if (chrome.windowHandle) chrome.windowHandle.close().catch(() => undefined);
    else window.close();
  });
  const pin = requireElement('#tb-pin');
  pin.addEventListener('click', () => {
    void (async () => {
      chrome.alwaysOnTop = !chrome.alwaysOnTop;
      const wanted = chrome.alwaysOnTop;
      try {
        await chrome.windowHandle?.setAlwaysOnTop(wanted);
      } catch {
        // A window manager that refuses leaves the window as it was; the button still shows the choice.
      }
      pin.classList.toggle('pinned', chrome.alwaysOnTop);
    })();
  });
}

function setupTabs(hooks: ChromeHooks): void {
  const tabs = [...requireElement('#tabs').querySelectorAll<HTMLElement>('.tab')];
  for (const tab of tabs) {
    tab.addEventListener('click', () => {
      for (const other of tabs) other.classList.toggle('active', other === tab);
      hooks.selectTab(tabOf(tab));
    });
  }
}

/**
 * Shows a short note in the title bar, its whole text as its tooltip: a quiet one for a fact worth
 * knowing (the game's data came from an earlier start), a warning for a risk the user runs.
 */
export function showTitleNote(kind: 'quiet' | 'warning', text: string, detail = text): void {
  const note = requireElement(kind === 'quiet' ? '#tb-note' : '#tb-warn');
  note.textContent = text;
  note.title = detail;
  note.hidden = false;
}

/** True when the host started the page without the web process's sandbox (the page query "sandbox=off"). */
export function isSandboxOffAddress(search: string): boolean {
  return new URLSearchParams(search).get('sandbox') === 'off';
}

/** Sets up the title bar, the tabs and the tooltip; the controller waits for it before loading. */
export async function setupChrome(hooks: ChromeHooks): Promise<void> {
  const chrome: ChromeState = {
    windowHandle: hooks.shellPresent ? getCurrentWindow() : undefined,
    alwaysOnTop: false,
  };
  requireElement('#tb-ver').textContent = `v${programVersion}`;
  setupUpdates(hooks.shellPresent, hooks.updateOffer);
  setupWindowButtons(chrome);
  setupTabs(hooks);
  installTipHandlers(hooks.tipSource);
  if (hooks.sandboxOff) {
    showTitleNote(
      'warning',
      'No sandbox',
      'Started with RAREZARU_WEB_SANDBOX=off: the page runs without its sandbox, so a fault in the web engine could reach everything this user can read and write.',
    );
  }
}

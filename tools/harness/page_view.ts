// The window's view as a player reads it: the phase drawn, the idle line, the tiles, the two team
// panels, the advice column and, on the Build tab, the plan and its changes.
import { firstViewMark } from '../../ui/src/app/loop/timing';
import { waitFor } from './processes';
import { WebDriverError, type Session } from './webdriver';

export interface RowReading {
  /** The name line without its badges. */
  name: string;
  badges: string[];
  /** The line under the name: the live score line, or the position in champion select. */
  sub: string;
  /** Item ids of the row's item squares. */
  items: number[];
}

export interface ViewReading {
  /** What the view container says it drew: "idle", "pregame" or "live". */
  phase: string;
  tab: string | null;
  /** The idle page's line. */
  idleText: string | null;
  /** The idle page's line under it, on why a running client cannot be used. */
  problem: string | null;
  /** Label -> value of the score tiles. */
  tiles: Record<string, string>;
  enemies: RowReading[];
  allies: RowReading[];
  // Absent parts read as null, as WebDriver passes them.
  /** The biggest threat's name, and the note of its panel ("auto" or "pinned by you"). */
  threat: string | null;
  threatNote: string | null;
  /** The title of the next-item panel and the item it names. */
  nextTitle: string | null;
  nextItem: string | null;
  /** Titles of the recommendation cards, in order. */
  recs: string[];
  /** The Build tab's slot cards: item name and status. */
  slots: { name: string; status: string }[];
  /** The Build tab's plan changes, newest first. */
  changes: string[];
  /** Everything the page shows as text. */
  text: string;
}

/** Reads the view; with `tab`, selects that tab first, as a click on its button does. */
export function readView(session: Session, tab?: 'teams' | 'build'): Promise<ViewReading> {
  return session.execute<ViewReading>(
    `const [tab] = arguments;
     if (tab) document.querySelector('#tabs [data-tab="' + tab + '"]').click();
     const view = document.querySelector('#view');
     const text = (element) => (element ? element.textContent.trim() : null);
     const ownText = (element) => element ? [...element.childNodes].filter((node) => node.nodeType === 3).map((node) => node.textContent).join('').trim() : null;
     const panel = (title) => [...view.querySelectorAll('.panel')].find((element) => text(element.querySelector('.panel-h .t')) === title);
     const rows = (title) => {
       const found = panel(title);
       return found ? [...found.querySelectorAll('.team-row')].map((row) => ({
         name: ownText(row.querySelector('.row-name')),
         badges: [...row.querySelectorAll('.badge')].map(text),
         sub: text(row.querySelector('.row-sub')) || '',
         items: [...row.querySelectorAll('.row-items [data-item]')].map((item) => Number(item.dataset.item)),
       })) : [];
     };
     const tiles = {};
     for (const tile of view.querySelectorAll('.tile')) tiles[text(tile.querySelector('.k'))] = text(tile.querySelector('.v'));
     const threatPanel = panel('Biggest threat');
     const nextPanel = panel('Next item') || panel('Build toward first');
     return {
       phase: view.dataset.phase,
       tab: document.querySelector('#tabs .tab.active')?.dataset.tab ?? null,
       idleText: text(view.querySelector('.idle-box h2')),
       problem: text(view.querySelector('.idle-box .idle-problem')),
       tiles,
       enemies: rows('Enemy team'),
       allies: rows('Your team'),
       threat: ownText(view.querySelector('.threat-name')),
       threatNote: threatPanel ? text(threatPanel.querySelector('.panel-h .m')) : null,
       nextTitle: nextPanel ? text(nextPanel.querySelector('.panel-h .t')) : null,
       nextItem: text(view.querySelector('.next-name')),
       recs: [...view.querySelectorAll('.rec-title')].map(text),
       slots: [...view.querySelectorAll('.slot')].filter((slot) => slot.querySelector('.slot-name'))
         .map((slot) => ({ name: text(slot.querySelector('.slot-name')), status: [...slot.classList].find((name) => name !== 'slot') })),
       changes: [...view.querySelectorAll('.changes li')].map(text),
       text: document.body.innerText,
     };`,
    tab,
  );
}

/** Reads the view until `accept` holds for a reading; fails after `timeoutMs` with the last one. */
export async function waitForView(
  session: Session,
  what: string,
  accept: (view: ViewReading) => boolean,
  options: { tab?: 'teams' | 'build'; timeoutMs?: number } = {},
): Promise<ViewReading> {
  let last: ViewReading | undefined;
  try {
    return await waitFor(
      what,
      async () => {
        last = await readView(session, options.tab);
        return accept(last) ? last : undefined;
      },
      options.timeoutMs ?? 20000,
    );
  } catch (error) {
    const shown = last ? JSON.stringify({ ...last, text: undefined }) : 'nothing read';
    throw new Error(`${(error as Error).message}\nlast view: ${shown}`, { cause: error });
  }
}

/**
 * Clicks the enemy row of the named champion. In a game the view is drawn anew every second, so a
 * row found just before a redraw is gone by the click; WebDriver refuses such a click (the element
 * is stale) without dispatching it, and the row is found again.
 */
export async function clickEnemyRow(session: Session, champion: string): Promise<void> {
  const hasClass = (name: string) => `contains(concat(' ', @class, ' '), ' ${name} ')`;
  const row =
    `//div[${hasClass('panel')}][.//span[@class='t' and text()='Enemy team']]` +
    `//div[${hasClass('team-row')}][.//div[@class='row-name'][text()="${champion}"]]`;
  await waitFor(`a click on the enemy row of ${champion}`, async () => {
    try {
      await session.click(await session.findElement(row, 'xpath'));
      return true;
    } catch (error) {
      if (error instanceof WebDriverError && error.code === 'stale element reference') return undefined;
      throw error;
    }
  });
}

/** Waits until the page has painted its first view (the mark its timing sets after that frame). */
export async function waitForFirstView(session: Session): Promise<void> {
  await session.execute(
    `const [name] = arguments;
     while (performance.getEntriesByName(name).length === 0) await new Promise((resolve) => setTimeout(resolve, 25));`,
    firstViewMark,
  );
}

// "Send to game" in the real app against the simulated game: the plan written into the simulated
// client as Rarezaru's one item set beside the player's own, sent again after the enemy team
// changed, refused by the client, and sent on its own at lock-in with the setting on.
import { mkdir, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { playersOwnSets } from '../tools/simulator/item-sets';
import { appBinary, repoRoot, type RunningApp } from '../tools/harness/app';
import { startDisplay, type Display } from '../tools/harness/display';
import { readView, waitForView, type ViewReading } from '../tools/harness/page_view';
import { waitFor } from '../tools/harness/processes';
import { launchAgainst, startSimulatedGame, type SimulatedGame } from '../tools/harness/simulated_game';
import { staticDataFor, type StaticDataService } from './support/static_data';
import { windowScreenshot } from '../tools/harness/screenshot';
import { WebDriverError, type Session } from '../tools/harness/webdriver';

let display: Display;
let staticData: StaticDataService;
let game: SimulatedGame;
let app: RunningApp;

const simulator = () => game.simulator;

beforeAll(async () => {
  display = await startDisplay();
  staticData = await staticDataFor(appBinary());
  // Jinx, the player, is locked in from pick-3 on.
  game = await startSimulatedGame('ranked-draft.json', 'pick-3');
  app = await launchAgainst(display, simulator());
});

afterAll(async () => {
  await app?.stop();
  await game?.stop();
  await staticData?.close();
  await display?.stop();
});

/** The sets the simulated client holds whose uid is Rarezaru's. */
function rarezaruSets(): Record<string, unknown>[] {
  return simulator().itemSets.itemSets.filter((set) => String(set['uid']).startsWith('rarezaru-'));
}

function playersSets(): Record<string, unknown>[] {
  return simulator().itemSets.itemSets.filter((set) => !String(set['uid']).startsWith('rarezaru-'));
}

interface SendPanel {
  /** The panel's line under the button; null when the panel is not drawn. */
  line: string | null;
  auto: boolean;
  /** The plan's item ids in slot order. */
  planIds: string[];
}

function readSendPanel(session: Session): Promise<SendPanel> {
  return session.execute<SendPanel>(
    `document.querySelector('#tabs [data-tab="build"]').click();
     const line = document.querySelector('#view .send-line');
     const auto = document.querySelector('#view [data-send-to-game="auto"]');
     return {
       line: line ? line.textContent : null,
       auto: auto ? auto.getAttribute('aria-pressed') === 'true' : false,
       planIds: [...document.querySelectorAll('#view .slots .slot [data-item]')].map((item) => item.dataset.item),
     };`,
  );
}

/** Clicks one of the panel's buttons; a button patched away between find and click is found again. */
async function clickPanel(session: Session, action: 'send' | 'auto'): Promise<void> {
  await waitFor(`a click on the ${action} button`, async () => {
    try {
      await session.click(await session.findElement(`#view [data-send-to-game="${action}"]`));
      return true;
    } catch (error) {
      if (error instanceof WebDriverError && error.code === 'stale element reference') return undefined;
      throw error;
    }
  });
}

async function waitForLine(what: string, accept: (line: string) => boolean): Promise<SendPanel> {
  return waitFor(what, async () => {
    const panel = await readSendPanel(app.session);
    return panel.line !== null && accept(panel.line) ? panel : undefined;
  }, 20000);
}

/** The pregame Build tab once the picks of `step` (the teams tab shows them) are drawn with a plan. */
async function pregameAt(step: string, enemiesShown: number): Promise<ViewReading> {
  await simulator().seek(step);
  await waitForView(
    app.session,
    `the picks of ${step}`,
    (view) => view.phase === 'pregame' && view.enemies.filter((row) => row.name !== 'Not revealed').length === enemiesShown,
    { tab: 'teams' },
  );
  return waitForView(app.session, `the plan at ${step}`, (view) => view.phase === 'pregame' && view.slots.length > 0, { tab: 'build' });
}

/** A screenshot of the window as it is now, under build/e2e. */
async function screenshot(name: string): Promise<void> {
  await mkdir(join(repoRoot, 'build/e2e'), { recursive: true });
  await writeFile(join(repoRoot, 'build/e2e', name), await windowScreenshot(app.session));
}

describe('send to game', () => {
  test('writes one Rarezaru set with the plan in order beside the player\'s own sets, and replaces it when sent again', async () => {
    await pregameAt('pick-3', 2);
    const ready = await waitForLine('the send panel', (line) => line.startsWith('Writes this plan'));
    expect(ready.auto).toBe(false);
    await screenshot('send-to-game-before.png');

    await clickPanel(app.session, 'send');
    const sent = await waitForLine('the sent line', (line) => line.startsWith('Sent.'));
    expect(sent.line).toBe('Sent. In the game, open the shop: "Rarezaru vs Darius, Zed" is under Item Sets.');
    await screenshot('send-to-game-after.png');
    const [first] = rarezaruSets();
    expect(rarezaruSets()).toHaveLength(1);
    expect(first?.['title']).toBe('Rarezaru vs Darius, Zed');
    const blocks = first?.['blocks'] as { type: string; items: { id: string }[] }[];
    expect(blocks[0]?.type).toBe('Six-item plan');
    expect(blocks[0]?.items.map((item) => item.id)).toEqual(sent.planIds);
    expect(sent.planIds).toHaveLength(6);
    expect(playersSets()).toEqual(playersOwnSets());

    // The enemy team changes: the new set replaces the old one.
    await pregameAt('pick-6', 5);
    await clickPanel(app.session, 'send');
    await waitForLine('the second sent line', (line) => line.includes('Rarezaru vs Darius, Kha\'Zix, Zed, …'));
    expect(rarezaruSets().map((set) => set['title'])).toEqual(['Rarezaru vs Darius, Kha\'Zix, Zed, …']);
    expect(playersSets()).toEqual(playersOwnSets());
  });

  test('a write the client refuses shows its line and changes nothing', async () => {
    await pregameAt('pick-3', 2);
    const before = structuredClone(simulator().itemSets);
    await simulator().setFaults({ itemSetWritesRefused: true });
    try {
      await clickPanel(app.session, 'send');
      const refused = await waitForLine('the refused line', (line) => line.startsWith('The League client did not take'));
      expect(refused.line).toBe('The League client did not take the item set (error 400).');
      expect(simulator().itemSets).toEqual(before);
    } finally {
      await simulator().setFaults({ itemSetWritesRefused: false });
    }
  });

  test('the setting, kept in local storage, sends at lock-in', async () => {
    await pregameAt('pick-6', 5);
    await clickPanel(app.session, 'auto');
    await waitFor('the setting on', async () => ((await readSendPanel(app.session)).auto ? true : undefined));
    expect(await app.session.execute<string | null>(`return localStorage.getItem('rarezaru.sendToGame.auto');`)).toBe('on');

    // Before the player's lock-in there is nothing to send; at it, the set goes on its own.
    await simulator().seek('pick-2');
    await waitForView(app.session, 'no plan before the lock-in', (view) => view.phase === 'pregame' && view.slots.length === 0, { tab: 'build' });
    await simulator().seek('pick-3');
    await waitFor('the set written at lock-in', async () =>
      rarezaruSets()[0]?.['title'] === 'Rarezaru vs Darius, Zed' ? true : undefined, 20000);
    expect(rarezaruSets()).toHaveLength(1);
    expect(playersSets()).toEqual(playersOwnSets());
    await waitForLine('the sent line of the automatic send', (line) => line.startsWith('Sent.'));
  });

  test('is not offered in a live game', async () => {
    await simulator().seek('game-on');
    await waitForView(app.session, 'the live game', (view) => view.phase === 'live' && view.slots.length > 0, { tab: 'build' });
    expect((await readSendPanel(app.session)).line).toBeNull();
    expect((await readView(app.session, 'build')).text).not.toContain('Send to game');
  });
});

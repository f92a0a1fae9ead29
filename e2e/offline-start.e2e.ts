// The app on a machine that cannot reach the game's static-data service: with a catalogue kept by
// an earlier start it starts from that, follows the game and says so in its title bar; with none
// kept, the idle view names the problem and the app goes on by itself once the service answers.
import { mkdtemp, readdir, rm, stat } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { offlineLine } from '../ui/src/app/views/idle-view';
import { appBinary, launchApp, type RunningApp } from '../tools/harness/app';
import { startDisplay, type Display } from '../tools/harness/display';
import { waitForView } from '../tools/harness/page_view';
import { waitFor } from '../tools/harness/processes';
import { launchAgainst, startSimulatedGame, type SimulatedGame } from '../tools/harness/simulated_game';
import { compiledStaticDataUrl, staticDataFor, type StaticDataService } from './support/static_data';
import type { Session } from '../tools/harness/webdriver';

let display: Display;
const started: Array<{ stop: () => Promise<void> }> = [];

beforeAll(async () => {
  display = await startDisplay();
});

afterAll(async () => {
  for (const running of started.reverse()) await running.stop();
  await display?.stop();
});

async function expectUnreachable(): Promise<void> {
  const url = compiledStaticDataUrl(appBinary());
  const answer = await fetch(`${url}/api/versions.json`, { signal: AbortSignal.timeout(3000) }).catch(() => undefined);
  expect(answer, 'the static-data service must be unreachable for this test').toBeUndefined();
}

async function launched(app: Promise<RunningApp>): Promise<RunningApp> {
  const running = await app;
  started.push(running);
  return running;
}

/** The bytes of the web view's local-storage files under `folder` (the database and its journal). */
async function localStorageBytes(folder: string): Promise<number> {
  let total = 0;
  for (const entry of await readdir(folder, { withFileTypes: true })) {
    const path = join(folder, entry.name);
    if (entry.isDirectory()) total += await localStorageBytes(path);
    else if (entry.isFile() && /localstorage/i.test(path)) total += (await stat(path)).size;
  }
  return total;
}

/** The title bar's quiet note, or null while it is hidden. */
function titleNote(session: Session): Promise<string | null> {
  return session.execute<string | null>(`const note = document.querySelector('#tb-note'); return note.hidden ? null : note.textContent;`);
}

describe('with a catalogue kept by an earlier start', () => {
  let home: string;

  beforeAll(async () => {
    home = await mkdtemp(join(tmpdir(), 'rarezaru-e2e-offline-'));
    started.push({ stop: () => rm(home, { recursive: true, force: true }) });
    // The earlier start, with the service: it keeps the catalogue in the app's web storage.
    const service = await staticDataFor(appBinary());
    const earlier = await launchApp(display, { args: ['--demo'], home });
    try {
      await waitForView(earlier.session, 'the demo game', (view) => view.phase === 'live');
      expect(await titleNote(earlier.session)).toBeNull();
      // The web engine writes local storage to disk a moment after the page sets it; a stop before
      // then would leave nothing kept. The kept catalogue is some hundreds of kilobytes.
      await waitFor('the kept catalogue written to disk', async () => ((await localStorageBytes(home)) > 300_000 ? true : undefined), 20000);
    } finally {
      await earlier.stop();
      await service.close();
    }
    await expectUnreachable();
  });

  test('the demo starts from it, and the title bar says so in one line', async () => {
    const app = await launched(launchApp(display, { args: ['--demo'], home }));
    const shown = await waitForView(app.session, 'the demo game from the kept catalogue', (view) => view.phase === 'live');
    expect(shown.enemies).toHaveLength(5);
    expect(await titleNote(app.session)).toBe('Offline: game data 14.10.1 from an earlier start');
    await app.stop();
  });

  test('the game is followed from it: champion select draws its view', async () => {
    const game: SimulatedGame = await startSimulatedGame('ranked-draft.json', 'pick-6');
    started.push(game);
    const app = await launched(launchAgainst(display, game.simulator, { home }));
    // The names come from the catalogue: the session names champions by their numbers only.
    const enemies = ['Darius', "Kha'Zix", 'Zed', 'Caitlyn', 'Soraka'];
    await waitForView(
      app.session,
      'champion select named from the kept catalogue',
      (view) => view.phase === 'pregame' && view.enemies.map((row) => row.name).join() === enemies.join(),
      { timeoutMs: 30000 },
    );
    expect(await titleNote(app.session)).toBe('Offline: game data 14.10.1 from an earlier start');
    await app.stop();
  });
});

describe('with nothing kept', () => {
  let service: StaticDataService | undefined;
  afterAll(async () => {
    await service?.close();
  });

  test('the idle view names the problem, and once the service answers the app goes on to the demo by itself', async () => {
    await expectUnreachable();
    const app = await launched(launchApp(display, { args: ['--demo'] }));
    const idle = await waitForView(app.session, 'the idle view naming the problem', (view) => view.phase === 'idle' && view.problem !== null);
    expect(idle).toMatchObject({ idleText: 'Waiting for League', problem: offlineLine });

    const cameBack = Date.now();
    service = await staticDataFor(appBinary());
    // The tries wait 2 s, then 4, 8, 16 and 32 s, and a minute at most: the one after this is due within that.
    const shown = await waitForView(app.session, 'the demo once the service answers', (view) => view.phase === 'live', { timeoutMs: 65000 });
    expect(shown.enemies).toHaveLength(5);
    expect(await titleNote(app.session)).toBeNull();
    expect(Date.now() - cameBack).toBeLessThan(62000);
  }, 120000);
});

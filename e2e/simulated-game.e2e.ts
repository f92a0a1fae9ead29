// The real app following a simulated game: the lockfile, the client's local API and the live API
// over TLS, through the test root. The simulator stands still and each test steps it, then waits
// (bounded) for what the window shows, so nothing depends on how fast the machine is.
import { readFile } from 'node:fs/promises';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { appBinary, type RunningApp } from '../tools/harness/app';
import { invoke } from '../tools/harness/bridge';
import { startDisplay, type Display } from '../tools/harness/display';
import { clickEnemyRow, readView, waitForView, type RowReading, type ViewReading } from '../tools/harness/page_view';
import {
  clientPhaseRequests,
  launchAgainst,
  liveRequests,
  liveSnapshot,
  requestMark,
  startSimulatedGame,
  type SimulatedGame,
} from '../tools/harness/simulated_game';
import type { LivePlayer, LiveSnapshot } from '../ui/src/data/game-interfaces';
import { staticDataFor, type StaticDataService } from './support/static_data';

let display: Display;
let staticData: StaticDataService;
let game: SimulatedGame;
let app: RunningApp;
/** Every password the client had, and every one its lockfile named, for the check that none leaks. */
const secrets = new Set<string>();

const simulator = () => game.simulator;

async function noteLockfilePassword(): Promise<void> {
  const text = await readFile(simulator().lockfilePath, 'utf8').catch(() => '');
  const password = text.split(':')[3];
  if (password) secrets.add(password);
}

async function seek(step: string): Promise<void> {
  await simulator().seek(step);
  if (simulator().password) secrets.add(simulator().password as string);
  await noteLockfilePassword();
}

beforeAll(async () => {
  display = await startDisplay();
  staticData = await staticDataFor(appBinary());
  game = await startSimulatedGame('ranked-draft.json', 'no-client');
  app = await launchAgainst(display, simulator());
});

afterAll(async () => {
  await app?.stop();
  await game?.stop();
  await staticData?.close();
  await display?.stop();
});

const idle = (text: string) => (view: ViewReading) => view.phase === 'idle' && view.idleText === text;

/** Goes to `step` and waits for the idle line, after a poll that asked the client at that step. */
async function seekIdle(step: string, text: string): Promise<ViewReading> {
  const mark = requestMark(simulator());
  await seek(step);
  if (simulator().world.clientRunning) await mark.after(clientPhaseRequests, 1);
  return waitForView(app.session, `the idle line "${text}" at ${step}`, idle(text));
}

describe('outside a game, the idle page names what the client is doing', () => {
  // Each case starts from a step with another line, so a line that was already there proves nothing.
  test.each<[string, string]>([
    ['no-client', 'Waiting for League'],
    ['client-open', 'Waiting for League'],
    ['lobby', 'Waiting for League'],
    ['matchmaking', 'Matchmaking'],
    ['ready-check', 'Match found'],
    ['post-game', 'Waiting for League'],
    ['back-in-lobby', 'Waiting for League'],
  ])('%s: "%s"', async (step, text) => {
    const [before, beforeText] = text === 'Matchmaking' ? ['ready-check', 'Match found'] : ['matchmaking', 'Matchmaking'];
    await seekIdle(before, beforeText);
    // A client that answers, or none at all (no lockfile): nothing has gone wrong, so no line says so.
    expect((await seekIdle(step, text)).problem).toBeNull();
  });

  test('a game that starts with no champion select on record says "Game starting" through the loading screen', async () => {
    await seekIdle('lobby', 'Waiting for League');
    await seekIdle('game-start', 'Game starting');
    await seekIdle('loading', 'Game starting');
  });
});

const named = (rows: readonly RowReading[]) => rows.map((row) => row.name);

describe('champion select', () => {
  test('the pregame view draws each pick as it appears', async () => {
    await seekIdle('lobby', 'Waiting for League');
    // Own team in session order with positions; enemies without positions until revealed.
    const cases: [string, string[], string[]][] = [
      ['champ-select', ['Picking...', 'Picking...', 'Picking...', 'Picking...', 'Picking...'], ['Not revealed', 'Not revealed', 'Not revealed', 'Not revealed', 'Not revealed']],
      ['pick-1', ['Picking...', 'Lee Sin', 'Picking...', 'Picking...', 'Picking...'], ['Not revealed', 'Not revealed', 'Not revealed', 'Not revealed', 'Not revealed']],
      ['pick-2', ['Picking...', 'Lee Sin', 'Picking...', 'Picking...', 'Picking...'], ['Darius', 'Not revealed', 'Zed', 'Not revealed', 'Not revealed']],
      ['pick-3', ['Picking...', 'Lee Sin', 'Picking...', 'Jinx', 'Thresh'], ['Darius', 'Not revealed', 'Zed', 'Not revealed', 'Not revealed']],
      ['pick-6', ['Garen', 'Lee Sin', 'Ahri', 'Jinx', 'Thresh'], ['Darius', "Kha'Zix", 'Zed', 'Caitlyn', 'Soraka']],
    ];
    for (const [step, allies, enemies] of cases) {
      await seek(step);
      const view = await waitForView(
        app.session,
        `the picks of ${step}`,
        (shown) => shown.phase === 'pregame' && named(shown.allies).join() === allies.join() && named(shown.enemies).join() === enemies.join(),
      );
      expect(view.allies.map((row) => row.sub)).toEqual(['Top', 'Jungle', 'Mid', 'Bot', 'Support']);
      expect(view.enemies.every((row) => row.sub === '')).toBe(true);
      const meKnown = allies.includes('Jinx');
      expect(view.allies.find((row) => row.badges.includes('You'))?.name).toBe(meKnown ? 'Jinx' : 'Picking...');
      // The threat panel needs a known enemy; the next item and the plan need the player's pick.
      expect(view.threat !== null).toBe(enemies.some((name) => name !== 'Not revealed'));
      expect(view.nextTitle).toBe('Build toward first');
      expect(view.nextItem !== null).toBe(meKnown);
      const build = await readView(app.session, 'build');
      expect(build.slots.length > 0).toBe(meKnown);
      await readView(app.session, 'teams');
    }
  });

  test('the champion-select plan stays through the game start and the loading screen', async () => {
    await seek('pick-6');
    const planned = await waitForView(app.session, 'the plan of the full draft', (view) => view.phase === 'pregame' && view.slots.length > 0, { tab: 'build' });
    for (const step of ['game-start', 'loading']) {
      const mark = requestMark(simulator());
      await seek(step);
      // Two polls at the new phase, each of which could have replaced the view.
      await mark.after(clientPhaseRequests, 2);
      const view = await readView(app.session, 'build');
      expect(view.phase).toBe('pregame');
      expect(view.slots).toEqual(planned.slots);
    }
    await readView(app.session, 'teams');
  });
});

const scoreLine = (player: LivePlayer) =>
  `${player.scores.kills}/${player.scores.deaths}/${player.scores.assists} - ${player.scores.creepScore} cs - lvl ${player.level}`;

const clock = (seconds: number) => `${Math.floor(seconds / 60)}:${String(Math.floor(seconds % 60)).padStart(2, '0')}`;

/** Whether every row shows its player's score line and items from `snapshot`. */
function showsSnapshot(view: ViewReading, snapshot: LiveSnapshot): boolean {
  if (view.phase !== 'live') return false;
  const rows = [...view.allies, ...view.enemies];
  const players = snapshot.allPlayers ?? [];
  return (
    rows.length === players.length &&
    players.every((player) => {
      const row = rows.find((candidate) => candidate.name === player.championName);
      return row?.sub === scoreLine(player) && row.items.join() === player.items.map((item) => item.itemID).join();
    })
  );
}

async function seekLive(step: string, tab?: 'teams' | 'build'): Promise<{ view: ViewReading; snapshot: LiveSnapshot }> {
  await seek(step);
  const snapshot = await liveSnapshot(simulator());
  const teams = await waitForView(app.session, `the live view of ${step}`, (shown) => showsSnapshot(shown, snapshot), { tab: 'teams' });
  return { view: tab === 'build' ? await readView(app.session, 'build') : teams, snapshot };
}

describe('a live game', () => {
  test('the live views follow the snapshots', async () => {
    // From champion select, so the first live plan is compared with the pregame one.
    await seek('pick-6');
    await waitForView(app.session, 'champion select', (view) => view.phase === 'pregame' && view.slots.length > 0, { tab: 'build' });
    await readView(app.session, 'teams');

    // The enemy that killed the player (Jinx) most often, once one has done it twice.
    const killedMe: [string, string | undefined][] = [
      ['game-on', undefined],
      ['first-blood', undefined],
      ['first-back', undefined],
      ['first-dragon', 'Zed x2'],
      ['zed-spikes', 'Zed x2'],
      ['second-dragon', 'Zed x2'],
      ['late-game', 'Zed x2'],
    ];
    const nextItems: string[] = [];
    for (const [step, killer] of killedMe) {
      const { view, snapshot } = await seekLive(step);
      const team = (name: string) => (snapshot.allPlayers ?? []).filter((player) => player.team === name);
      const kills = (players: LivePlayer[]) => players.reduce((sum, player) => sum + player.scores.kills, 0);
      expect(view.tiles['Kills']).toBe(`${kills(team('ORDER'))} - ${kills(team('CHAOS'))}`);
      expect(view.tiles['Game time']).toBe(clock(snapshot.gameData?.gameTime ?? 0));
      expect(view.tiles['Your gold']?.replace(/\D/g, '')).toBe(String(Math.floor(snapshot.activePlayer?.currentGold ?? 0)));
      const badged = view.enemies.flatMap((row) =>
        row.badges.filter((badge) => badge.startsWith('killed you')).map((badge) => `${row.name} ${badge.slice('killed you '.length)}`),
      );
      expect(badged).toEqual(killer ? [killer] : []);
      // The threat panel and the enemy row it names agree, and advice is given.
      expect(view.threatNote).toBe('auto');
      expect(view.enemies.filter((row) => row.badges.includes('Top threat')).map((row) => row.name)).toEqual([view.threat]);
      expect(view.recs.length).toBeGreaterThan(0);
      expect(view.nextTitle).toBe('Next item');
      nextItems.push(view.nextItem ?? '(none)');

      // The Build tab: six slots, the owned ones all in the player's inventory, the next item among them.
      const build = await readView(app.session, 'build');
      const inventory = snapshot.allPlayers?.find((player) => player.championName === 'Jinx')?.items.map((item) => item.displayName) ?? [];
      expect(build.slots).toHaveLength(6);
      expect(build.slots.filter((slot) => slot.status === 'owned').every((slot) => inventory.includes(slot.name))).toBe(true);
      expect(build.slots.find((slot) => slot.status === 'next')?.name).toBe(view.nextItem);
      if (inventory.includes("Berserker's Greaves")) {
        // Boots bought outside the plan take the boots slot, and the change is listed.
        expect(build.slots.find((slot) => slot.name === "Berserker's Greaves")?.status).toBe('owned');
        expect(build.changes.some((change) => change.endsWith("-> Berserker's Greaves"))).toBe(true);
      }
      expect(build.changes.length).toBeLessThanOrEqual(5);
      await readView(app.session, 'teams');
    }
    // Zed, who has killed the player twice, is the biggest threat by the late game.
    expect((await readView(app.session)).threat).toBe('Zed');
    // The next item moves on as the player completes items, and the completed ones are owned slots.
    expect(new Set(nextItems).size).toBeGreaterThan(1);
    const { view: build } = await seekLive('late-game', 'build');
    const owned = build.slots.filter((slot) => slot.status === 'owned').map((slot) => slot.name);
    expect(owned).toEqual(expect.arrayContaining(['Infinity Edge', 'Kraken Slayer', "Lord Dominik's Regards"]));
    await readView(app.session, 'teams');
  });

  test('pinning an enemy by clicking its row survives polls and is reset outside a game', async () => {
    const { view: start } = await seekLive('first-back');
    const auto = start.threat;
    const pinned = start.enemies.map((row) => row.name).find((name) => name !== auto) as string;

    await clickEnemyRow(app.session, pinned);
    const shown = await waitForView(app.session, `${pinned} pinned`, (view) => view.threat === pinned);
    expect(shown.threatNote).toBe('pinned by you');
    expect(shown.enemies.find((row) => row.name === pinned)?.badges).toContain('Pinned threat');

    // Several polls later, and on the next snapshot, the pin holds.
    const mark = requestMark(simulator());
    await mark.after(liveRequests, 3);
    expect((await readView(app.session)).threat).toBe(pinned);
    const { view: later } = await seekLive('first-dragon');
    expect(later.threat).toBe(pinned);
    expect(later.threatNote).toBe('pinned by you');

    // Back in the lobby the pin is forgotten: the next game ranks on its own again.
    await seekIdle('lobby', 'Waiting for League');
    const { view: again } = await seekLive('first-back');
    expect(again.threat).toBe(auto);
    expect(again.threatNote).toBe('auto');
  });
});

describe('the client and the live API as they fail', () => {
  test('a restarted client, on a new port with a new password, is found on the next poll', async () => {
    await seekIdle('matchmaking', 'Matchmaking');
    const before = { port: simulator().lcuPort, password: simulator().password };
    // The scenario restarts the client during the game; after the game it answers on the new port.
    await seekLive('client-restart');
    const mark = requestMark(simulator());
    await seek('post-game');
    expect(simulator().lcuPort).not.toBe(before.port);
    expect(simulator().password).not.toBe(before.password);
    const answered = await mark.after((record) => clientPhaseRequests(record) && record.outcome === 200, 1);
    expect(answered.filter((record) => record.api === 'client').every((record) => record.outcome === 200)).toBe(true);
    await waitForView(app.session, 'the idle page after the game', idle('Waiting for League'));
    // And once more, back to a step of the first client: yet another port, and its own line.
    await seekIdle('ready-check', 'Match found');
    expect(process.kill(app.pid, 0)).toBe(true);
  });

  test('a live API that hangs keeps the live view as it was through the hang, and the view follows again after it', async () => {
    const { view: before } = await seekLive('first-back');
    const mark = requestMark(simulator());
    await simulator().setFaults({ liveHangs: true });
    try {
      // The game moves on while its live API hangs: the window cannot know, and keeps what it showed.
      await seek('first-dragon');
      // Every hung live call ends (at its limit) and the poll goes on to ask the client: the chain holds.
      const records = await mark.after(clientPhaseRequests, 3, 30000);
      expect(records.filter((record) => record.api === 'live').every((record) => record.outcome === 'hung')).toBe(true);
      expect(records.filter((record) => record.outcome === 'hung').length).toBeGreaterThanOrEqual(2);
      const during = await readView(app.session);
      expect(during.phase).toBe('live');
      expect(during.tiles).toEqual(before.tiles);
      expect(during.enemies).toEqual(before.enemies);
      expect(during.allies).toEqual(before.allies);
    } finally {
      await simulator().setFaults({ liveHangs: false });
    }
    const snapshot = await liveSnapshot(simulator());
    const after = await waitForView(app.session, 'the live view after the hang', (shown) => showsSnapshot(shown, snapshot));
    expect(after.tiles['Game time']).toBe(clock(snapshot.gameData?.gameTime ?? 0));
    expect(after.tiles['Game time']).not.toBe(before.tiles['Game time']);
  });

  /** Checks that no password the client had is in the page as it stands. */
  async function expectNoPasswordInPage(): Promise<void> {
    const html = await app.session.execute<string>('return document.documentElement.outerHTML;');
    for (const secret of secrets) expect(html.includes(secret), 'a password in the page').toBe(false);
  }

  test('a lockfile password that the client refuses (401) falls back to the idle page, which says so', async () => {
    await seekIdle('matchmaking', 'Matchmaking');
    const mark = requestMark(simulator());
    await simulator().setFaults({ wrongPassword: true });
    try {
      await noteLockfilePassword();
      await mark.after((record) => record.api === 'client' && record.outcome === 401, 2);
      const shown = await waitForView(app.session, 'the idle page without a phase', idle('Waiting for League'));
      expect(shown.problem).toBe('The League client refused the connection (wrong password).');
      await expectNoPasswordInPage();
      const refused = await invoke(app.session, { name: 'lcu_get', args: { path: '/lol-gameflow/v1/gameflow-phase' } });
      expect(refused).toEqual({ rejected: 'lcu 401 Unauthorized', reasonType: 'string' });
    } finally {
      await simulator().setFaults({ wrongPassword: false });
    }
    const again = await waitForView(app.session, 'the phase again with the right password', idle('Matchmaking'));
    expect(again.problem).toBeNull();
  });

  test('certificates from another root are refused on both APIs', async () => {
    await seekLive('first-back');
    await simulator().setFaults({ foreignCertificate: true });
    const mark = requestMark(simulator());
    try {
      const shown = await waitForView(app.session, 'the idle page with both APIs refused', idle('Waiting for League'));
      expect(shown.problem).toBe("The League client's certificate is not the game's.");
      await expectNoPasswordInPage();
      const calls = await Promise.all([
        invoke(app.session, { name: 'lcu_get', args: { path: '/lol-gameflow/v1/gameflow-phase' } }),
        invoke(app.session, { name: 'live_get', args: { path: '/liveclientdata/allgamedata' } }),
      ]);
      for (const call of calls) expect(call).toMatchObject({ reasonType: 'string', rejected: expect.stringMatching(/certificate|SSL|TLS/i) });
      // The refusal comes in the handshake: no request reached either API.
      expect(mark.since()).toEqual([]);
    } finally {
      await simulator().setFaults({ foreignCertificate: false });
    }
    await seekIdle('matchmaking', 'Matchmaking');
    expect((await readView(app.session)).problem).toBeNull();
    await seekLive('first-dragon');
  });

  test('the lockfile password is never in the page, its storage, the log or a failure text', async () => {
    await seekIdle('matchmaking', 'Matchmaking');
    await simulator().setFaults({ wrongPassword: true });
    let failure;
    try {
      await noteLockfilePassword();
      failure = await invoke(app.session, { name: 'lcu_get', args: { path: '/lol-champ-select/v1/session' } });
    } finally {
      await simulator().setFaults({ wrongPassword: false });
    }
    const page = await app.session.execute<{ html: string; storage: string }>(
      `const storage = [];
       for (let i = 0; i < localStorage.length; i++) { const key = localStorage.key(i); storage.push(key, localStorage.getItem(key)); }
       return { html: document.documentElement.outerHTML, storage: storage.join('\\n') };`,
    );
    const places: Record<string, string> = {
      page: page.html,
      'web storage': page.storage,
      "the app's log": app.driver.process.stderr(),
      "the app's standard output": app.driver.process.stdout(),
      'a failure text': JSON.stringify(failure),
    };
    expect(secrets.size).toBeGreaterThan(1);
    for (const secret of secrets) {
      const forms = [secret, Buffer.from(`riot:${secret}`).toString('base64')];
      for (const [place, text] of Object.entries(places)) {
        expect(forms.filter((form) => text.includes(form)), `a password in ${place}`).toEqual([]);
      }
    }
  });
});

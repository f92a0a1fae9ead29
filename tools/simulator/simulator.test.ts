// The simulated game over real TLS: lockfile, basic auth, the certificate chain, stepping through
// a scenario, the fault switches, and the command line.
import { execFile, spawn } from 'node:child_process';
import { X509Certificate } from 'node:crypto';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { request } from 'node:https';
import type { TLSSocket } from 'node:tls';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { afterAll, beforeAll, describe, expect, it, test } from 'vitest';
import { itemSetsPath, simulatedSummonerId, type ItemSetDocument } from './item-sets';
import { parseScenario } from './scenario';
import { startSimulator, type Simulator } from './simulator';

interface Reply {
  status: number;
  body: unknown;
  /** The DER of the certificate the server presented. */
  certificate: Buffer;
}

interface GetOptions {
  ca: string;
  /** Another method than GET, with its body. */
  method?: string;
  body?: string;
  auth?: { user: string; password: string };
  signal?: AbortSignal;
}

/** One HTTPS GET to 127.0.0.1 that trusts only `ca`, as the app does (no host name check). */
function get(port: number, path: string, options: GetOptions): Promise<Reply> {
  return new Promise((resolve, reject) => {
    const headers: Record<string, string> = {};
    if (options.auth) {
      headers['Authorization'] = `Basic ${Buffer.from(`${options.auth.user}:${options.auth.password}`).toString('base64')}`;
    }
    const call = request(
      {
        host: '127.0.0.1',
        port,
        path,
        ca: options.ca,
        headers,
        ...(options.method ? { method: options.method } : {}),
        agent: false,
        checkServerIdentity: () => undefined,
        ...(options.signal ? { signal: options.signal } : {}),
      },
      (response) => {
        const certificate = (response.socket as TLSSocket).getPeerCertificate().raw;
        let text = '';
        response.setEncoding('utf8');
        response.on('data', (chunk: string) => (text += chunk));
        response.on('end', () => resolve({ status: response.statusCode ?? 0, body: text === '' ? undefined : JSON.parse(text), certificate }));
      },
    );
    call.on('error', reject);
    call.end(options.body);
  });
}

/** The failure code of a request that must fail (ECONNREFUSED, a TLS verification code, ...). */
async function failureOf(promise: Promise<unknown>): Promise<string> {
  try {
    await promise;
  } catch (error) {
    return (error as NodeJS.ErrnoException).code ?? (error as Error).message;
  }
  throw new Error('the request succeeded');
}

interface Lockfile {
  name: string;
  pid: string;
  port: number;
  password: string;
  protocol: string;
}

/**
 * Whether a live request stays unanswered: it waits until the simulator has taken the request
 * and holds it, then gives up on it; any answer before that fails the check.
 */
async function liveRequestHangs(sim: Simulator): Promise<boolean> {
  const held = (): number => sim.requests().filter((entry) => entry.api === 'live' && entry.outcome === 'hung').length;
  const before = held();
  const abort = new AbortController();
  const outcome = get(sim.livePort, '/liveclientdata/allgamedata', { ca: sim.rootCertPem, signal: abort.signal }).then(
    () => 'answered',
    (error: NodeJS.ErrnoException) => error.code ?? error.message,
  );
  const taken = await Promise.race([
    outcome,
    (async () => {
      while (held() === before) await new Promise((resolve) => setTimeout(resolve, 10));
      return 'held';
    })(),
  ]);
  abort.abort();
  return taken === 'held' && (await outcome) === 'ABORT_ERR';
}

function readLockfile(path: string): Lockfile {
  const text = readFileSync(path, 'utf8');
  expect(text).toMatch(/^LeagueClient:\d+:\d+:[A-Za-z0-9_-]{22}:https$/);
  const [name = '', pid = '', port = '', password = '', protocol = ''] = text.split(':');
  return { name, pid, port: Number(port), password, protocol };
}

// A short game that has every kind of step once.
const scenario = parseScenario({
  title: 'test game',
  allies: [
    { name: 'Sable', champion: 'Jinx', position: 'bottom', me: true },
    { name: 'Tidewarden', champion: 'Thresh', position: 'utility' },
  ],
  enemies: [
    { name: 'Shadowstep', champion: 'Zed', position: 'middle' },
    { name: 'Starmend', champion: 'Soraka', position: 'utility' },
  ],
  steps: [
    { name: 'no-client', client: 'none' },
    { name: 'matchmaking', client: 'running', phase: 'Matchmaking' },
    { name: 'ready-check', phase: 'ReadyCheck' },
    { name: 'champ-select', phase: 'ChampSelect' },
    { name: 'pick-1', picks: ['Jinx', 'Zed'] },
    { name: 'pick-2', picks: ['Thresh', 'Soraka'] },
    { name: 'game-start', phase: 'GameStart' },
    { name: 'loading', phase: 'InProgress' },
    { name: 'game-on', live: 'on', gameTime: 20, gold: 0, buy: { Jinx: ["Doran's Blade"] } },
    {
      name: 'skirmish',
      gameTime: 400,
      gold: 950,
      buy: { Jinx: ['B. F. Sword'], Zed: ['Serrated Dirk'] },
      kills: [{ killer: 'Zed', victim: 'Jinx' }, { killer: 'Jinx', victim: 'Soraka', assisters: ['Thresh'] }],
      dragons: [{ killer: 'Thresh', type: 'Fire' }],
    },
    { name: 'live-hangs', live: 'hang' },
    { name: 'client-restart', client: 'restart', live: 'on', gameTime: 500 },
    { name: 'victory', gameTime: 900, end: 'Win' },
    { name: 'post-game', live: 'off', phase: 'EndOfGame' },
  ],
});

interface Snapshot {
  activePlayer: { riotIdGameName?: string; currentGold: number };
  allPlayers: Array<{ championName: string; team: string; position: string; items: Array<{ itemID: number }>; scores: { kills: number; deaths: number } }>;
  events: { Events: Array<{ EventName: string; KillerName?: string; VictimName?: string }> };
  gameData: { gameTime: number };
}

interface Session {
  localPlayerCellId: number;
  myTeam: Array<{ cellId: number; championId: number; assignedPosition: string }>;
  theirTeam: Array<{ cellId: number; championId: number; assignedPosition: string }>;
}

describe('the simulated game, stepped by hand', () => {
  let dir: string;
  let sim: Simulator;
  let lockfilePath: string;
  const client = (path: string, password = sim.password ?? '', user = 'riot'): Promise<Reply> =>
    get(sim.lcuPort ?? 0, path, { ca: sim.rootCertPem, auth: { user, password } });
  const live = (path = '/liveclientdata/allgamedata'): Promise<Reply> => get(sim.livePort, path, { ca: sim.rootCertPem });

  beforeAll(async () => {
    dir = mkdtempSync(join(tmpdir(), 'simulator-test-'));
    lockfilePath = join(dir, 'League of Legends', 'lockfile');
    sim = await startSimulator(scenario, { lockfilePath, livePort: 0, autoplay: false, startAt: 'matchmaking' });
  });
  afterAll(async () => {
    await sim.stop();
    rmSync(dir, { recursive: true, force: true });
  });

  it('writes the lockfile in the client format, naming the port and password the client API answers to', async () => {
    const lockfile = readLockfile(lockfilePath);
    expect(lockfile).toMatchObject({ name: 'LeagueClient', port: sim.lcuPort, password: sim.password, protocol: 'https' });
    expect((await client('/lol-gameflow/v1/gameflow-phase', lockfile.password)).body).toBe('Matchmaking');
  });

  test.each([
    ['no authorization header', undefined, undefined],
    ['a wrong password', 'riot', 'not-the-password'],
    ['another user name with the right password', 'admin', undefined],
    ['the password with a character more', 'riot', 'extra'],
  ])('answers 401 to %s', async (_case, user, password) => {
    const right = sim.password ?? '';
    const reply =
      user === undefined
        ? await get(sim.lcuPort ?? 0, '/lol-gameflow/v1/gameflow-phase', { ca: sim.rootCertPem })
        : await client('/lol-gameflow/v1/gameflow-phase', password === 'extra' ? `${right}x` : (password ?? right), user);
    expect(reply.status).toBe(401);
    expect(reply.body).toBeUndefined();
  });

  it('serves both APIs with a certificate issued by the test root, which is made like the game root', async () => {
    const root = new X509Certificate(sim.rootCertPem);
    const served = new X509Certificate((await client('/lol-gameflow/v1/gameflow-phase')).certificate);
    expect(served.checkIssued(root)).toBe(true);
    expect(served.verify(root.publicKey)).toBe(true);
    expect(served.checkIP('127.0.0.1')).toBe('127.0.0.1');

    const text = (await promisify(execFile)('openssl', ['x509', '-noout', '-text', '-in', sim.rootCertPath])).stdout;
    expect(text).toMatch(/Version: 1 \(0x0\)/);
    expect(text).toMatch(/Signature Algorithm: sha1WithRSAEncryption/);
    expect(text).toMatch(/Public-Key: \(2048 bit\)/);
    expect(text).not.toMatch(/X509v3/);
    expect(root.issuer).toBe(root.subject);

    // A client that trusts only another root (the real game's) refuses the connection.
    const gameRoot = readFileSync(fileURLToPath(new URL('../../host/certs/riotgames.pem', import.meta.url)), 'utf8');
    const refused = await failureOf(get(sim.lcuPort ?? 0, '/lol-gameflow/v1/gameflow-phase', { ca: gameRoot }));
    expect(refused).toMatch(/UNABLE_TO_GET_ISSUER_CERT|UNABLE_TO_VERIFY_LEAF_SIGNATURE|SELF_SIGNED/);
  });

  it('plays the scenario step by step: client phases, picks, the loading screen, a live game, a restart and the end', async () => {
    // No client: no lockfile, and the old port refuses.
    const clientPort = sim.lcuPort ?? 0;
    await sim.seek('no-client');
    expect(existsSync(lockfilePath)).toBe(false);
    expect(sim.lcuPort).toBeUndefined();
    expect(await failureOf(get(clientPort, '/lol-gameflow/v1/gameflow-phase', { ca: sim.rootCertPem }))).toBe('ECONNREFUSED');

    await sim.advance();
    expect((await client('/lol-gameflow/v1/gameflow-phase')).body).toBe('Matchmaking');
    expect((await client('/lol-champ-select/v1/session')).status).toBe(404);
    await sim.advance();
    expect((await client('/lol-gameflow/v1/gameflow-phase')).body).toBe('ReadyCheck');

    // Champion select: own team with lower-case positions, enemies without, picks revealed in turn.
    const sessions: Session[] = [];
    for (const step of ['champ-select', 'pick-1', 'pick-2']) {
      expect(await sim.advance()).toBe(step);
      expect((await client('/lol-gameflow/v1/gameflow-phase')).body).toBe('ChampSelect');
      sessions.push((await client('/lol-champ-select/v1/session')).body as Session);
    }
    const picks = sessions.map((session) => [...session.myTeam, ...session.theirTeam].map((member) => member.championId));
    expect(picks).toEqual([
      [0, 0, 0, 0],
      [222, 0, 238, 0],
      [222, 412, 238, 16],
    ]);
    const [first] = sessions;
    expect(first?.myTeam.map((member) => member.assignedPosition)).toEqual(['bottom', 'utility']);
    expect(first?.theirTeam.map((member) => member.assignedPosition)).toEqual(['', '']);
    expect(first?.myTeam.find((member) => member.cellId === first.localPlayerCellId)?.assignedPosition).toBe('bottom');

    // Game start and loading: the phase moves on, the session is gone, the live API is not up yet.
    await sim.advance();
    expect((await client('/lol-champ-select/v1/session')).status).toBe(404);
    await sim.advance();
    expect((await client('/lol-gameflow/v1/gameflow-phase')).body).toBe('InProgress');
    expect(await failureOf(live())).toBe('ECONNREFUSED');

    // The live game evolves between steps.
    await sim.advance();
    const opening = (await live()).body as Snapshot;
    await sim.advance();
    const skirmish = (await live()).body as Snapshot;
    const jinx = (snapshot: Snapshot): Snapshot['allPlayers'][number] | undefined =>
      snapshot.allPlayers.find((player) => player.championName === 'Jinx');
    expect(opening.gameData.gameTime).toBe(20);
    expect(jinx(opening)?.items.map((item) => item.itemID)).toEqual([1055, 3340]);
    expect(jinx(skirmish)?.items.map((item) => item.itemID)).toEqual([1055, 1038, 3340]);
    expect(jinx(skirmish)?.scores).toMatchObject({ kills: 1, deaths: 1 });
    expect(skirmish.activePlayer).toMatchObject({ riotIdGameName: 'Sable', currentGold: 950 });
    expect(skirmish.gameData.gameTime).toBe(400);
    expect(skirmish.events.Events.map((event) => [event.EventName, event.KillerName, event.VictimName])).toEqual([
      ['GameStart', undefined, undefined],
      ['MinionsSpawning', undefined, undefined],
      ['ChampionKill', 'Shadowstep', 'Sable'],
      ['FirstBlood', undefined, undefined],
      ['ChampionKill', 'Sable', 'Starmend'],
      ['DragonKill', 'Tidewarden', undefined],
    ]);

    // A step where the live API takes the request and never answers.
    await sim.advance();
    expect(await liveRequestHangs(sim)).toBe(true);

    // The client restarts: a new port and password in a rewritten lockfile; the old ones are dead.
    const before = readLockfile(lockfilePath);
    await sim.advance();
    const after = readLockfile(lockfilePath);
    expect(after.port).not.toBe(before.port);
    expect(after.password).not.toBe(before.password);
    expect(await failureOf(get(before.port, '/lol-gameflow/v1/gameflow-phase', { ca: sim.rootCertPem }))).toBe('ECONNREFUSED');
    expect((await client('/lol-gameflow/v1/gameflow-phase', before.password)).status).toBe(401);
    expect((await client('/lol-gameflow/v1/gameflow-phase', after.password)).body).toBe('InProgress');
    expect(((await live()).body as Snapshot).gameData.gameTime).toBe(500);

    // The end: a GameEnd event, then no live game and the post-game phase.
    await sim.advance();
    expect(((await live()).body as Snapshot).events.Events.at(-1)).toMatchObject({ EventName: 'GameEnd', Result: 'Win' });
    expect(await sim.advance()).toBe('post-game');
    expect(await failureOf(live())).toBe('ECONNREFUSED');
    expect((await client('/lol-gameflow/v1/gameflow-phase')).body).toBe('EndOfGame');
    expect(await sim.advance()).toBeUndefined();

    // Seeking backwards replays the state of that step.
    await sim.seek('pick-1');
    expect(((await client('/lol-champ-select/v1/session')).body as Session).theirTeam.map((m) => m.championId)).toEqual([238, 0]);
  });

  it('answers 404 outside the paths it knows, on both APIs', async () => {
    await sim.seek('game-on');
    expect((await client('/lol-summoner/v1/unknown')).status).toBe(404);
    expect((await live('/liveclientdata/unknown')).status).toBe(404);
    // A query string does not change the resource.
    expect((await live('/liveclientdata/allgamedata?x=1')).status).toBe(200);
  });

  it('answers the current summoner and keeps the item-set document that is written, refusing a body the client would not take', async () => {
    const put = (body: string): Promise<Reply> =>
      get(sim.lcuPort ?? 0, itemSetsPath(simulatedSummonerId), { ca: sim.rootCertPem, auth: { user: 'riot', password: sim.password ?? '' }, method: 'PUT', body });
    const summoner = (await client('/lol-summoner/v1/current-summoner')).body as { summonerId: number };
    expect(summoner.summonerId).toBe(simulatedSummonerId);
    const read = (await client(itemSetsPath(summoner.summonerId))).body as ItemSetDocument;
    expect(read.itemSets.map((set) => set['title'])).toEqual(['My ADC starter', 'ARAM fun']);

    for (const body of ['{"itemSets":', '[]', '{"itemSets":[{"title":"no uid","blocks":[]}]}', '{"itemSets":[{"uid":"x","title":"t"}]}']) {
      expect((await put(body)).status, body).toBe(400);
    }
    expect(sim.itemSets).toEqual(read);

    const written = { ...read, itemSets: [...read.itemSets, { uid: 'rarezaru-plan', title: 'Plan', blocks: [] }] };
    expect((await put(JSON.stringify(written))).status).toBe(201);
    expect((await client(itemSetsPath(simulatedSummonerId))).body).toEqual(written);

    await sim.setFaults({ itemSetWritesRefused: true });
    expect((await put(JSON.stringify(read))).status).toBe(400);
    await sim.setFaults({ itemSetWritesRefused: false });
    expect(sim.itemSets).toEqual(written);
  });

  it('switches the faults on and off while it runs', async () => {
    await sim.seek('game-on');

    await sim.setFaults({ wrongPassword: true });
    const written = readLockfile(lockfilePath);
    expect(written.password).not.toBe(sim.password);
    expect((await client('/lol-gameflow/v1/gameflow-phase', written.password)).status).toBe(401);
    await sim.setFaults({ wrongPassword: false });
    expect((await client('/lol-gameflow/v1/gameflow-phase', readLockfile(lockfilePath).password)).status).toBe(200);

    await sim.setFaults({ foreignCertificate: true });
    expect(await failureOf(client('/lol-gameflow/v1/gameflow-phase'))).toMatch(/UNABLE_TO_GET_ISSUER_CERT|UNABLE_TO_VERIFY_LEAF_SIGNATURE/);
    expect(await failureOf(live())).toMatch(/UNABLE_TO_GET_ISSUER_CERT|UNABLE_TO_VERIFY_LEAF_SIGNATURE/);
    await sim.setFaults({ foreignCertificate: false });
    expect((await live()).status).toBe(200);

    await sim.setFaults({ liveHangs: true });
    expect(await liveRequestHangs(sim)).toBe(true);
    await sim.setFaults({ liveHangs: false });
    expect((await live()).status).toBe(200);
  });
});

describe('the simulated game, playing on its own', () => {
  it('passes through every step at the given speed and stops cleanly', async () => {
    const dir = mkdtempSync(join(tmpdir(), 'simulator-test-'));
    const lockfilePath = join(dir, 'lockfile');
    const sim = await startSimulator(scenario, { lockfilePath, livePort: 0, speed: 1000 });
    const seen: string[] = [sim.step];
    sim.onStep((world) => seen.push(world.step));
    await sim.waitForStep('post-game');
    expect(seen).toEqual(scenario.steps.map((step) => step.name));
    expect(existsSync(lockfilePath)).toBe(true);
    await sim.stop();
    expect(existsSync(lockfilePath)).toBe(false);
    rmSync(dir, { recursive: true, force: true });
  });

  it('runs the game clock on between two steps while it plays, and holds it while paused', async () => {
    const dir = mkdtempSync(join(tmpdir(), 'simulator-test-'));
    // So slow that the step never ends during the test.
    const sim = await startSimulator(scenario, { lockfilePath: join(dir, 'lockfile'), livePort: 0, speed: 0.0001, startAt: 'game-on' });
    const clock = async (): Promise<number> => ((await get(sim.livePort, '/liveclientdata/allgamedata', { ca: sim.rootCertPem })).body as Snapshot).gameData.gameTime;
    try {
      const times = [await clock()];
      await new Promise((resolve) => setTimeout(resolve, 20));
      times.push(await clock());
      // From the step's own time towards the next step's (400), never back and never past it.
      expect(times[0]).toBeGreaterThanOrEqual(20);
      expect(times[1]).toBeGreaterThan(times[0] ?? Infinity);
      expect(times[1]).toBeLessThan(400);
      sim.pause();
      expect(await clock()).toBe(20);
    } finally {
      await sim.stop();
      rmSync(dir, { recursive: true, force: true });
    }
  });
});

describe('the command line', () => {
  it('prints where to find the game and each request, steps on "next", and removes the lockfile when stopped', async () => {
    const dir = mkdtempSync(join(tmpdir(), 'simulator-cli-'));
    const lockfilePath = join(dir, 'lockfile');
    const root = fileURLToPath(new URL('../..', import.meta.url));
    const child = spawn(
      process.execPath,
      [
        join(root, 'node_modules/vite-node/vite-node.mjs'), '--config', join(root, 'vitest.config.ts'),
        join(root, 'tools/simulator/cli.ts'), '--',
        '--lockfile', lockfilePath, '--live-port', '0', '--paused', '--step', 'ready-check', '--certs', join(dir, 'certs'),
        '--log-requests',
      ],
      { cwd: root, stdio: ['pipe', 'pipe', 'inherit'] },
    );
    const lines = createInterface({ input: child.stdout });
    const iterator = lines[Symbol.asyncIterator]();
    const nextLine = async (): Promise<string> => String((await iterator.next()).value);
    try {
      const ready = JSON.parse(await nextLine()) as { lockfilePath: string; livePort: number; rootCertPath: string };
      expect(ready).toMatchObject({ lockfilePath, rootCertPath: join(dir, 'certs', 'root.pem') });
      expect(ready.livePort).toBeGreaterThan(0);
      expect(await nextLine()).toMatch(/^step ready-check: client on port \d+ in phase "ReadyCheck", no live game$/);
      const lockfile = readLockfile(lockfilePath);
      const phase = await get(lockfile.port, '/lol-gameflow/v1/gameflow-phase', {
        ca: readFileSync(ready.rootCertPath, 'utf8'),
        auth: { user: 'riot', password: lockfile.password },
      });
      expect(phase.body).toBe('ReadyCheck');
      expect(await nextLine()).toBe('request client /lol-gameflow/v1/gameflow-phase 200');

      child.stdin.write('next\n');
      expect(await nextLine()).toMatch(/^step champ-select: /);
    } finally {
      const exited = new Promise((resolve) => child.once('exit', resolve));
      child.kill('SIGTERM');
      await exited;
    }
    expect(existsSync(lockfilePath)).toBe(false);
    // The root stays in the certificate folder for the next run.
    expect(existsSync(join(dir, 'certs', 'root.pem'))).toBe(true);
    rmSync(dir, { recursive: true, force: true });
  }, 30000);
});

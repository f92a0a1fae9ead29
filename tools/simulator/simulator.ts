// The simulated game: plays a scenario by writing the client's lockfile and serving the client's
// local API and the live client data API over TLS, as the game does on a player's machine.
//
// It plays on its own at a chosen speed, or stands still and is stepped by the caller (tests),
// and has switches for the faults that real games show: a live API that never answers, a
// lockfile whose password the client refuses, and certificates from a root the app does not trust.
import { randomBytes, randomInt, timingSafeEqual } from 'node:crypto';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import type { IncomingMessage, ServerResponse } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { StaticData } from '../../ui/src/data/catalogue';
import { gameflowPath, livePath, sessionPath } from '../../ui/src/data/game-interfaces';
import { bundledCatalogue } from './catalogue';
import { serverIdentity, testRoot, type ServerIdentity, type TestRoot } from './certificates';
import { worldTimeline, type WorldState } from './game-state';
import { httpsEndpoint, type HttpsEndpoint } from './https-endpoint';
import { currentSummonerPath, itemSetStore, itemSetsPath, simulatedSummonerId, type ItemSetDocument } from './item-sets';
import { removeLockfile, writeLockfile } from './lockfile';
import { loadScenario, type Scenario } from './scenario';
import { champSelectSession } from './session';
import { allGameData } from './snapshot';

export interface Faults {
  /** The live API accepts requests and never answers them. */
  liveHangs: boolean;
  /** The lockfile names a password that the client API refuses (401). */
  wrongPassword: boolean;
  /** Both APIs present a certificate issued by a root other than the test root. */
  foreignCertificate: boolean;
  /** The client answers every write of the item-set document with 400, as to a body it does not take. */
  itemSetWritesRefused: boolean;
}

export interface SimulatorOptions {
  /** Where the lockfile is written while the client runs (the app reads REVAVUZAD_EVIDIRAD). */
  lockfilePath: string;
  /** The live API's port: 2999 as in the game; 0 takes a free port, kept for the whole run. */
  livePort?: number;
  /** How many times faster than real time steps pass; 1 for people watching. */
  speed?: number;
  /** Whether steps pass on their own (true) or only through advance and seek. */
  autoplay?: boolean;
  /** The step to begin at, by name; the first one by default. */
  startAt?: string;
  /**
   * A folder that keeps the test root between runs, so an app built to trust it keeps working;
   * by default a fresh root is made in a temporary folder and removed at stop.
   */
  certificateDir?: string;
  faults?: Partial<Faults>;
  /** Called with every request as it is answered (or left hanging). */
  onRequest?: (record: RequestRecord) => void;
}

export type RequestOutcome = number | 'hung';

/** One request the simulator received; credentials are never recorded. */
export interface RequestRecord {
  readonly api: 'client' | 'live';
  readonly path: string;
  readonly outcome: RequestOutcome;
}

export interface Simulator {
  readonly scenario: Scenario;
  readonly lockfilePath: string;
  readonly livePort: number;
  readonly rootCertPem: string;
  readonly rootCertPath: string;
  /** The client API's port while the client runs. */
  readonly lcuPort: number | undefined;
  /** The client API's password while the client runs (the lockfile's, unless the fault says otherwise). */
  readonly password: string | undefined;
  readonly world: WorldState;
  /** The item-set document as the client keeps it now, with whatever was written to it. */
  readonly itemSets: ItemSetDocument;
  readonly step: string;
  readonly playing: boolean;
  /** Goes to the next step; resolves with its name, or undefined at the last step. */
  advance: () => Promise<string | undefined>;
  /** Goes to a step by name, forwards or backwards. */
  seek: (name: string) => Promise<void>;
  play: () => void;
  pause: () => void;
  /** Resolves once the given step is the current one. */
  waitForStep: (name: string) => Promise<void>;
  /** Calls the listener on every step entered; returns a function that stops the calls. */
  onStep: (listener: (world: WorldState) => void) => () => void;
  setFaults: (faults: Partial<Faults>) => Promise<void>;
  requests: () => readonly RequestRecord[];
  stop: () => Promise<void>;
}

const rootName = 'Simulated Game Engineering Certificate Authority';
const foreignRootName = 'Unrelated Certificate Authority';
const requestLogLimit = 1000;

/** The client's passwords look like the real ones: 22 URL-safe characters. */
function newPassword(): string {
  return randomBytes(16).toString('base64url');
}

function sendJson(response: ServerResponse, status: number, body: unknown): void {
  const text = JSON.stringify(body);
  response.writeHead(status, { 'Content-Type': 'application/json', 'Content-Length': Buffer.byteLength(text) });
  response.end(text);
}

/** Whether a Basic authorization header carries the user "riot" and this password. */
export function authorizes(header: string | undefined, password: string): boolean {
  const match = /^Basic ([A-Za-z0-9+/=]+)$/.exec(header ?? '');
  if (!match?.[1]) return false;
  const given = Buffer.from(match[1], 'base64');
  const expected = Buffer.from(`riot:${password}`, 'utf8');
  return given.length === expected.length && timingSafeEqual(given, expected);
}

/** A request's body as text; the client's bodies are small JSON documents. */
async function bodyOf(request: IncomingMessage): Promise<string> {
  let text = '';
  request.setEncoding('utf8');
  for await (const chunk of request) text += chunk as string;
  return text;
}

function pathOf(request: IncomingMessage): string {
  return new URL(request.url ?? '/', 'https://127.0.0.1').pathname;
}

export async function startSimulator(scenarioOrPath: Scenario | string, options: SimulatorOptions): Promise<Simulator> {
  const scenario = typeof scenarioOrPath === 'string' ? loadScenario(scenarioOrPath) : scenarioOrPath;
  const catalogue: StaticData = bundledCatalogue();
  const timeline = worldTimeline(scenario, catalogue);
  const speed = options.speed ?? 1;
  if (!(speed > 0)) throw new Error(`speed must be above 0, not ${speed}`);
  const stepIndex = (name: string): number => {
    const index = scenario.steps.findIndex((step) => step.name === name);
    if (index < 0) throw new Error(`the scenario has no step named "${name}"`);
    return index;
  };
  const firstIndex = options.startAt === undefined ? 0 : stepIndex(options.startAt);

  const workDir = await mkdtemp(join(tmpdir(), 'rarezaru-simulator-'));
  const root: TestRoot = await testRoot(options.certificateDir ?? workDir, rootName);
  const trustedIdentity = await serverIdentity(root, workDir, 'server');
  let foreignIdentity: ServerIdentity | undefined;

  const faults: Faults = { liveHangs: false, wrongPassword: false, foreignCertificate: false, itemSetWritesRefused: false };
  const itemSets = itemSetStore(() => faults.itemSetWritesRefused);
  const log: RequestRecord[] = [];
  const record = (entry: RequestRecord): void => {
    log.push(entry);
    if (log.length > requestLogLimit) log.splice(0, log.length - requestLogLimit);
    options.onRequest?.(entry);
  };

  let index = firstIndex;
  let world: WorldState = timeline[index] as WorldState;
  let enteredAt = Date.now();
  let playing = options.autoplay ?? true;
  let timer: NodeJS.Timeout | undefined;
  const listeners = new Set<(state: WorldState) => void>();

  // The client as it runs now.
  let clientGeneration = 0;
  let password: string | undefined;
  let pid = 0;

  /** The game clock: between two steps that set it, it runs on while the simulation plays. */
  const gameTime = (): number => {
    const next = timeline[index + 1];
    const from = world.game.time;
    if (!playing || !next || next.game.time <= from) return from;
    const duration = ((scenario.steps[index]?.seconds ?? 0) * 1000) / speed;
    const progress = duration <= 0 ? 1 : Math.min(1, (Date.now() - enteredAt) / duration);
    return from + (next.game.time - from) * progress;
  };

  const client = httpsEndpoint(trustedIdentity, async (request, response) => {
    const path = pathOf(request);
    const body = await bodyOf(request);
    const answer = (status: number, body?: unknown): void => {
      record({ api: 'client', path, outcome: status });
      if (body === undefined) {
        response.writeHead(status, { 'Content-Length': 0 });
        response.end();
      } else {
        sendJson(response, status, body);
      }
    };
    if (password === undefined || !authorizes(request.headers.authorization, password)) return answer(401);
    if (path === itemSetsPath(simulatedSummonerId)) {
      const answered = itemSets.answer(request.method ?? '', body);
      return answer(answered.status, answered.body);
    }
    if (request.method !== 'GET') return answer(405, { errorCode: 'RPC_ERROR', httpStatus: 405, message: 'Method not allowed' });
    if (path === gameflowPath) return answer(200, world.phase);
    if (path === currentSummonerPath) {
      return answer(200, { accountId: simulatedSummonerId, displayName: 'Simulated', gameName: 'Simulated', summonerId: simulatedSummonerId, summonerLevel: 142 });
    }
    if (path === sessionPath) {
      if (world.phase === 'ChampSelect') return answer(200, champSelectSession(scenario, world, Date.now()));
      return answer(404, { errorCode: 'RPC_ERROR', httpStatus: 404, implementationDetails: {}, message: 'No active delegate' });
    }
    return answer(404, { errorCode: 'RESOURCE_NOT_FOUND', httpStatus: 404, message: `Invalid URI format: ${path}` });
  });

  const live = httpsEndpoint(trustedIdentity, (request, response) => {
    const path = pathOf(request);
    if (faults.liveHangs || world.live === 'hang') {
      record({ api: 'live', path, outcome: 'hung' });
      return;
    }
    const answer = (status: number, body: unknown): void => {
      record({ api: 'live', path, outcome: status });
      sendJson(response, status, body);
    };
    if (request.method !== 'GET') return answer(405, { errorCode: 'INVALID_REQUEST', httpStatus: 405, message: 'Method not allowed' });
    if (path === livePath) return answer(200, allGameData(scenario, world.game, catalogue, gameTime()));
    return answer(404, { errorCode: 'RESOURCE_NOT_FOUND', httpStatus: 404, message: `Invalid URI format: ${path}` });
  });

  // A free live port is chosen once, so that every game of the run is found at the same place.
  let livePort = options.livePort ?? 2999;
  if (livePort === 0) {
    livePort = await portOutsideEphemeralRange(live);
  }

  const writeClientLockfile = async (): Promise<void> => {
    if (password === undefined || client.port === undefined) return;
    const written = faults.wrongPassword ? newPassword() : password;
    await writeLockfile(options.lockfilePath, { pid, port: client.port, password: written });
  };

  /** Brings the lockfile and both listeners in line with the current step. */
  const reconcile = async (): Promise<void> => {
    if (!world.clientRunning) {
      await client.close();
      password = undefined;
      await removeLockfile(options.lockfilePath);
    } else if (!client.isOpen || clientGeneration !== world.clientGeneration) {
      const previousPort = client.isOpen ? client.port : undefined;
      await client.close();
      password = newPassword();
      pid = randomInt(1000, 65000);
      let port = await client.open(0);
      // A restarted client comes back on another port.
      if (port === previousPort) {
        await client.close();
        port = await client.open(0);
      }
      clientGeneration = world.clientGeneration;
      await writeClientLockfile();
    }
    if (world.live === 'off') await live.close();
    else await live.open(livePort);
  };

  let queue: Promise<unknown> = Promise.resolve();
  /** Step changes and fault changes run one at a time, in the order they were asked for. */
  const serialised = <T>(work: () => Promise<T>): Promise<T> => {
    const next = queue.then(work);
    queue = next.catch(() => undefined);
    return next;
  };

  const schedule = (): void => {
    if (timer) clearTimeout(timer);
    timer = undefined;
    if (!playing || index >= timeline.length - 1) return;
    const duration = ((scenario.steps[index]?.seconds ?? 0) * 1000) / speed;
    timer = setTimeout(() => {
      void serialised(() => enter(index + 1)).catch((error: unknown) => {
        console.error(`simulator: ${(error as Error).message}`);
      });
    }, duration);
  };

  const enter = async (next: number): Promise<void> => {
    index = next;
    world = timeline[index] as WorldState;
    enteredAt = Date.now();
    await reconcile();
    schedule();
    for (const listener of listeners) listener(world);
  };

  const identity = async (): Promise<ServerIdentity> => {
    if (!faults.foreignCertificate) return trustedIdentity;
    if (!foreignIdentity) {
      const foreignRoot = await testRoot(workDir, foreignRootName, 'foreign-root');
      foreignIdentity = await serverIdentity(foreignRoot, workDir, 'foreign-server');
    }
    return foreignIdentity;
  };

  const setFaults = (changes: Partial<Faults>): Promise<void> =>
    serialised(async () => {
      const passwordChanged = changes.wrongPassword !== undefined && changes.wrongPassword !== faults.wrongPassword;
      Object.assign(faults, changes);
      const current = await identity();
      client.setIdentity(current);
      live.setIdentity(current);
      if (passwordChanged && world.clientRunning) await writeClientLockfile();
    });

  let stopped = false;
  const simulator: Simulator = {
    scenario,
    lockfilePath: options.lockfilePath,
    livePort,
    rootCertPem: root.certificatePem,
    rootCertPath: root.certificatePath,
    get lcuPort() {
      return world.clientRunning ? client.port : undefined;
    },
    get password() {
      return password;
    },
    get world() {
      return world;
    },
    get itemSets() {
      return itemSets.document;
    },
    get step() {
      return world.step;
    },
    get playing() {
      return playing;
    },
    advance: () =>
      serialised(async () => {
        if (index >= timeline.length - 1) return undefined;
        await enter(index + 1);
        return world.step;
      }),
    seek: (name) => serialised(() => enter(stepIndex(name))),
    play: () => {
      if (playing) return;
      playing = true;
      enteredAt = Date.now();
      schedule();
    },
    pause: () => {
      playing = false;
      schedule();
    },
    waitForStep: (name) => {
      stepIndex(name);
      if (world.step === name) return Promise.resolve();
      return new Promise((resolve) => {
        const stopListening = simulator.onStep((state) => {
          if (state.step !== name) return;
          stopListening();
          resolve();
        });
      });
    },
    onStep: (listener) => {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    setFaults,
    requests: () => [...log],
    stop: () =>
      serialised(async () => {
        if (stopped) return;
        stopped = true;
        playing = false;
        schedule();
        await Promise.all([client.close(), live.close()]);
        await removeLockfile(options.lockfilePath);
        await rm(workDir, { recursive: true, force: true });
      }),
  };

  try {
    await setFaults(options.faults ?? {});
    await serialised(() => enter(firstIndex));
  } catch (error) {
    await simulator.stop();
    throw error;
  }
  return simulator;
}

/**
 * A port the live listener can take now and again after it closed between games. A port the system
 * hands out on its own (port 0) lies in the range it also gives outgoing connections, and one of
 * them could take it as its own end while no game runs, so the next game could not listen there.
 * Below that range only listeners take ports.
 */
async function portOutsideEphemeralRange(endpoint: HttpsEndpoint): Promise<number> {
  let low = 32768;
  try {
    const range = (await readFile('/proc/sys/net/ipv4/ip_local_port_range', 'utf8')).trim().split(/\s+/);
    low = Number(range[0]) || low;
  } catch {
    // No such file outside Linux: the usual lower bound.
  }
  const first = Math.min(10000, Math.floor(low / 2));
  for (let attempt = 0; attempt < 100; attempt++) {
    const port = randomInt(first, low);
    try {
      const opened = await endpoint.open(port);
      await endpoint.close();
      return opened;
    } catch {
      // Taken: try another.
    }
  }
  // Every try taken: whatever the system gives.
  const opened = await endpoint.open(0);
  await endpoint.close();
  return opened;
}

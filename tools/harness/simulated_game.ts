// The app against the simulated game: the simulator stands still and the test steps it, so each
// check waits for what the window shows after a step rather than for the clock.
import { request } from 'node:https';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startSimulator, type Faults, type RequestRecord, type Simulator } from '../simulator/simulator';
import { gameflowPath, livePath, type LiveSnapshot } from '../../ui/src/data/game-interfaces';
import { launchApp, repoRoot, type LaunchOptions, type RunningApp } from './app';
import type { Display } from './display';
import { waitFor } from './processes';

export const scenarioPath = (name: string): string => join(repoRoot, 'tools/simulator/scenarios', name);

export interface SimulatedGame {
  simulator: Simulator;
  stop: () => Promise<void>;
}

/** Starts the simulator, paused at `startAt`, on a free live port with a lockfile of its own. */
export async function startSimulatedGame(scenarioFile: string, startAt?: string, faults?: Partial<Faults>): Promise<SimulatedGame> {
  const dir = await mkdtemp(join(tmpdir(), 'rarezaru-e2e-game-'));
  const simulator = await startSimulator(scenarioPath(scenarioFile), {
    lockfilePath: join(dir, 'lockfile'),
    livePort: 0,
    autoplay: false,
    ...(startAt === undefined ? {} : { startAt }),
    ...(faults === undefined ? {} : { faults }),
  }).catch(async (error: unknown) => {
    await rm(dir, { recursive: true, force: true });
    throw error;
  });
  return {
    simulator,
    stop: async () => {
      await simulator.stop();
      await rm(dir, { recursive: true, force: true });
    },
  };
}

/** What an automation build needs in its environment to find the simulated game where the real one would be. */
export function gameEnvironment(simulator: Simulator): Record<string, string> {
  return {
    REVAVUZAD_EVIDIRAD: simulator.lockfilePath,
    RAREZARU_TEST_LIVE_ORIGIN: `https://127.0.0.1:${simulator.livePort}`,
    RAREZARU_TEST_GAME_ROOT_PEM: simulator.rootCertPath,
  };
}

/** The test build of the app, finding the simulated game where the real one would be. */
export function launchAgainst(display: Display, simulator: Simulator, options: LaunchOptions = {}): Promise<RunningApp> {
  return launchApp(display, { ...options, env: { ...gameEnvironment(simulator), ...options.env } });
}

/** The snapshot the live API serves now, fetched as the app fetches it. */
export function liveSnapshot(simulator: Simulator): Promise<LiveSnapshot> {
  return new Promise((resolve, reject) => {
    const call = request(
      { host: '127.0.0.1', port: simulator.livePort, path: livePath, ca: simulator.rootCertPem, timeout: 5000 },
      (response) => {
        let body = '';
        response.setEncoding('utf8').on('data', (chunk: string) => (body += chunk));
        response.on('end', () => {
          try {
            resolve(JSON.parse(body) as LiveSnapshot);
          } catch (error) {
            reject(error instanceof Error ? error : new Error(String(error)));
          }
        });
      },
    );
    call.on('timeout', () => call.destroy(new Error('the live API did not answer')));
    call.on('error', reject);
    call.end();
  });
}

export type RequestFilter = (record: RequestRecord) => boolean;

export const clientPhaseRequests: RequestFilter = (record) => record.api === 'client' && record.path === gameflowPath;
export const liveRequests: RequestFilter = (record) => record.api === 'live';

/**
 * A mark in the simulator's request log; `after` waits until `count` more requests that pass
 * `filter` have come in since, and gives them all.
 */
export function requestMark(simulator: Simulator): { after: (filter: RequestFilter, count: number, timeoutMs?: number) => Promise<RequestRecord[]>; since: () => RequestRecord[] } {
  // The log is cut at its front when long, so the mark is the last record itself, not a count.
  const last = simulator.requests().at(-1);
  const since = (): RequestRecord[] => {
    const log = simulator.requests();
    return last === undefined ? [...log] : log.slice(log.lastIndexOf(last) + 1);
  };
  return {
    since,
    after: (filter, count, timeoutMs = 20000) =>
      waitFor(`${count} more requests to the simulated game`, () => {
        const records = since();
        return records.filter(filter).length >= count ? records : undefined;
      }, timeoutMs),
  };
}

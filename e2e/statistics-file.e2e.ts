// The app started with a statistics file that the producer made (./stats build over synthetic
// records) shows its Diamond+ line on the Build view during champion select.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { appBinary, repoRoot, type RunningApp } from '../tools/harness/app';
import { startDisplay, type Display } from '../tools/harness/display';
import { waitForView } from '../tools/harness/page_view';
import { launchAgainst, startSimulatedGame, type SimulatedGame } from '../tools/harness/simulated_game';
import { staticDataFor, type StaticDataService } from './support/static_data';

/** The producer and the bundled catalogue's facts, as ./test builds them before this suite. */
function producerBuild(): { producer: string; facts: string } {
  const dir = process.env['RAREZARU_E2E_STATS_BUILD'] ?? join(repoRoot, 'build/stats-test');
  const producer = join(dir, 'statistics/stats');
  const facts = join(dir, 'statistics/tests/facts-14.10.1.json');
  for (const file of [producer, facts]) {
    if (!existsSync(file)) throw new Error(`${file} does not exist: build the statistics producer first (./test does)`);
  }
  return { producer, facts };
}

let display: Display;
let staticData: StaticDataService;
let game: SimulatedGame;
let app: RunningApp;
let produced: { games: number };

beforeAll(async () => {
  const { producer, facts } = producerBuild();
  const work = mkdtempSync(join(tmpdir(), 'rarezaru-e2e-stats-'));
  try {
    execFileSync(producer, ['synth', '--facts', facts, '--games', '60', '--seed', '11', '--out', join(work, 'records')], { stdio: 'ignore' });
    execFileSync(producer, ['build', '--facts', facts, '--out', join(work, 'meta.json'), join(work, 'records')], { stdio: 'ignore' });
    const file = readFileSync(join(work, 'meta.json'), 'utf8');
    produced = JSON.parse(file) as { games: number };
    display = await startDisplay();
    staticData = await staticDataFor(appBinary());
    game = await startSimulatedGame('ranked-draft.json', 'no-client');
    app = await launchAgainst(display, game.simulator, { files: { 'share/Rarezaru/meta.json': file } });
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
});

afterAll(async () => {
  await app?.stop();
  await game?.stop();
  await staticData?.close();
  await display?.stop();
});

test('the Build view names the games behind the produced statistics file', async () => {
  expect(produced.games).toBeGreaterThan(50);
  await game.simulator.seek('pick-6');
  const view = await waitForView(
    app.session,
    'the Build view of the full draft',
    (shown) => shown.phase === 'pregame' && shown.slots.length > 0,
    { tab: 'build', timeoutMs: 60000 },
  );
  // Made just now from patch 14.10 games, read against the bundled 14.10.1 catalogue: fresh.
  expect(view.text).toContain(`D+ data: ${produced.games.toLocaleString('en-US')} games - today`);
  expect(view.text).not.toContain('(stale)');
});

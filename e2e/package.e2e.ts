// The Debian package as a user's system unpacks it: the executable from /usr/bin of the unpacked
// tree starts to its first view and reads the statistics file the package's share/rarezaru holds.
// ./test packs the package from the test build (scripts/check-package.sh checks its files).
import { mkdir, mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { luxStatsFile } from '../ui/test/fixtures/meta-files';
import { appBinary, testPackage, type RunningApp } from '../tools/harness/app';
import { startDisplay, type Display } from '../tools/harness/display';
import { waitForFirstView, waitForView } from '../tools/harness/page_view';
import { output } from '../tools/harness/processes';
import { launchAgainst, startSimulatedGame, type SimulatedGame } from '../tools/harness/simulated_game';
import { staticDataFor, type StaticDataService } from './support/static_data';

let display: Display;
let staticData: StaticDataService;
let game: SimulatedGame;
let app: RunningApp;
let root: string;

// A game count no other statistics file in the tests has, so the view can only show this file's.
const games = 7319;

beforeAll(async () => {
  root = await mkdtemp(join(tmpdir(), 'rarezaru-e2e-package-'));
  await output('dpkg-deb', ['-x', testPackage(), root]);
  await mkdir(join(root, 'usr/share/rarezaru'), { recursive: true });
  await writeFile(join(root, 'usr/share/rarezaru/meta.json'), JSON.stringify(luxStatsFile({ games })));
  display = await startDisplay();
  // The package is packed from the test build, whose static-data address is the local mirror's.
  staticData = await staticDataFor(appBinary());
  game = await startSimulatedGame('ranked-draft.json', 'pick-6');
  app = await launchAgainst(display, game.simulator, { binary: join(root, 'usr/bin/rarezaru') });
});

afterAll(async () => {
  await app?.stop();
  await game?.stop();
  await staticData?.close();
  await display?.stop();
  if (root) await rm(root, { recursive: true, force: true });
});

test('the unpacked program starts to its first view and shows the statistics file beside it in share/rarezaru', async () => {
  await waitForFirstView(app.session);
  const shown = await waitForView(
    app.session,
    `the build tab naming the ${games} games of the packaged statistics file`,
    (view) => /D\+ data: 7\D?319 games/.test(view.text),
    { tab: 'build', timeoutMs: 30000 },
  );
  expect(shown.phase).toBe('pregame');
});

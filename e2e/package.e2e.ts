// The Debian package as a user's system unpacks it: the executable from /usr/bin of the unpacked
// tree answers --help and --version, starts to its first view with its icon, and reads the
// statistics file the package's share/rarezaru holds.
// ./test packs the package from the test build (scripts/check-package.sh checks its files).
import { mkdir, mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { luxStatsFile } from '../ui/test/fixtures/meta-files';
import { appBinary, testPackage, type RunningApp } from '../tools/harness/app';
import { startDisplay, type Display } from '../tools/harness/display';
import { waitForFirstView, waitForView } from '../tools/harness/page_view';
import { output, run } from '../tools/harness/processes';
import { launchAgainst, startSimulatedGame, type SimulatedGame } from '../tools/harness/simulated_game';
import { staticDataFor, type StaticDataService } from './support/static_data';
import { X11 } from '../tools/harness/x11';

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

test('the window carries the icon, which the title bar and the task switcher show', async () => {
  const window = await new X11(display.env).windowOf(app.pid);
  const icon = await new X11(display.env).icon(window);
  expect(icon).toMatchObject({ width: 128, height: 128 });
  // The logo, not an empty square: a good part of it is drawn.
  expect(icon?.opaquePixels).toBeGreaterThan(128 * 128 * 0.2);
});

describe('the command line', () => {
  const program = () => join(root, 'usr/bin/rarezaru');

  test('--help prints the options and exits 0 without opening a window', async () => {
    const result = await run(program(), ['--help'], { timeout: 10000 });
    expect(result).toMatchObject({ code: 0, signal: null, stderr: '' });
    expect(result.stdout).toMatch(/^Usage: rarezaru \[--demo\]\n/);
    for (const option of ['--demo', '--help', '--version']) expect(result.stdout).toContain(`  ${option} `);
  });

  test('--version prints the package\'s version and exits 0', async () => {
    const version = (await output('dpkg-deb', ['--field', testPackage(), 'Version'])).trim();
    const result = await run(program(), ['--version'], { timeout: 10000 });
    expect(result).toMatchObject({ code: 0, signal: null, stdout: `rarezaru ${version}\n`, stderr: '' });
  });

  test('an option it does not know is refused with status 2, and says where the options are', async () => {
    const result = await run(program(), ['--dmeo'], { timeout: 10000 });
    expect(result).toMatchObject({ code: 2, signal: null, stdout: '' });
    expect(result.stderr).toBe("rarezaru: unknown option '--dmeo'\nTry 'rarezaru --help' for the options.\n");
  });
});

// The fatal start-up failures, run on the binary itself (no driver): each ends the process
// with a failure status and says why on standard error. The test build can force each on purpose.
import { chmod, mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { appBinary } from '../tools/harness/app';
import { startDisplay, type Display } from '../tools/harness/display';
import { run } from '../tools/harness/processes';

let display: Display;
let home: string;
// Stands in for bubblewrap on a system that refuses unprivileged user namespaces: it says so, as
// bubblewrap does, and fails.
let namespacelessSandbox: string;

beforeAll(async () => {
  display = await startDisplay();
  home = await mkdtemp(join(tmpdir(), 'rarezaru-e2e-start-'));
  namespacelessSandbox = join(home, 'bwrap');
  await writeFile(namespacelessSandbox, "#!/bin/sh\necho 'bwrap: No permissions to creating new namespace' >&2\nexit 1\n");
  await chmod(namespacelessSandbox, 0o755);
});

afterAll(async () => {
  await display?.stop();
  if (home) await rm(home, { recursive: true, force: true });
});

test.each<[string, Record<string, string | undefined>, RegExp]>([
  ['the application context cannot be built', { RAREZARU_TEST_FAULT: 'context' }, /^rarezaru: the application context failed to build: .+$/],
  [
    'the test root certificate cannot be read',
    { RAREZARU_TEST_GAME_ROOT_PEM: '/nonexistent/root.pem' },
    /^rarezaru: the application context failed to build: .*RAREZARU_TEST_GAME_ROOT_PEM.*$/,
  ],
  ['the shell fails (forced in the test build)', { RAREZARU_TEST_FAULT: 'shell' }, /^error while running rarezaru: .+$/],
  [
    'the web view sandbox cannot start',
    { RAREZARU_TEST_SANDBOX_PROGRAM: 'namespaceless' },
    /^error while running rarezaru: the web view's sandbox cannot start on this system: bwrap: No permissions to creating new namespace\. .*RAREZARU_WEB_SANDBOX=off.*$/,
  ],
  [
    'bubblewrap cannot run at all',
    { RAREZARU_TEST_SANDBOX_PROGRAM: '/nonexistent/bwrap' },
    /^error while running rarezaru: the web view's sandbox cannot start on this system: the sandbox program \/nonexistent\/bwrap cannot be started .*RAREZARU_WEB_SANDBOX=off.*$/,
  ],
  ['the shell cannot open a display', { DISPLAY: undefined, WAYLAND_DISPLAY: undefined }, /^error while running rarezaru: .+$/],
])('%s: a failure status and one line on standard error', async (_, changes, line) => {
  const env: NodeJS.ProcessEnv = { ...display.env, HOME: home, XDG_DATA_HOME: join(home, 'share'), XDG_CACHE_HOME: join(home, 'cache') };
  for (const [name, value] of Object.entries(changes)) {
    if (value === undefined) delete env[name];
    else env[name] = value === 'namespaceless' ? namespacelessSandbox : value;
  }
  // A program that opened its window instead would never end; the time limit turns that into a failure.
  const result = await run(appBinary(), [], { env, cwd: home, timeout: 30000 });
  expect(result.signal).toBeNull();
  expect(result.code).toBe(1);
  expect(result.stderr.split('\n').filter(Boolean).filter((text) => line.test(text))).toHaveLength(1);
});

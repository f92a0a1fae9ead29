// Launches the real app (or another WebKitGTK browser) through WebKitWebDriver on a display,
// with its own empty home so web storage, caches and default lockfile folders start empty.
import { existsSync, readdirSync, realpathSync } from 'node:fs';
import { mkdir, mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import type { Display } from './display';
import { waitFor } from './processes';
import { processTree } from './proctree';
import { Session, startDriver, type Driver } from './webdriver';

export const repoRoot = resolve(fileURLToPath(new URL('../..', import.meta.url)));

function builtBinary(variable: string, defaultPath: string): string {
  const binary = process.env[variable] ?? join(repoRoot, defaultPath);
  if (!existsSync(binary)) throw new Error(`${binary} does not exist: build it first (./test does), or set ${variable}`);
  return binary;
}

/** The test build of the app; ./test builds it before the end-to-end suite runs. */
export function appBinary(): string {
  return builtBinary('RAREZARU_E2E_BINARY', 'build/test/host/src/app/rarezaru');
}

/** The same test build under the next version number (0.3.1), which the update test offers. */
export function nextVersionBinary(): string {
  return builtBinary('RAREZARU_E2E_NEXT_BINARY', 'build/test-next/host/src/app/rarezaru');
}

/** The Debian package that ./test packs from the test build. */
export function testPackage(): string {
  const folder = 'build/test-package';
  const found = existsSync(join(repoRoot, folder)) ? readdirSync(join(repoRoot, folder)).filter((name) => name.endsWith('.deb')) : [];
  return builtBinary('RAREZARU_E2E_PACKAGE', join(folder, found.length === 1 ? (found[0] as string) : 'rarezaru_VERSION_ARCH.deb'));
}

/** WebKitGTK's own sample browser, shipped with the library in its multiarch folder. */
export function miniBrowser(): string {
  const folder = readdirSync('/usr/lib').find((name) => existsSync(join('/usr/lib', name, 'webkit2gtk-4.1/MiniBrowser')));
  if (!folder) throw new Error('MiniBrowser of WebKitGTK 4.1 not found under /usr/lib/*/webkit2gtk-4.1');
  return join('/usr/lib', folder, 'webkit2gtk-4.1/MiniBrowser');
}

export interface LaunchOptions {
  binary?: string;
  /** The program that `binary` starts, when `binary` is a script around it; `binary` by default. */
  program?: string;
  args?: readonly string[];
  /** Added to the app's environment; undefined removes a variable. */
  env?: Record<string, string | undefined>;
  /** Files to put in the app's working folder before it starts, by relative path. */
  files?: Record<string, string>;
  /** A home kept by the caller (a warm cache, say): used as it is and left in place by stop(). */
  home?: string;
}

export interface RunningApp {
  session: Session;
  driver: Driver;
  /** The launched program's process id. */
  pid: number;
  /** The app's private home folder, removed by stop(). */
  home: string;
  stop: () => Promise<void>;
}

/**
 * The environment of a program started on `display` with `home` as its whole world: web storage,
 * caches and the lockfile all live there, and no machine-wide bus is reached.
 */
export function privateEnvironment(display: Display, home: string): NodeJS.ProcessEnv {
  return {
    ...display.env,
    HOME: home,
    XDG_DATA_HOME: join(home, 'share'),
    XDG_CACHE_HOME: join(home, 'cache'),
    XDG_CONFIG_HOME: join(home, 'config'),
    // The lockfile path names a file that does not exist until a test writes it.
    REVAVUZAD_EVIDIRAD: join(home, 'lockfile'),
    // No accessibility bus or session bus of the machine's own.
    NO_AT_BRIDGE: '1',
  };
}

export async function launchApp(display: Display, options: LaunchOptions = {}): Promise<RunningApp> {
  const binary = realpathSync(options.binary ?? appBinary());
  const program = options.program === undefined ? binary : realpathSync(options.program);
  const home = options.home ?? (await mkdtemp(join(tmpdir(), 'rarezaru-e2e-home-')));
  const env = privateEnvironment(display, home);
  for (const [name, value] of Object.entries(options.env ?? {})) {
    if (value === undefined) delete env[name];
    else env[name] = value;
  }

  let driver: Driver | undefined;
  let session: Session | undefined;
  const stop = async (): Promise<void> => {
    await session?.delete();
    await driver?.stop();
    if (options.home === undefined) await rm(home, { recursive: true, force: true });
  };
  try {
    for (const [name, text] of Object.entries(options.files ?? {})) {
      await mkdir(dirname(join(home, name)), { recursive: true });
      await writeFile(join(home, name), text);
    }
    // The working folder is the home too, so relative default lockfile names find nothing.
    driver = await startDriver(env, home);
    session = await Session.create(driver, { binary, args: options.args ?? [] });
    const driverPid = driver.process.child.pid ?? 0;
    const pid = await waitFor('the launched program among the driver\'s children', async () => {
      const tree = await processTree(driverPid);
      return tree.find((info) => info.exe === program)?.pid;
    });
    return { session, driver, pid, home, stop };
  } catch (error) {
    const driverErrors = driver?.process.stderr().trim();
    await stop();
    if (!driverErrors) throw error;
    const reason = error instanceof Error ? error.message : String(error);
    throw new Error(`${binary} did not start under the driver: ${reason}\ndriver and app said:\n${driverErrors}`, { cause: error });
  }
}

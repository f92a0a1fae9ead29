// The self-update end to end: the real app, installed in a temporary folder, against a local HTTPS
// update server whose root, signing keys and signed builds are made at test time with the release
// script. The test build reads the server's address, key and root from RAREZARU_TEST_UPDATE_*.
import { createHash } from 'node:crypto';
import { existsSync } from 'node:fs';
import { chmod, copyFile, mkdir, mkdtemp, readdir, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { appBinary, launchApp, nextVersionBinary, testPackage, type RunningApp } from '../tools/harness/app';
import { startDisplay, type Display } from '../tools/harness/display';
import { windowOperation } from '../tools/harness/bridge';
import { waitFor } from '../tools/harness/processes';
import { allProcesses, isRunning } from '../tools/harness/proctree';
import { makeSigningKey, signRelease, underPlatformKey, withSignature, type Release, type SigningKey } from './support/release';
import { startUpdateServer, type ArtifactServing, type UpdateServer } from './support/update-server';
import type { Session } from '../tools/harness/webdriver';
import { X11 } from '../tools/harness/x11';

let display: Display;
let work: string;
let server: UpdateServer;
let releaseKey: SigningKey;
let foreignKey: SigningKey;
/** The build every test starts from, as installed. */
let oldBytes: Buffer;
/** The offered build: the same test build made as version 0.3.1. */
let newBytes: Buffer;
let goodRelease: Release;
/** The Debian package that ./test packs, offered to packaged installs. */
let packageBytes: Buffer;

const artifactPath = '/rarezaru-0.3.1';
const offerText = 'Update to v0.3.1';
const failedText = 'Update failed - try again';

/**
 * An older release: `bytes` with a marker after the end of the ELF file, which the loader ignores.
 * Its bytes differ from the installed build's, so installing it would show.
 */
function markedBuild(bytes: Buffer, version: string): Buffer {
  return Buffer.concat([bytes, Buffer.from(`\nrarezaru test build ${version}\n`)]);
}

function digest(bytes: Buffer): string {
  return createHash('sha256').update(bytes).digest('hex');
}

/** Writes `bytes` under `name` in the work folder and signs it as `version` of `platform` with `key`. */
async function signed(bytes: Buffer, name: string, version: string, key: SigningKey, platform?: string): Promise<Release> {
  const dir = join(work, name);
  await mkdir(dir, { recursive: true });
  const path = join(dir, 'rarezaru');
  await writeFile(path, bytes);
  return signRelease(key, path, version, `${server.origin}${artifactPath}`, platform);
}

beforeAll(async () => {
  display = await startDisplay();
  work = await mkdtemp(join(tmpdir(), 'rarezaru-e2e-update-'));
  server = await startUpdateServer(join(work, 'certificates'));
  releaseKey = await makeSigningKey(work, 'release');
  foreignKey = await makeSigningKey(work, 'foreign');
  oldBytes = await readFile(appBinary());
  newBytes = await readFile(nextVersionBinary());
  goodRelease = await signed(newBytes, 'good', '0.3.1', releaseKey);
  packageBytes = await readFile(testPackage());
});

afterAll(async () => {
  await server?.close();
  await display?.stop();
  if (work) await rm(work, { recursive: true, force: true });
});

interface Installed {
  readonly app: RunningApp;
  readonly folder: string;
  readonly program: string;
}

/** Starts the program at `program` under the driver, pointed at the test's update server. */
function startInstalled(program: string): Promise<RunningApp> {
  return launchApp(display, {
    binary: program,
    env: {
      RAREZARU_TEST_UPDATE_URL: server.manifestUrl,
      RAREZARU_TEST_UPDATE_PUBKEY: releaseKey.publicKeyBase64,
      RAREZARU_TEST_UPDATE_ROOT_PEM: server.rootPem,
    },
  });
}

/** Installs the old build in a new temporary folder and starts it there. */
async function installAndStart(): Promise<Installed> {
  const folder = await mkdtemp(join(tmpdir(), 'rarezaru-e2e-install-'));
  const program = join(folder, 'rarezaru');
  await copyFile(appBinary(), program);
  await chmod(program, 0o755);
  return { app: await startInstalled(program), folder, program };
}

/** Runs `body` on a freshly installed app and removes both whatever happens. */
async function withInstalledApp(body: (installed: Installed) => Promise<void>): Promise<void> {
  const installed = await installAndStart();
  try {
    await body(installed);
  } finally {
    // The relaunched program runs in the driver's process group, so stopping the driver ends it too.
    await installed.app.stop();
    await rm(installed.folder, { recursive: true, force: true });
  }
}

interface ButtonState {
  hidden: boolean;
  text: string;
  disabled: boolean;
}

function updateButton(session: Session): Promise<ButtonState> {
  return session.execute<ButtonState>(
    `const button = document.getElementById('tb-upd');
     return { hidden: button.hidden, text: button.textContent, disabled: button.disabled };`,
  );
}

function untilButton(session: Session, what: string, holds: (button: ButtonState) => boolean, timeoutMs = 30000): Promise<ButtonState> {
  return waitFor(what, async () => {
    const button = await updateButton(session);
    return holds(button) ? button : undefined;
  }, timeoutMs);
}

/** Keeps every text the button shows from now on, in order, in the page. */
async function recordButtonTexts(session: Session): Promise<void> {
  await session.execute(
    `const button = document.getElementById('tb-upd');
     window.__buttonTexts = [];
     new MutationObserver(() => window.__buttonTexts.push(button.textContent))
       .observe(button, { childList: true, characterData: true, subtree: true });`,
  );
}

function recordedButtonTexts(session: Session): Promise<string[]> {
  return session.execute<string[]>('return window.__buttonTexts;');
}

/** Clicks the update button as a pointer would; a disabled button swallows the click. */
function clickUpdate(session: Session): Promise<void> {
  return session.execute('document.getElementById(\'tb-upd\').click();');
}

function artifactRequests(): number {
  return server.requests.filter((path) => path === artifactPath).length;
}

/** The program running from `program` that is not `oldPid`: the relaunched one. */
function relaunched(program: string, oldPid: number): Promise<number> {
  return waitFor('the relaunched program', async () => {
    const found = (await allProcesses()).find((info) => info.exe === program && info.pid !== oldPid);
    return found?.pid;
  }, 30000);
}

/** Waits for the offer, noting how long it took from start (a figure to read, not a limit). */
async function untilOffered(session: Session, started: number): Promise<void> {
  const button = await untilButton(session, 'the update offer', (shown) => !shown.hidden && shown.text !== '');
  console.log(`update offer shown ${((Date.now() - started) / 1000).toFixed(1)} s after the app was launched`);
  expect(button).toEqual({ hidden: false, text: offerText, disabled: false });
}

/** The old program has ended and a new one runs from the installed file, which now holds `bytes`. */
async function expectRelaunchedInto({ app, folder, program }: Installed, bytes: Buffer): Promise<void> {
  const newPid = await relaunched(program, app.pid);
  await waitFor('the old program to end', async () => ((await isRunning(app.pid)) ? undefined : true), 30000);
  expect(digest(await readFile(program))).toBe(digest(bytes));
  // The running image of the new process is the installed file, not a copy of the old one.
  expect(digest(await readFile(`/proc/${newPid}/exe`))).toBe(digest(bytes));
  expect(await readdir(folder)).toEqual(['rarezaru']);
  await new X11(display.env).windowOf(newPid);
}

describe('an offered update', () => {
  test('is shown after the first check, downloads with percentages once, replaces the program and relaunches it', async () => {
    const half = Math.floor(newBytes.length / 2);
    server.setManifest(goodRelease.manifest);
    server.serveArtifact(artifactPath, { bytes: newBytes, withLength: true, holdAfter: half });
    const started = Date.now();
    const requestsBefore = server.requests.length;
    const downloadsBefore = artifactRequests();
    await withInstalledApp(async (installed) => {
      const { app, program } = installed;
      await untilOffered(app.session, started);
      expect(server.requests.slice(requestsBefore)).toEqual(['/latest.json']);

      await recordButtonTexts(app.session);
      await clickUpdate(app.session);
      await server.untilHeld();
      await untilButton(app.session, 'half of the download', (button) => button.text === 'Downloading 50%');
      expect((await updateButton(app.session)).disabled).toBe(true);
      await clickUpdate(app.session);
      const texts = await recordedButtonTexts(app.session);
      expect(texts[0]).toBe('Downloading...');
      const percentages = texts.slice(1).map((text) => Number(/^Downloading (\d+)%$/.exec(text)?.[1]));
      expect(percentages.every((n, i) => Number.isInteger(n) && n >= (percentages[i - 1] ?? 0))).toBe(true);
      expect(percentages.at(-1)).toBe(50);
      expect(artifactRequests() - downloadsBefore).toBe(1);

      server.release();
      await expectRelaunchedInto(installed, newBytes);
      expect(artifactRequests() - downloadsBefore).toBe(1);

      // Started again under the driver, the installed program is the new version through and through.
      await app.stop();
      const again = await startInstalled(program);
      try {
        expect(again.session.capabilities['browserVersion']).toBe('0.3.1');
        const label = await waitFor('the version label', async () => {
          const text = await again.session.execute<string>("return document.getElementById('tb-ver').textContent;");
          return text === '' ? undefined : text;
        });
        expect(label).toBe('v0.3.1');
      } finally {
        await again.stop();
      }
    });
  });

  test('after a download cut off half-way, the next click downloads the same offer again and installs it', async () => {
    server.setManifest(goodRelease.manifest);
    server.serveArtifact(artifactPath, { bytes: newBytes, withLength: true, cutAfter: Math.floor(newBytes.length / 2) });
    const downloadsBefore = artifactRequests();
    await withInstalledApp(async (installed) => {
      const { app, program } = installed;
      await untilOffered(app.session, Date.now());
      await clickUpdate(app.session);
      await untilButton(app.session, 'the failure', (shown) => shown.text === failedText && !shown.disabled);
      expect(digest(await readFile(program))).toBe(digest(oldBytes));

      server.serveArtifact(artifactPath, { bytes: newBytes, withLength: true });
      await clickUpdate(app.session);
      await expectRelaunchedInto(installed, newBytes);
      expect(artifactRequests() - downloadsBefore).toBe(2);
    });
  });
});

/** Offers the good release, starts its download and waits until the server holds it half-way. */
async function downloadHeldHalfWay({ app, folder }: Installed): Promise<void> {
  await untilOffered(app.session, Date.now());
  await clickUpdate(app.session);
  await server.untilHeld();
  await untilButton(app.session, 'half of the download', (button) => button.text === 'Downloading 50%');
  expect((await readdir(folder)).length).toBe(2);  // the program and the download's file
}

describe('a download ended before it finishes', () => {
  test.each<[string, (installed: Installed) => Promise<void>]>([
    // The reply may or may not arrive before the page goes away with the window.
    ['closing the window', async ({ app }) => windowOperation(app.session, 'close').then(() => undefined, () => undefined)],
    [
      'SIGTERM, as a session or service manager ends programs',
      async ({ app }) => {
        process.kill(app.pid, 'SIGTERM');
      },
    ],
  ])('by %s ends the program at once, while the server still holds it, leaving no file and the old program', async (_, end) => {
    server.setManifest(goodRelease.manifest);
    server.serveArtifact(artifactPath, { bytes: newBytes, withLength: true, holdAfter: Math.floor(newBytes.length / 2) });
    try {
      await withInstalledApp(async (installed) => {
        const { app, folder, program } = installed;
        await downloadHeldHalfWay(installed);
        const ended = Date.now();
        await end(installed);
        // Within a second when the machine is idle; the margin is for a loaded one. The server is
        // never released, so only a cancelled download lets the program end.
        await waitFor('the program to end', async () => ((await isRunning(app.pid)) ? undefined : true), 5000);
        console.log(`the program ended ${Date.now() - ended} ms after it was asked to`);
        expect(await readdir(folder)).toEqual(['rarezaru']);
        expect(digest(await readFile(program))).toBe(digest(oldBytes));
      });
    } finally {
      server.release();
    }
  });

  test('by SIGKILL leaves its partial file, which the next start removes', async () => {
    server.setManifest(goodRelease.manifest);
    server.serveArtifact(artifactPath, { bytes: newBytes, withLength: true, holdAfter: Math.floor(newBytes.length / 2) });
    try {
      await withInstalledApp(async (installed) => {
        const { app, folder, program } = installed;
        await downloadHeldHalfWay(installed);
        process.kill(app.pid, 'SIGKILL');
        await waitFor('the program to end', async () => ((await isRunning(app.pid)) ? undefined : true), 5000);
        const left = (await readdir(folder)).filter((name) => name !== 'rarezaru');
        expect(left).toEqual([expect.stringMatching(/^\.rarezaru\.update-\w{6}$/)]);

        const next = await startInstalled(program);
        try {
          await waitFor('the partial file to go', async () => ((await readdir(folder)).length === 1 ? true : undefined), 10000);
          expect(await readdir(folder)).toEqual(['rarezaru']);
        } finally {
          await next.stop();
        }
      });
    } finally {
      server.release();
    }
  });
});

describe('a refused update leaves the old program byte for byte', () => {
  const cases: { name: string; prepare: () => Promise<{ manifest: string; serving: ArtifactServing }>; texts?: string[] }[] = [
    {
      name: 'a tampered artifact, sent without a length: no percentage on the way',
      prepare: async () => {
        const tampered = Buffer.from(newBytes);
        const at = Math.floor(tampered.length / 3);
        tampered[at] = (tampered[at] ?? 0) ^ 0x01;
        return { manifest: goodRelease.manifest, serving: { bytes: tampered, withLength: false } };
      },
      texts: ['Downloading...', 'Installing...', failedText],
    },
    {
      name: 'a signature by another key',
      prepare: async () => {
        const foreign = await signed(newBytes, 'foreign', '0.3.1', foreignKey);
        return { manifest: foreign.manifest, serving: { bytes: newBytes, withLength: true } };
      },
    },
    {
      name: 'an older signed build offered again as 0.3.1',
      prepare: async () => {
        const olderBytes = markedBuild(oldBytes, '0.2.9');
        const older = await signed(olderBytes, 'older', '0.2.9', releaseKey);
        return { manifest: withSignature(goodRelease.manifest, older.signature), serving: { bytes: olderBytes, withLength: true } };
      },
    },
    {
      name: 'a package signed for packaged installs, listed under the key every Linux build reads',
      prepare: async () => {
        const forPackages = await signed(packageBytes, 'package-for-every-build', '0.3.1', releaseKey, 'linux-x86_64-deb');
        return { manifest: underPlatformKey(forPackages.manifest, 'linux-x86_64'), serving: { bytes: packageBytes, withLength: true } };
      },
    },
    {
      name: 'a download cut off half-way',
      prepare: async () => ({
        manifest: goodRelease.manifest,
        serving: { bytes: newBytes, withLength: true, cutAfter: Math.floor(newBytes.length / 2) },
      }),
    },
  ];

  test.each(cases)('$name', async ({ prepare, texts }) => {
    const { manifest, serving } = await prepare();
    server.setManifest(manifest);
    server.serveArtifact(artifactPath, serving);
    const requestsBefore = artifactRequests();
    const started = Date.now();
    await withInstalledApp(async ({ app, folder, program }) => {
      await untilOffered(app.session, started);
      await recordButtonTexts(app.session);
      await clickUpdate(app.session);
      const button = await untilButton(app.session, 'the failure', (shown) => shown.text === failedText);
      expect(button).toEqual({ hidden: false, text: failedText, disabled: false });
      if (texts) expect(await recordedButtonTexts(app.session)).toEqual(texts);
      expect(artifactRequests() - requestsBefore).toBe(1);
      expect(digest(await readFile(program))).toBe(digest(oldBytes));
      expect(await readdir(folder)).toEqual(['rarezaru']);
      expect(await isRunning(app.pid)).toBe(true);
    });
  });
});

describe('a packaged install hands the verified package to the system\'s package installer', () => {
  let packageRelease: Release;
  let installerScript: string;
  /** The programs of this machine that open Debian packages, which the tests' user sets aside. */
  let machineInstallers: string[];

  beforeAll(async () => {
    packageRelease = await signed(packageBytes, 'package', '0.3.1', releaseKey, 'linux-x86_64-deb');
    installerScript = join(work, 'package-installer.sh');
    await writeFile(
      installerScript,
      '#!/bin/sh\n# Stands in for the package installer: keeps the file it was given and its arguments.\n' +
        'cp "$1" "$RAREZARU_E2E_HANDED.deb"\nprintf \'%s\\n\' "$@" > "$RAREZARU_E2E_HANDED.part"\n' +
        'mv "$RAREZARU_E2E_HANDED.part" "$RAREZARU_E2E_HANDED"\n',
    );
    await chmod(installerScript, 0o755);
    machineInstallers = [];
    for (const folder of ['/usr/share/applications', '/usr/local/share/applications']) {
      for (const name of existsSync(folder) ? await readdir(folder) : []) {
        if (!name.endsWith('.desktop')) continue;
        const entry = await readFile(join(folder, name), 'utf8').catch(() => '');
        if (/^MimeType=.*application\/vnd\.debian\.binary-package/m.test(entry)) machineInstallers.push(name);
      }
    }
  });

  interface Packaged extends Installed {
    /** Where the stand-in installer writes the arguments it was started with. */
    readonly handed: string;
    /** Where the start script writes the program's exit status once it has ended. */
    readonly exitStatus: string;
  }

  /**
   * Installs the test build as a packaged install (the package kind, through the test override)
   * with or without a program set for Debian packages in its user's data folders, and starts it
   * through a script that records its exit status.
   */
  async function withPackagedApp(withInstaller: boolean, body: (packaged: Packaged) => Promise<void>): Promise<void> {
    const folder = await mkdtemp(join(tmpdir(), 'rarezaru-e2e-packaged-'));
    const program = join(folder, 'rarezaru');
    const exitStatus = join(folder, 'exit-status');
    const handed = join(folder, 'handed');
    await copyFile(appBinary(), program);
    await chmod(program, 0o755);
    const start = join(folder, 'start.sh');
    await writeFile(start, `#!/bin/sh\n"${program}" "$@"\necho $? > "${exitStatus}"\n`);
    await chmod(start, 0o755);
    // The user's own choice comes first; without one, the machine's programs are set aside too.
    const installerFiles = {
      'share/applications/test-package-installer.desktop':
        '[Desktop Entry]\nType=Application\nName=Test package installer\nNoDisplay=true\n' +
        `Exec=${installerScript} %f\nMimeType=application/vnd.debian.binary-package;\n`,
      'config/mimeapps.list': '[Default Applications]\napplication/vnd.debian.binary-package=test-package-installer.desktop\n',
    };
    const noInstaller = {
      'config/mimeapps.list': `[Removed Associations]\napplication/vnd.debian.binary-package=${machineInstallers.map((id) => `${id};`).join('')}\n`,
    };
    const app = await launchApp(display, {
      binary: start,
      program,
      files: withInstaller ? installerFiles : noInstaller,
      env: {
        RAREZARU_TEST_UPDATE_URL: server.manifestUrl,
        RAREZARU_TEST_UPDATE_PUBKEY: releaseKey.publicKeyBase64,
        RAREZARU_TEST_UPDATE_ROOT_PEM: server.rootPem,
        RAREZARU_TEST_PACKAGE_KIND: 'deb',
        RAREZARU_E2E_HANDED: handed,
      },
    });
    try {
      await body({ app, folder, program, handed, exitStatus });
    } finally {
      await app.stop();
      await rm(folder, { recursive: true, force: true });
    }
  }

  async function textOnceWritten(what: string, path: string): Promise<string> {
    return waitFor(what, async () => (existsSync(path) ? (await readFile(path, 'utf8')).trim() || undefined : undefined), 30000);
  }

  test('the package installer gets the verified package, and the program ends with status 0 without relaunching', async () => {
    server.setManifest(packageRelease.manifest);
    server.serveArtifact(artifactPath, { bytes: packageBytes, withLength: true });
    const downloadsBefore = artifactRequests();
    await withPackagedApp(true, async ({ app, program, handed, exitStatus }) => {
      await untilOffered(app.session, Date.now());
      await clickUpdate(app.session);
      const given = await textOnceWritten('the package installer to start', handed);
      expect(given).toBe(join(app.home, 'cache/rarezaru/updates/rarezaru_0.3.1.deb'));
      expect(digest(await readFile(`${handed}.deb`))).toBe(digest(packageBytes));
      expect(await textOnceWritten('the program to end', exitStatus)).toBe('0');
      expect(artifactRequests() - downloadsBefore).toBe(1);
      // The installer replaces the program: it was neither written over nor started again.
      expect(digest(await readFile(program))).toBe(digest(oldBytes));
      expect((await allProcesses()).some((info) => info.exe === program)).toBe(false);
    });
  });

  test('with no program set for Debian packages, "Update failed - try again" and the program keeps running', async () => {
    server.setManifest(packageRelease.manifest);
    server.serveArtifact(artifactPath, { bytes: packageBytes, withLength: true });
    await withPackagedApp(false, async ({ app, program, exitStatus }) => {
      await untilOffered(app.session, Date.now());
      await clickUpdate(app.session);
      const button = await untilButton(app.session, 'the failure', (shown) => shown.text === failedText);
      expect(button).toEqual({ hidden: false, text: failedText, disabled: false });
      expect(await isRunning(app.pid)).toBe(true);
      expect(existsSync(exitStatus)).toBe(false);
      expect(digest(await readFile(program))).toBe(digest(oldBytes));
    });
  });

  const refused: { name: string; prepare: () => Promise<{ manifest: string; serving: ArtifactServing }> }[] = [
    {
      name: 'a tampered package',
      prepare: async () => {
        const tampered = Buffer.from(packageBytes);
        const at = Math.floor(tampered.length / 2);
        tampered[at] = (tampered[at] ?? 0) ^ 0x01;
        return { manifest: packageRelease.manifest, serving: { bytes: tampered, withLength: true } };
      },
    },
    {
      name: 'an older signed package offered again as 0.3.1',
      prepare: async () => {
        const older = await signed(packageBytes, 'older-package', '0.2.9', releaseKey, 'linux-x86_64-deb');
        return { manifest: withSignature(packageRelease.manifest, older.signature), serving: { bytes: packageBytes, withLength: true } };
      },
    },
    {
      name: 'a bare executable signed as such, listed under the package key',
      prepare: async () => ({
        manifest: underPlatformKey(goodRelease.manifest, 'linux-x86_64-deb'),
        serving: { bytes: newBytes, withLength: true },
      }),
    },
  ];

  test.each(refused)('$name is refused: the package installer is never started', async ({ prepare }) => {
    const { manifest, serving } = await prepare();
    server.setManifest(manifest);
    server.serveArtifact(artifactPath, serving);
    await withPackagedApp(true, async ({ app, handed, exitStatus }) => {
      await untilOffered(app.session, Date.now());
      await clickUpdate(app.session);
      await untilButton(app.session, 'the failure', (shown) => shown.text === failedText && !shown.disabled);
      expect(existsSync(handed)).toBe(false);
      expect(existsSync(exitStatus)).toBe(false);
      expect(await isRunning(app.pid)).toBe(true);
    });
  });
});

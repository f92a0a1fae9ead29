// The command bridge of the real app: what reaches the host, what it refuses before doing any
// work, and that only the application's own top document can reach it at all.
import { rm, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { launchApp, type RunningApp } from '../tools/harness/app';
import { waitFor } from '../tools/harness/processes';
import { bridgeContract, fixedFailureTexts, invoke, invokeAll, shellModules, type Call, type Outcome } from '../tools/harness/bridge';
import { startDisplay, type Display } from '../tools/harness/display';
import { startTestRootServer } from './support/test_root';
import { watchedLockfile, type WatchedLockfile } from './support/lockfile';
import { holdConnections, type HeldConnections } from './support/witness';
import type { ElementRef } from '../tools/harness/webdriver';

// A statistics file under the user's data folder (XDG_DATA_HOME is "share" in the app's home), the
// first place read_meta looks.
const statistics = { schema: 1, source: 'e2e', values: [1, 2.5, null, true, 'Ünïcode ✓'], nested: { empty: {} } };
const statisticsPath = 'share/Rarezaru/meta.json';


let display: Display;
let app: RunningApp;
let lockfile: WatchedLockfile;
// Stands in for the live game API: the test build takes its origin from the environment.
let live: HeldConnections;

beforeAll(async () => {
  display = await startDisplay();
  live = await holdConnections(2);
  app = await launchApp(display, {
    files: { [statisticsPath]: JSON.stringify(statistics) },
    env: { RAREZARU_TEST_LIVE_ORIGIN: `https://127.0.0.1:${live.port}` },
  });
  lockfile = await watchedLockfile(join(app.home, 'lockfile'));
});

afterAll(async () => {
  await app?.stop();
  await live?.close();
  await lockfile?.close();
  await display?.stop();
});

/** Makes one call and says whether the app read the lockfile while answering it. */
async function callWatchingLockfile(call: Call): Promise<{ outcome: Outcome; lockfileRead: boolean }> {
  const wasRead = await lockfile.watch();
  const outcome = await invoke(app.session, call);
  return { outcome, lockfileRead: await wasRead() };
}

describe('each command answers through the bridge', () => {
  test.each<[string, Call, Outcome | 'transport failure', boolean]>([
    ['read_meta gives the statistics file as parsed JSON', { name: 'read_meta', args: {} }, { resolved: statistics }, false],
    [
      'lcu_get reads the lockfile and connects to the port it names',
      { name: 'lcu_get', args: { path: '/lol-gameflow/v1/gameflow-phase' } },
      'transport failure',
      true,
    ],
    ['lcu_get refuses a path without a leading "/"', { name: 'lcu_get', args: { path: 'lol-gameflow/v1/gameflow-phase' } }, { rejected: 'bad-path', reasonType: 'string' }, false],
    ['live_get refuses a path without a leading "/"', { name: 'live_get', args: { path: 'liveclientdata/allgamedata' } }, { rejected: 'bad-path', reasonType: 'string' }, false],
  ])('%s', async (_, call, expected, readsLockfile) => {
    const { outcome, lockfileRead } = await callWatchingLockfile(call);
    if (expected === 'transport failure') {
      // The listener drops the connection: the HTTP client's own description, not a host code.
      expect(outcome).toEqual({ rejected: expect.stringMatching(/\S/), reasonType: 'string' });
      expect(fixedFailureTexts).not.toContain((outcome as { rejected: string }).rejected);
    } else {
      expect(outcome).toEqual(expected);
    }
    expect(lockfileRead).toBe(readsLockfile);
  });

  test('lcu_get and read_meta look for their files again on every call', async () => {
    await lockfile.remove();
    await rm(join(app.home, statisticsPath));
    expect(await invoke(app.session, { name: 'lcu_get', args: { path: '/lol-gameflow/v1/gameflow-phase' } })).toEqual({
      rejected: 'lockfile-not-found',
      reasonType: 'string',
    });
    expect(await invoke(app.session, { name: 'read_meta', args: {} })).toEqual({ rejected: 'no-meta', reasonType: 'string' });

    await lockfile.write();
    await writeFile(join(app.home, statisticsPath), '[]');
    expect((await callWatchingLockfile({ name: 'lcu_get', args: { path: '/' } })).lockfileRead).toBe(true);
    expect(await invoke(app.session, { name: 'read_meta', args: {} })).toEqual({ resolved: [] });
  });

  test('two live_get calls in flight together both settle, each with its own reply', async () => {
    // The listener ends both connections only once both are open.
    const outcomes = await invokeAll(app.session, [
      { name: 'live_get', args: { path: '/liveclientdata/allgamedata' } },
      { name: 'live_get', args: { path: '/liveclientdata/allgamedata' } },
    ]);
    await live.allOpen;
    expect(live.mostAtOnce()).toBe(2);
    expect(outcomes).toEqual([
      { rejected: expect.stringMatching(/\S/), reasonType: 'string' },
      { rejected: expect.stringMatching(/\S/), reasonType: 'string' },
    ]);
    // One connection was dropped and the other answered with bytes that are not TLS, so the
    // two replies differ: neither call got the other's answer.
    const texts = outcomes.map((outcome) => (outcome as { rejected: string }).rejected);
    expect(new Set(texts).size).toBe(2);
  });
});

describe('a test build connects where its environment points it', () => {
  test('live_get reaches a live API on the given origin through the given root certificate', async () => {
    const game = { allPlayers: [{ championName: 'Annie' }], events: { Events: [] } };
    const server = await startTestRootServer(game);
    let simulated: RunningApp | undefined;
    try {
      simulated = await launchApp(display, {
        env: { RAREZARU_TEST_LIVE_ORIGIN: server.origin, RAREZARU_TEST_GAME_ROOT_PEM: server.rootPemPath },
      });
      expect(await invoke(simulated.session, { name: 'live_get', args: { path: '/liveclientdata/allgamedata' } })).toEqual({ resolved: game });
      expect(server.requests).toEqual(['/liveclientdata/allgamedata']);
    } finally {
      await simulated?.stop();
      await server.close();
    }
  });

  test('without the test root, the same server is refused', async () => {
    const server = await startTestRootServer({});
    let unrooted: RunningApp | undefined;
    try {
      unrooted = await launchApp(display, { env: { RAREZARU_TEST_LIVE_ORIGIN: server.origin } });
      const outcome = await invoke(unrooted.session, { name: 'live_get', args: { path: '/liveclientdata/allgamedata' } });
      expect(outcome).toEqual({ rejected: expect.stringMatching(/certificate/i), reasonType: 'string' });
      expect(server.requests).toEqual([]);
    } finally {
      await unrooted?.stop();
      await server.close();
    }
  });
});

describe('refused before any work is done', () => {
  let unknownCommand: (name: string) => string;

  beforeAll(async () => {
    // Whatever the bridge answers for a plainly unknown name is what every near miss must get.
    const unknown = await invoke(app.session, { name: 'no_such_command', args: { path: '/' } });
    const unknownText = (unknown as { rejected: string }).rejected;
    unknownCommand = (name) => unknownText.replace('no_such_command', name);
  });

  test.each<[string, Call]>([
    ['lcu_get without any arguments', { name: 'lcu_get' }],
    ['lcu_get with an empty argument object', { name: 'lcu_get', args: {} }],
    ['lcu_get with a number for "path"', { name: 'lcu_get', args: { path: 7 } }],
    ['lcu_get with "Path" instead of "path"', { name: 'lcu_get', args: { Path: '/lol-gameflow/v1/gameflow-phase' } }],
    ['live_get without any arguments', { name: 'live_get' }],
    ['live_get with null for "path"', { name: 'live_get', args: { path: null } }],
  ])('%s: an argument error, and the lockfile is not read', async (_, call) => {
    const { outcome, lockfileRead } = await callWatchingLockfile(call);
    expect(outcome).toEqual({ rejected: expect.stringContaining('`path`'), reasonType: 'string' });
    expect((outcome as { rejected: string }).rejected).toContain(call.name);
    expect(lockfileRead).toBe(false);
  });

  test.each(['LCU_GET', 'Lcu_get', 'lcu_get ', ' lcu_get', 'lcu_get\n', 'lcu_ge', 'lcu_gets', 'READ_META', 'live_get\t'])(
    'a name that is not exactly a command (%j) is a command that does not exist',
    async (name) => {
      const { outcome, lockfileRead } = await callWatchingLockfile({ name, args: { path: '/lol-gameflow/v1/gameflow-phase' } });
      expect(outcome).toEqual({ rejected: unknownCommand(name), reasonType: 'string' });
      expect(lockfileRead).toBe(false);
    },
  );

  test.each<[string, Call]>([
    ['a window operation outside the granted set', { scope: 'window', name: 'set_size', args: { width: 10, height: 10 } }],
    ['a process operation outside the granted set', { scope: 'process', name: 'spawn', args: { program: '/bin/true' } }],
    ['an update operation outside the granted set', { scope: 'update', name: 'set_endpoint', args: { url: 'http://127.0.0.1/' } }],
  ])('%s is refused', async (_, call) => {
    expect(await invoke(app.session, call)).toEqual({ rejected: expect.stringContaining(call.name), reasonType: 'string' });
  });
});

/** Adds a sandboxed inline frame (an opaque origin) to the app's document, loaded, and returns it. */
async function addOpaqueOriginFrame(id: string, sandbox: string): Promise<ElementRef> {
  await app.session.execute(
    `const [id, sandbox] = arguments;
     const frame = document.createElement('iframe');
     frame.id = id;
     frame.sandbox = sandbox;
     frame.srcdoc = '<p>foreign</p>';
     await new Promise((resolve) => { frame.onload = resolve; document.body.append(frame); });`,
    id,
    sandbox,
  );
  return app.session.findElement(`#${id}`);
}

describe('only the application\'s own document reaches the bridge', () => {
  test('a cross-origin frame finds no bridge of its own and cannot use the top document\'s', async () => {
    // A sandboxed frame has an opaque origin, so it is cross-origin to the app although its
    // document comes from the app's page (the policy keeps frames of other origins out entirely).
    const frame = await addOpaqueOriginFrame('foreign-frame', 'allow-scripts');
    const wasRead = await lockfile.watch();
    await app.session.switchToFrame(frame);
    let seen: Record<string, string>;
    try {
      seen = await app.session.execute<Record<string, string>>(
        `const [names, coreModule] = arguments;
         const request = { scope: 'command', name: 'lcu_get', args: { path: '/lol-gameflow/v1/gameflow-phase' } };
         const text = JSON.stringify(request);
         const seen = { origin: self.origin, ownBridge: typeof window[names.page_bridge] };
         const attempt = async (label, action) => {
           try { seen[label] = 'resolved: ' + JSON.stringify(await action()); }
           catch (reason) { seen[label] = reason instanceof Error ? reason.name : String(reason); }
         };
         // The host's message handler itself, had it been registered where page scripts live.
         await attempt('messageHandler', () => window.webkit.messageHandlers[names.message_handler].postMessage(text));
         await attempt('parentBridge', () => parent[names.page_bridge].call(text));
         await attempt('topBridge', () => top[names.page_bridge].call(text));
         await attempt('shellModule', async () => (await import('rarezaru://localhost' + coreModule)).invoke('lcu_get', request.args));
         // Messages and events, in case anything in the top document relayed them.
         for (const message of [text, request]) top.postMessage(message, '*');
         document.dispatchEvent(new CustomEvent('rarezaru', { detail: text }));
         return seen;`,
        bridgeContract.names,
        shellModules.core,
      );
    } finally {
      await app.session.switchToFrame(null);
    }
    // A call of the app's own after the frame's messages have been delivered: had any of them
    // reached the host, the lockfile would have been read by now.
    expect(await invoke(app.session, { name: 'read_meta', args: {} })).toHaveProperty('resolved');
    expect(seen).toEqual({
      origin: 'null',
      ownBridge: 'undefined',
      messageHandler: 'TypeError',
      parentBridge: 'SecurityError',
      topBridge: 'SecurityError',
      // Either the module cannot be loaded from there, or it loads and finds no bridge.
      shellModule: expect.stringMatching(/Error$|^the shell is not present$/),
    });
    expect(await wasRead()).toBe(false);
  });
});

describe('a top document that is not the application\'s own', () => {
  test('finds no bridge and cannot reach the host; the app\'s own document, loaded again, can', async () => {
    const appUrl = await app.session.execute<string>('return location.href;');
    // A frame of an opaque origin takes the whole view to a document of its own. The navigation
    // rule lets blank documents through, so this is the one foreign top document a page can get.
    await app.session.switchToFrame(await addOpaqueOriginFrame('navigating-frame', 'allow-scripts allow-top-navigation'));
    await app.session.execute(`setTimeout(() => { top.location.href = 'about:blank'; }, 0);`).catch(() => undefined);
    await app.session.switchToFrame(null);
    await waitFor('the view to show the blank document', async () =>
      (await app.session.execute<string>('return location.href;').catch(() => '')) === 'about:blank' ? true : undefined,
    );

    const wasRead = await lockfile.watch();
    const seen = await app.session.execute<Record<string, string>>(
      `const [names] = arguments;
       const text = JSON.stringify({ scope: 'command', name: 'lcu_get', args: { path: '/lol-gameflow/v1/gameflow-phase' } });
       const seen = { ownBridge: typeof window[names.page_bridge] };
       const attempt = async (label, action) => {
         try { seen[label] = 'resolved: ' + JSON.stringify(await action()); }
         catch (reason) { seen[label] = reason instanceof Error ? reason.name : String(reason); }
       };
       await attempt('pageBridge', () => window[names.page_bridge].call(text));
       await attempt('messageHandler', () => window.webkit.messageHandlers[names.message_handler].postMessage(text));
       // The relay's call event, in case a relay had been injected here without the page's end.
       window.dispatchEvent(new CustomEvent(names.channel_call, { detail: JSON.stringify({ id: 1, request: text }) }));
       await new Promise((resolve) => setTimeout(resolve, 200));
       return seen;`,
      { ...bridgeContract.names, channel_call: bridgeContract.channels.call },
    );
    expect(seen).toEqual({ ownBridge: 'undefined', pageBridge: 'TypeError', messageHandler: 'TypeError' });
    // Had the blank document's calls reached the host, the lockfile would have been read by now.
    // Asked here, before the app's own document is back: its first poll reads the lockfile too.
    expect(await wasRead()).toBe(false);

    // Back on the app's own document the bridge answers again.
    await app.session.execute(`setTimeout(() => { location.href = arguments[0]; }, 0);`, appUrl).catch(() => undefined);
    await waitFor('the app\'s document again', async () =>
      (await app.session.execute<string>('return location.href;').catch(() => '')) === appUrl ? true : undefined,
    );
    await waitFor('the bridge in the app\'s document', async () =>
      'resolved' in (await invoke(app.session, { name: 'read_meta', args: {} }).catch(() => ({ rejected: '' }))) ? true : undefined,
    );
  });
});

import { afterEach, describe, expect, it, vi } from 'vitest';
import { bridgeContract, callService, dragRegionAttribute, fixedFailureTexts, invoke, invokeRepeated, isShellPresent, shellAbsentText, type ShellBridge } from '../../src/shell/core';
import { check, type DownloadEvent } from '../../src/shell/update';
import { installDragRegions, type AppWindow } from '../../src/shell/window';

type Holder = Record<string, ShellBridge | undefined>;
const pageBridge = bridgeContract.names.page_bridge;

/** Installs a fake of the shell's page object that answers each call with `answer(request)`. */
function fakeShell(answer: (request: { scope: string; name: string; args: Record<string, unknown> }) => Promise<string>) {
  const listeners = new Map<number, (payload: string) => void>();
  const requests: unknown[] = [];
  const bridge: ShellBridge = {
    call: (text) => {
      const request = JSON.parse(text) as { scope: string; name: string; args: Record<string, unknown> };
      requests.push(request);
      return answer(request);
    },
    listen: (channel, listener) => {
      listeners.set(channel, listener);
      return () => listeners.delete(channel);
    },
  };
  (globalThis as unknown as Holder)[pageBridge] = bridge;
  return { requests, listeners };
}

afterEach(() => {
  delete (globalThis as unknown as Holder)[pageBridge];
});

describe('core', () => {
  it('sends a command with its arguments and resolves with the parsed JSON value', async () => {
    const shell = fakeShell(async () => '{"phase":"ChampSelect","n":[1,null]}');
    expect(isShellPresent()).toBe(true);
    await expect(invoke('lcu_get', { path: '/lol-gameflow/v1/gameflow-phase' })).resolves.toEqual({ phase: 'ChampSelect', n: [1, null] });
    expect(shell.requests).toEqual([{ scope: 'command', name: 'lcu_get', args: { path: '/lol-gameflow/v1/gameflow-phase' } }]);
  });

  it.each([
    ['a failure text', fixedFailureTexts.lockfile_not_found, 'lockfile-not-found'],
    ['an Error', new Error('command lcu_get  not found'), 'command lcu_get  not found'],
  ])('rejects with the text of %s', async (_, reason, text) => {
    fakeShell(() => Promise.reject(reason));
    await expect(invoke('read_meta')).rejects.toBe(text);
  });

  it('gives a repeated call the value read last time while the answer is the same text, and only then', async () => {
    let text = '{"gameData":{"gameTime":61}}';
    fakeShell(async () => text);
    const live = { path: '/liveclientdata/allgamedata' };
    const first = await invokeRepeated('live_get', live);
    expect(await invokeRepeated('live_get', live)).toBe(first);
    // Another call of the same command, and the plain call, read their own answers.
    const other = await invokeRepeated('live_get', { path: '/liveclientdata/eventdata' });
    expect(other).toEqual(first);
    expect(other).not.toBe(first);
    expect(await invoke('live_get', live)).not.toBe(first);
    text = '{"gameData":{"gameTime":62}}';
    expect(await invokeRepeated('live_get', live)).toEqual({ gameData: { gameTime: 62 } });
  });

  it('keeps one answer for each path of a command, so the paths of one poll do not evict each other', async () => {
    const answers: Record<string, string> = {
      '/lol-gameflow/v1/gameflow-phase': '"ChampSelect"',
      '/lol-champ-select/v1/session': '{"localPlayerCellId":0,"myTeam":[]}',
    };
    fakeShell(async (request) => answers[String(request.args['path'])] ?? 'null');
    const phase = { path: '/lol-gameflow/v1/gameflow-phase' };
    const session = { path: '/lol-champ-select/v1/session' };
    const firstSession = await invokeRepeated('lcu_get', session);
    // Poll after poll, the phase and then the session: the unchanged session is the value read first.
    for (let poll = 0; poll < 3; poll++) {
      expect(await invokeRepeated('lcu_get', phase)).toBe('ChampSelect');
      expect(await invokeRepeated('lcu_get', session)).toBe(firstSession);
    }
  });

  it('fails every call at once when the shell is absent', async () => {
    expect(isShellPresent()).toBe(false);
    await expect(invoke('read_meta')).rejects.toBe(shellAbsentText);
    await expect(callService('window', 'minimize')).rejects.toBe(shellAbsentText);
  });
});

describe('drag regions', () => {
  function setUp() {
    const events = new EventTarget();
    const calls: string[] = [];
    const window: AppWindow = {
      label: 'main',
      minimize: async () => undefined,
      close: async () => undefined,
      setAlwaysOnTop: async () => undefined,
      startDragging: () => {
        calls.push('drag');
        return Promise.reject('no pointer button is pressed on the window');
      },
      toggleMaximize: async () => {
        calls.push('maximize');
      },
    };
    const remove = installDragRegions(events, window);
    const press = (target: unknown, button: number, detail: number) => {
      const event = Object.assign(new Event('mousedown', { cancelable: true }), { button, detail });
      Object.defineProperty(event, 'target', { value: target });
      events.dispatchEvent(event);
      return event.defaultPrevented;
    };
    return { calls, press, remove };
  }
  const element = (marked: boolean) => ({ hasAttribute: (name: string) => marked && name === dragRegionAttribute });

  it.each([
    ['a single press on a marked element starts a move', element(true), 0, 1, ['drag'], true],
    ['a double press toggles maximise', element(true), 0, 2, ['maximize'], true],
    ['a press on an unmarked child does nothing', element(false), 0, 1, [], false],
    ['the secondary button does nothing', element(true), 2, 1, [], false],
    ['a target that is not an element does nothing', {}, 0, 1, [], false],
  ])('%s', (_, target, button, detail, expected, prevented) => {
    const { calls, press } = setUp();
    expect(press(target, button, detail)).toBe(prevented);
    expect(calls).toEqual(expected);
  });

  it('stops once removed', () => {
    const { calls, press, remove } = setUp();
    remove();
    press(element(true), 0, 1);
    expect(calls).toEqual([]);
  });
});

describe('update', () => {
  it('gives undefined when the host has no update', async () => {
    fakeShell(async () => 'null');
    await expect(check()).resolves.toBeUndefined();
  });

  it('passes the progress events of the offer\'s download to the callback, then stops listening', async () => {
    const events: DownloadEvent[] = [
      { event: 'Started', data: { contentLength: 100 } },
      { event: 'Progress', data: { chunkLength: 60 } },
      { event: 'Finished' },
    ];
    const shell = fakeShell(async (request) => {
      if (request.name === 'check') return JSON.stringify({ version: '0.4.0', currentVersion: '0.3.0' });
      const channel = request.args.channel as number;
      for (const event of events) shell.listeners.get(channel)?.(JSON.stringify(event));
      return 'null';
    });
    const update = await check();
    expect(update?.version).toBe('0.4.0');
    const received = vi.fn();
    await update?.downloadAndInstall(received);
    expect(received.mock.calls.map(([event]) => event)).toEqual(events);
    expect(shell.requests.at(-1)).toMatchObject({ scope: 'update', name: 'download_and_install', args: { version: '0.4.0' } });
    expect(shell.listeners.size).toBe(0);
  });
});

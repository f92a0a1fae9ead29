// A stand-in for the shell's bridge object, installed before the page's scripts. It records every
// call and answers commands from a scripted game that the test can change between polls. Service
// operations (window, update, process) answer from a table of their own; an operation scripted as
// held waits until the test settles it, and the test can send events on the page's channels.
import type { Page } from 'playwright-core';

/** A command's answer: its JSON value, or a failure text. */
export type Answer = { readonly value: unknown } | { readonly error: string };

/** Answers by call key: "read_meta", or a command and its path ("lcu_get /lol-gameflow/v1/gameflow-phase"). */
export type GameScript = Readonly<Record<string, Answer>>;

/** A service operation's answer; "held" keeps the call open until `settleHeld`. */
export type ServiceAnswer = Answer | 'held';

/** Answers by "scope.operation", e.g. "window.set_always_on_top" or "update.check". */
export type ServiceScript = Readonly<Record<string, ServiceAnswer>>;

export interface RecordedCall {
  readonly scope: string;
  readonly name: string;
  readonly args?: Record<string, unknown>;
}

export const keys = {
  meta: 'read_meta',
  live: 'live_get /liveclientdata/allgamedata',
  phase: 'lcu_get /lol-gameflow/v1/gameflow-phase',
  session: 'lcu_get /lol-champ-select/v1/session',
} as const;

/** The key of a recorded call, as scripts name it. */
export function callKey(call: RecordedCall): string {
  const path = call.args?.['path'];
  return typeof path === 'string' ? `${call.name} ${path}` : call.name;
}

interface HeldCall {
  readonly key: string;
  resolve(reply: string): void;
  reject(reason: string): void;
}

interface FakeShellWindow {
  __fakeShell: {
    calls: RecordedCall[];
    script: GameScript;
    services: ServiceScript;
    held: HeldCall[];
    listeners: Map<number, Set<(payload: string) => void>>;
  };
}

/** Installs the fake bridge on every document the page loads. */
export async function installFakeShell(page: Page, script: GameScript, services: ServiceScript = {}): Promise<void> {
  await page.addInitScript(
    ({ initial, initialServices }: { initial: GameScript; initialServices: ServiceScript }) => {
      const fake: FakeShellWindow['__fakeShell'] = {
        calls: [],
        script: initial,
        services: initialServices,
        held: [],
        listeners: new Map(),
      };
      (window as unknown as FakeShellWindow).__fakeShell = fake;
      const bridge = Object.freeze({
        call(request: string): Promise<string> {
          const call = JSON.parse(request) as RecordedCall;
          fake.calls.push(call);
          const path = call.args?.['path'];
          const key = call.scope === 'command' ? (typeof path === 'string' ? `${call.name} ${path}` : call.name) : `${call.scope}.${call.name}`;
          const table: Readonly<Record<string, ServiceAnswer>> = call.scope === 'command' ? fake.script : fake.services;
          const answer = Object.hasOwn(table, key) ? table[key] : undefined;
          if (answer === undefined) return Promise.reject(call.scope === 'command' ? `command ${call.name} not found` : `${key} not allowed`);
          if (answer === 'held') return new Promise((resolve, reject) => fake.held.push({ key, resolve, reject }));
          if ('error' in answer) return Promise.reject(answer.error);
          return Promise.resolve(JSON.stringify(answer.value));
        },
        listen(channel: number, listener: (payload: string) => void): () => void {
          const set = fake.listeners.get(channel) ?? new Set();
          fake.listeners.set(channel, set);
          set.add(listener);
          return () => set.delete(listener);
        },
      });
      Object.defineProperty(window, '__rarezaruBridge', { value: bridge, enumerable: false, writable: false, configurable: false });
    },
    { initial: script, initialServices: services },
  );
}

function recordedCalls(page: Page): Promise<RecordedCall[]> {
  return page.evaluate(() => (window as unknown as Partial<FakeShellWindow>).__fakeShell?.calls ?? []);
}

/** The service calls so far (window, update, process), in order. */
export async function recordedServiceCalls(page: Page): Promise<RecordedCall[]> {
  return (await recordedCalls(page)).filter((call) => call.scope !== 'command');
}

/** "scope.operation" of a recorded service call. */
export function serviceKey(call: RecordedCall): string {
  return `${call.scope}.${call.name}`;
}

/** How many held calls wait for an answer. */
export async function heldCount(page: Page): Promise<number> {
  return page.evaluate(() => (window as unknown as FakeShellWindow).__fakeShell.held.length);
}

/** Answers the oldest held call. */
export async function settleHeld(page: Page, answer: Answer): Promise<void> {
  await page.evaluate((reply) => {
    const held = (window as unknown as FakeShellWindow).__fakeShell.held.shift();
    if (!held) throw new Error('no call is held');
    if ('error' in reply) held.reject(reply.error);
    else held.resolve(JSON.stringify(reply.value));
  }, answer);
}

/** Sends `payload` as JSON text to the page's listeners on `channel`, as the host's events arrive. */
export async function emitEvent(page: Page, channel: number, payload: unknown): Promise<void> {
  await page.evaluate(
    ({ id, text }) => {
      for (const listener of (window as unknown as FakeShellWindow).__fakeShell.listeners.get(id) ?? []) listener(text);
    },
    { id: channel, text: JSON.stringify(payload) },
  );
}

/** Replaces the scripted game; the next call answers from the new script. */
export async function setScript(page: Page, script: GameScript): Promise<void> {
  await page.evaluate((next) => {
    (window as unknown as FakeShellWindow).__fakeShell.script = next;
  }, script);
}

/** Every command call so far, by key, in order (service calls are left out). */
export async function recordedKeys(page: Page): Promise<string[]> {
  return (await recordedCalls(page)).filter((call) => call.scope === 'command').map(callKey);
}

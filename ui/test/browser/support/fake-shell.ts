// A stand-in for the shell's bridge object, installed before the page's scripts. It records every
// call and answers commands from a scripted game that the test can change between polls.
import type { Page } from 'playwright-core';

/** A command's answer: its JSON value, or a failure text. */
export type Answer = { readonly value: unknown } | { readonly error: string };

/** Answers by call key: "read_meta", or a command and its path ("lcu_get /lol-gameflow/v1/gameflow-phase"). */
export type GameScript = Readonly<Record<string, Answer>>;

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

interface FakeShellWindow {
  __fakeShell: { calls: RecordedCall[]; script: GameScript };
}

/** Installs the fake bridge on every document the page loads. */
export async function installFakeShell(page: Page, script: GameScript): Promise<void> {
  await page.addInitScript((initial: GameScript) => {
    const fake = { calls: [] as RecordedCall[], script: initial };
    (window as unknown as FakeShellWindow).__fakeShell = fake;
    const bridge = Object.freeze({
      call(request: string): Promise<string> {
        const call = JSON.parse(request) as RecordedCall;
        fake.calls.push(call);
        const path = call.args?.['path'];
        const key = typeof path === 'string' ? `${call.name} ${path}` : call.name;
        const answer = call.scope === 'command' && Object.hasOwn(fake.script, key) ? fake.script[key] : undefined;
        if (answer === undefined) return Promise.reject(`command ${call.name} not found`);
        if ('error' in answer) return Promise.reject(answer.error);
        return Promise.resolve(JSON.stringify(answer.value));
      },
      listen(): () => void {
        return () => undefined;
      },
    });
    Object.defineProperty(window, '__rarezaruBridge', { value: bridge, enumerable: false, writable: false, configurable: false });
  }, script);
}

/** Replaces the scripted game; the next call answers from the new script. */
export async function setScript(page: Page, script: GameScript): Promise<void> {
  await page.evaluate((next) => {
    (window as unknown as FakeShellWindow).__fakeShell.script = next;
  }, script);
}

/** Every call so far, by key, in order. */
export async function recordedKeys(page: Page): Promise<string[]> {
  const calls = await page.evaluate(() => (window as unknown as Partial<FakeShellWindow>).__fakeShell?.calls ?? []);
  return calls.map(callKey);
}

import { describe, expect, test } from 'vitest';
import type { CommandResult } from '../../../src/app/loop/commands';
import {
  autoSendDue,
  autoSendKey,
  forgetSent,
  newItemSetSender,
  sendFailureLine,
  sendItemSet,
  setAutoSend,
  type SettingStorage,
} from '../../../src/app/loop/send-to-game';
import type { ItemSet } from '../../../src/engine/item-set';

function memoryStorage(initial: Record<string, string> = {}): SettingStorage & { values: Record<string, string> } {
  const values = { ...initial };
  return {
    values,
    getItem: (key) => values[key] ?? null,
    setItem: (key, value) => {
      values[key] = value;
    },
  };
}

const set = (title: string): ItemSet => ({ title, associatedChampions: [222], associatedMaps: [11], blocks: [{ type: 'Six-item plan', items: [{ id: '3031', count: 1 }] }] });

describe('the automatic setting', () => {
  test('is off unless local storage says "on", and is kept there when changed', () => {
    expect(newItemSetSender(null).auto).toBe(false);
    expect(newItemSetSender(memoryStorage()).auto).toBe(false);
    const storage = memoryStorage({ [autoSendKey]: 'on' });
    const sender = newItemSetSender(storage);
    expect(sender.auto).toBe(true);
    setAutoSend(sender, false);
    expect(storage.values[autoSendKey]).toBe('off');
    expect(newItemSetSender(storage).auto).toBe(false);
  });

  test('is due for a set not yet sent, not for the same set again, and again after leaving champion select', async () => {
    const sender = newItemSetSender(memoryStorage({ [autoSendKey]: 'on' }));
    expect(autoSendDue(sender, undefined)).toBe(false);
    expect(autoSendDue(sender, set('Rarezaru vs Zed'))).toBe(true);
    await sendItemSet(sender, set('Rarezaru vs Zed'), () => Promise.resolve({ ok: true, data: null }), () => undefined);
    expect(autoSendDue(sender, set('Rarezaru vs Zed'))).toBe(false);
    expect(autoSendDue(sender, set('Rarezaru vs Zed, Ahri'))).toBe(true);
    forgetSent(sender);
    expect(sender.status).toEqual({ kind: 'ready' });
    expect(autoSendDue(sender, set('Rarezaru vs Zed'))).toBe(true);
    setAutoSend(sender, false);
    expect(autoSendDue(sender, set('Rarezaru vs Ahri'))).toBe(false);
  });
});

describe('sendItemSet', () => {
  test('shows sending, then sent with the title, or the failure as a plain line; a refused set is not retried unasked', async () => {
    const sender = newItemSetSender(null);
    sender.auto = true;
    const seen: string[] = [];
    const changed = () => seen.push(sender.status.kind);
    await sendItemSet(sender, set('A'), () => Promise.resolve({ ok: true, data: null }), changed);
    expect(sender.status).toEqual({ kind: 'sent', title: 'A' });
    await sendItemSet(sender, set('B'), () => Promise.resolve({ ok: false, err: 'lcu 500 Internal Server Error' }), changed);
    expect(sender.status).toEqual({ kind: 'failed', line: 'The League client did not take the item set (error 500).' });
    expect(seen).toEqual(['sending', 'sent', 'sending', 'failed']);
    expect(autoSendDue(sender, set('B'))).toBe(false);
  });

  test('keeps the answer of the latest send when an earlier one answers after it', async () => {
    const sender = newItemSetSender(null);
    let answerFirst: (result: CommandResult) => void = () => undefined;
    const first = sendItemSet(sender, set('A'), () => new Promise((resolve) => (answerFirst = resolve)), () => undefined);
    await sendItemSet(sender, set('B'), () => Promise.resolve({ ok: true, data: null }), () => undefined);
    answerFirst({ ok: false, err: 'lcu 500 Internal Server Error' });
    await first;
    expect(sender.status).toEqual({ kind: 'sent', title: 'B' });
  });
});

test.each([
  ['lockfile-not-found', 'The League client is not running.'],
  ['the shell is not present', 'The League client is not running.'],
  ['bad-summoner', "The League client's answer was not understood."],
  ['bad-item-sets', "The League client's answer was not understood."],
  ['lcu 400 Bad Request', 'The League client did not take the item set (error 400).'],
  ['lcu 401 Unauthorized', 'The League client refused the connection (wrong password).'],
  ['item set refused: `blocks` is missing', 'This plan could not be made into an item set.'],
  ['error decoding response body: expected value at line 1', "The League client's answer was not understood."],
  ['Operation timed out after 2500 milliseconds', 'The League client did not answer in time.'],
  ['Failed to connect to 127.0.0.1 port 1: Connection refused', 'The League client could not be reached.'],
])('the failure "%s" reads "%s"', (text, line) => {
  expect(sendFailureLine(text)).toBe(line);
});

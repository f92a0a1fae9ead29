// "Send to game": writing the plan into the game client as Rarezaru's item set, by hand from the
// Build tab or, with the setting on, at lock-in and whenever the pregame plan changes. The page
// keeps one record of it (made by the entry file): the setting, kept in local storage, and how
// the last send went.
import { makeItemSet, type ItemSet } from '../../engine/item-set';
import { fixedFailureTexts, shellAbsentText } from '../../shell/core';
import { clientProblemLines } from '../views/idle-view';
import type { SendStatus, ViewState } from '../views/view-state';
import type { StaticData, StorageLike } from '../../data/catalogue';
import { clientProblemOf } from './client-failure';
import type { CommandResult } from './commands';

/** The local-storage key of the automatic setting: "on" or "off", off when absent. */
export const autoSendKey = 'rarezaru.sendToGame.auto';

/** The part of the page's storage the setting is kept in. */
export type SettingStorage = Pick<StorageLike, 'getItem' | 'setItem'>;

export interface ItemSetSender {
  /** Whether to send at lock-in and when the pregame plan changes. */
  auto: boolean;
  status: SendStatus;
  /** The JSON text of the last set sent or being sent, so the same set is not sent twice unasked. */
  lastSent: string | undefined;
  readonly storage: SettingStorage | null;
}

/** The sender as the page starts, the setting read from `storage` (off without one). */
export function newItemSetSender(storage: SettingStorage | null): ItemSetSender {
  let auto = false;
  try {
    auto = storage?.getItem(autoSendKey) === 'on';
  } catch {
    // Storage the page may not use: the setting stays off.
  }
  return { auto, status: { kind: 'ready' }, lastSent: undefined, storage };
}

/** Turns the automatic setting on or off and keeps it. */
export function setAutoSend(sender: ItemSetSender, on: boolean): void {
  sender.auto = on;
  try {
    sender.storage?.setItem(autoSendKey, on ? 'on' : 'off');
  } catch {
    // Not kept; it holds for this run.
  }
}

/** Outside champion select and games: the next lock-in starts afresh. */
export function forgetSent(sender: ItemSetSender): void {
  if (sender.status.kind === 'sending') return;
  sender.lastSent = undefined;
  sender.status = { kind: 'ready' };
}

/** The set of a pregame view whose champion is locked and whose plan is made; none otherwise. */
export function itemSetOf(catalogue: StaticData, view: ViewState | undefined): ItemSet | undefined {
  if (view?.phase !== 'pregame' || !view.me || !view.plan) return undefined;
  return makeItemSet({ catalogue, me: view.me, enemies: view.enemies.map((row) => row.champ), plan: view.plan, recs: view.recs });
}

/** Whether the setting asks for `set` to be sent now: it is on, and this set is not the one last sent. */
export function autoSendDue(sender: ItemSetSender, set: ItemSet | undefined): set is ItemSet {
  return sender.auto && set !== undefined && JSON.stringify(set) !== sender.lastSent && sender.status.kind !== 'sending';
}

/** The plain line for a failed send, from the host's failure text; never the text itself. */
export function sendFailureLine(failureText: string): string {
  if (failureText === fixedFailureTexts.lockfile_not_found || failureText === shellAbsentText) {
    return 'The League client is not running.';
  }
  if (failureText === fixedFailureTexts.bad_summoner || failureText === fixedFailureTexts.bad_item_sets) {
    return clientProblemLines['not-understood'];
  }
  const status = /^lcu (\d{3}) /.exec(failureText);
  if (status && status[1] !== '401' && status[1] !== '403') return `The League client did not take the item set (error ${status[1]}).`;
  if (failureText.startsWith('item set refused')) return 'This plan could not be made into an item set.';
  return clientProblemLines[clientProblemOf(failureText) ?? 'unreachable'];
}

/**
 * Sends `set` and notes how it went; `changed` runs when the status changes (to draw the button).
 * A send while one runs waits for nothing: the later one's answer is the one that stays.
 */
export async function sendItemSet(
  sender: ItemSetSender,
  set: ItemSet,
  call: (set: ItemSet) => Promise<CommandResult>,
  changed: () => void,
): Promise<void> {
  const text = JSON.stringify(set);
  sender.lastSent = text;
  sender.status = { kind: 'sending' };
  changed();
  const result = await call(set);
  if (sender.lastSent !== text) return;
  // A set the client did not take is not tried again by the setting until the plan changes.
  sender.status = result.ok ? { kind: 'sent', title: set.title } : { kind: 'failed', line: sendFailureLine(result.err) };
  changed();
}

// Command calls as results: a failure, or a missing shell, is data the poll falls through on.
import { invoke, isShellPresent, shellAbsentText } from '../shell/core';
import type { CommandResult } from './view-state';

/** Calls a host command; never fails. Without the shell the result is a failure at once. */
export async function callCommand(name: string, args: Record<string, unknown> = {}): Promise<CommandResult> {
  if (!isShellPresent()) return { ok: false, err: shellAbsentText };
  try {
    return { ok: true, data: await invoke<unknown>(name, args) };
  } catch (reason) {
    return { ok: false, err: reason instanceof Error ? reason.message : String(reason) };
  }
}

/** The command's value, or undefined when the call failed. */
export async function callCommandData(name: string, args: Record<string, unknown> = {}): Promise<unknown> {
  const result = await callCommand(name, args);
  return result.ok ? result.data : undefined;
}

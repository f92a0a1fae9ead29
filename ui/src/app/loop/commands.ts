// Command calls as results: a failure, or a missing shell, is data the poll falls through on.
import { invoke, invokeRepeated, isShellPresent, shellAbsentText } from '../../shell/core';
import type { ArgsParameter, CommandArgs, CommandName } from '../../shell/core';

/** The outcome of one command call: never a thrown failure. */
export type CommandResult =
  | { readonly ok: true; readonly data: unknown }
  | { readonly ok: false; readonly err: string };

/** Calls a host command; never fails. Without the shell the result is a failure at once. */
export function callCommand<Command extends CommandName>(
  name: Command,
  ...args: ArgsParameter<CommandArgs<Command>>
): Promise<CommandResult> {
  return resultOf(() => invoke<unknown, Command>(name, ...args));
}

/**
 * `callCommand` for the poll's calls, asked again every second or two: an answer the same as the
 * last one gives the same data, so a poll can tell by identity that the game did not change.
 */
export function callPollCommand<Command extends CommandName>(
  name: Command,
  ...args: ArgsParameter<CommandArgs<Command>>
): Promise<CommandResult> {
  return resultOf(() => invokeRepeated<unknown, Command>(name, ...args));
}

async function resultOf(call: () => Promise<unknown>): Promise<CommandResult> {
  if (!isShellPresent()) return { ok: false, err: shellAbsentText };
  try {
    return { ok: true, data: await call() };
  } catch (reason) {
    return { ok: false, err: reason instanceof Error ? reason.message : String(reason) };
  }
}

/** The command's value, or undefined when the call failed. */
export async function callCommandData<Command extends CommandName>(
  name: Command,
  ...args: ArgsParameter<CommandArgs<Command>>
): Promise<unknown> {
  const result = await callCommand(name, ...args);
  return result.ok ? result.data : undefined;
}

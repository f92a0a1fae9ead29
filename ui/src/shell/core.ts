// The page's end of the host bridge. Before any page script runs, the shell puts a small bridge
// object into the application's top document; every call to the host goes through it. Opened in
// an ordinary browser the object is missing, and every call fails at once. Every name a call
// carries comes from the bridge contract, so a name the host does not know fails the type check.
import { bridgeContract } from '../../../contract/generated/bridge';

/** The bridge contract: commands, service operations, failure kinds, event channels, bundle files. */
export { bridgeContract };

/** A JSON value exactly as the host sends it. */
export type JsonValue = null | boolean | number | string | JsonValue[] | { [key: string]: JsonValue };

/** The attribute that marks an element as a drag region of the window (see window.ts). */
export const dragRegionAttribute = 'data-rarezaru-drag-region';

/** The failure text of any call made while the shell is absent. */
export const shellAbsentText = 'the shell is not present';

/** The object the shell installs as `window.__rarezaruBridge`. */
export interface ShellBridge {
  /** Sends one call as JSON text; resolves with the reply as JSON text, rejects with a failure text. */
  call(request: string): Promise<string>;
  /** Passes every event the host sends on `channel` (its payload as JSON text) to `listener`, until the returned function runs. */
  listen(channel: number, listener: (payload: string) => void): () => void;
}

type Contract = typeof bridgeContract;
type ArgTypes = { string: string; boolean: boolean; exit_status: number; channel: number };
type ArgType<Spec> = Spec extends keyof ArgTypes ? ArgTypes[Spec] : Spec extends `${infer Type extends keyof ArgTypes}?` ? ArgTypes[Type] : never;
type RequiredKeys<Specs> = { [Key in keyof Specs]: Specs[Key] extends `${string}?` ? never : Key }[keyof Specs];
/** The argument object of an operation, from its contract entry ("channel?" is an optional number). */
export type ArgsOf<Specs> = { -readonly [Key in RequiredKeys<Specs>]: ArgType<Specs[Key]> } & {
  -readonly [Key in Exclude<keyof Specs, RequiredKeys<Specs>>]?: ArgType<Specs[Key]>;
};
/** The argument list of a call: optional when the operation takes no required argument. */
export type ArgsParameter<Args> = Record<string, never> extends Args ? [args?: Args] : [args: Args];

/** The host's commands. */
export type CommandName = keyof Contract['commands'];
export type CommandArgs<Command extends CommandName> = Command extends CommandName ? ArgsOf<Contract['commands'][Command]['args']> : never;
/** The shell services a page may call besides the commands. */
export type ServiceScope = keyof Contract['services'];
export type ServiceOperation<Scope extends ServiceScope> = Scope extends ServiceScope ? keyof Contract['services'][Scope] & string : never;
export type ServiceArgs<Scope extends ServiceScope, Operation extends string> = Scope extends ServiceScope
  ? Operation extends keyof Contract['services'][Scope]
    ? ArgsOf<Contract['services'][Scope][Operation]>
    : never
  : never;

/** Why a command failed, as the host names it. */
export type FailureKind = keyof Contract['failures'];
type FixedFailureKind = { [Kind in FailureKind]: Contract['failures'][Kind] extends string ? Kind : never }[FailureKind];
/** The failure texts that never vary ("lockfile-not-found", ...): the others tell their cause. */
export const fixedFailureTexts = Object.fromEntries(
  Object.entries(bridgeContract.failures).filter(([, text]) => typeof text === 'string'),
) as { readonly [Kind in FixedFailureKind]: Contract['failures'][Kind] };

type BridgeHolder = Partial<Record<Contract['names']['page_bridge'], ShellBridge>>;

function bridge(): ShellBridge | undefined {
  return (globalThis as BridgeHolder)[bridgeContract.names.page_bridge];
}

/** True when the page runs inside the app's window with the shell's bridge, false in a browser. */
export function isShellPresent(): boolean {
  return bridge() !== undefined;
}

function failureText(reason: unknown): string {
  if (typeof reason === 'string') return reason;
  if (reason instanceof Error) return reason.message;
  return String(reason);
}

/** A reply kept for the next call of the same request: its text and the value read from it. */
interface KeptReply {
  readonly text: string;
  readonly value: unknown;
}

/**
 * By request (command and arguments), the last reply of a repeated call. Keyed by the whole
 * request, the calls of one poll to one command with different paths each keep their own; the
 * repeated requests are the poll's few, so the map holds a handful.
 */
const keptReplies = new Map<string, KeptReply>();

async function send<T>(scope: 'command' | ServiceScope, name: string, args: object, keep = false): Promise<T> {
  const shell = bridge();
  if (!shell) return Promise.reject(shellAbsentText);
  const request = JSON.stringify({ scope, name, args });
  let reply: string;
  try {
    reply = await shell.call(request);
  } catch (reason) {
    return Promise.reject(failureText(reason));
  }
  if (!keep) return JSON.parse(reply) as T;
  const kept = keptReplies.get(request);
  if (kept?.text === reply) return kept.value as T;
  const value = JSON.parse(reply) as unknown;
  keptReplies.set(request, { text: reply, value });
  return value as T;
}

/**
 * Calls one of the host's commands. Resolves with the command's JSON value; rejects with the
 * failure text (a string), e.g. `await invoke('live_get', { path: '/liveclientdata/allgamedata' })`.
 * The name and the arguments are checked against the contract (with an explicit result type, the
 * arguments against those of every command).
 */
export function invoke<T = JsonValue, Command extends CommandName = CommandName>(
  command: Command,
  ...[args]: ArgsParameter<CommandArgs<Command>>
): Promise<T> {
  return send<T>('command', command, args ?? {});
}

/**
 * `invoke` for a call repeated on a schedule (the poll's): an answer whose text is the same as the
 * last answer to the same call resolves with the very value read then, without reading it again, so
 * the caller can tell by identity that nothing changed. The value is shared: treat it as read-only.
 */
export function invokeRepeated<T = JsonValue, Command extends CommandName = CommandName>(
  command: Command,
  ...[args]: ArgsParameter<CommandArgs<Command>>
): Promise<T> {
  return send<T>('command', command, args ?? {}, true);
}

/** Calls an operation of a shell service; used by the window, update and process modules. */
export function callService<T = JsonValue, Scope extends ServiceScope = ServiceScope, Operation extends ServiceOperation<Scope> = ServiceOperation<Scope>>(
  scope: Scope,
  operation: Operation,
  ...[args]: ArgsParameter<ServiceArgs<Scope, Operation>>
): Promise<T> {
  return send<T>(scope, operation, args ?? {});
}

/** A numbered stream of events from the host, e.g. the progress of a download. */
export interface Channel {
  readonly id: number;
  close(): void;
}

let nextChannelId = 1;

/** Opens a channel whose events (parsed JSON) go to `onMessage`; without the shell it stays silent. */
export function openChannel<T>(onMessage: (message: T) => void): Channel {
  const id = nextChannelId++;
  const stop = bridge()?.listen(id, (payload) => onMessage(JSON.parse(payload) as T));
  return { id, close: () => stop?.() };
}

// The page's end of the host bridge. Before any page script runs, the shell puts a small bridge
// object into the application's top document; every call to the host goes through it. Opened in
// an ordinary browser the object is missing, and every call fails at once.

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

/** The shell services a page may call besides the commands. */
export type ServiceScope = 'window' | 'update' | 'process';

type BridgeHolder = { __rarezaruBridge?: ShellBridge };

function bridge(): ShellBridge | undefined {
  return (globalThis as BridgeHolder).__rarezaruBridge;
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

async function send<T>(scope: 'command' | ServiceScope, name: string, args: Record<string, unknown>): Promise<T> {
  const shell = bridge();
  if (!shell) return Promise.reject(shellAbsentText);
  let reply: string;
  try {
    reply = await shell.call(JSON.stringify({ scope, name, args }));
  } catch (reason) {
    return Promise.reject(failureText(reason));
  }
  return JSON.parse(reply) as T;
}

/**
 * Calls one of the host's commands. Resolves with the command's JSON value; rejects with the
 * failure text (a string), e.g. `await invoke('live_get', { path: '/liveclientdata/allgamedata' })`.
 */
export function invoke<T = JsonValue>(command: string, args: Record<string, unknown> = {}): Promise<T> {
  return send<T>('command', command, args);
}

/** Calls an operation of a shell service; used by the window, update and process modules. */
export function callService<T = JsonValue>(scope: ServiceScope, operation: string, args: Record<string, unknown> = {}): Promise<T> {
  return send<T>(scope, operation, args);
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

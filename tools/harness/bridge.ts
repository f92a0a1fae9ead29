// Bridge calls made from inside the page, through the shell's own script modules, exactly as the
// interface makes them. Outcomes come back as data: a rejected call is a result to check, not a
// WebDriver script error.
// Every name comes from the bridge contract, as the host's and the page's do.
import { bridgeContract } from '../../contract/generated/bridge';
import type { Session } from './webdriver';

export { bridgeContract };

/** The host's commands, as the contract names them. */
export type CommandName = keyof typeof bridgeContract.commands;

export interface Call {
  /** A command or operation name; any text, so that tests can send names the host does not know. */
  name: string;
  /** Omitted: the request carries no "args" member at all (sent past the module, which always adds one). */
  args?: unknown;
  /** The service the call goes to; commands by default. */
  scope?: (typeof bridgeContract.scopes)[number];
}

/** The failure texts of the host's own that never vary: any other failure text tells its cause. */
export const fixedFailureTexts: readonly string[] = Object.values(bridgeContract.failures).filter(
  (text): text is NonNullable<typeof text> => typeof text === 'string',
);

export type Outcome = { resolved: unknown } | { rejected: string; reasonType: string };

/** The address, under the app origin, of a file that the bundle lists. */
export function bundlePath(path: (typeof bridgeContract.bundle)[number]): string {
  return `/${path}`;
}

/** Where the page loads the shell's script modules from. */
export const shellModules = {
  core: bundlePath('shell/core.js'),
  window: bundlePath('shell/window.js'),
} as const;

/** Starts all `calls` together and waits until every one has settled. */
export function invokeAll(session: Session, calls: readonly Call[]): Promise<Outcome[]> {
  return session.execute<Outcome[]>(
    `const [calls, coreModule, pageBridge] = arguments;
     return import(coreModule).then(({ invoke, callService }) => Promise.all(calls.map((call) => {
       const scope = call.scope || 'command';
       const pending = !('args' in call)
         ? window[pageBridge].call(JSON.stringify({ scope, name: call.name }))
             .then((reply) => JSON.parse(reply))
         : scope === 'command' ? invoke(call.name, call.args) : callService(scope, call.name, call.args);
       return pending.then(
         (value) => ({ resolved: value === undefined ? '<undefined>' : value }),
         (reason) => ({
           rejected: typeof reason === 'string' ? reason : String(reason && reason.message),
           reasonType: typeof reason,
         }));
     })));`,
    calls,
    shellModules.core,
    bridgeContract.names.page_bridge,
  );
}

export async function invoke(session: Session, call: Call): Promise<Outcome> {
  const [outcome] = await invokeAll(session, [call]);
  if (!outcome) throw new Error('no outcome');
  return outcome;
}

/** Runs one operation of the shell's window module on the current window. */
export function windowOperation(session: Session, operation: 'minimize' | 'toggleMaximize' | 'setAlwaysOnTop' | 'startDragging' | 'close', ...args: unknown[]): Promise<Outcome> {
  return session.execute<Outcome>(
    `const [windowModule, operation, args] = arguments;
     return import(windowModule).then(({ getCurrentWindow }) => getCurrentWindow()[operation](...args)).then(
       (value) => ({ resolved: value === undefined ? null : value }),
       (reason) => ({ rejected: String(reason), reasonType: typeof reason }));`,
    shellModules.window,
    operation,
    args,
  );
}

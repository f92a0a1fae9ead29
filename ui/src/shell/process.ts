// The process service: end the program, or start it again (after an update was installed).
import { callService } from './core';

/** Ends the program with `code`; the promise settles only if the host refuses. */
export function exit(code = 0): Promise<void> {
  return callService<null>('process', 'exit', { code }).then(() => undefined);
}

/** Ends the program and starts it again, running the installed version. */
export function relaunch(): Promise<void> {
  return callService<null>('process', 'restart').then(() => undefined);
}

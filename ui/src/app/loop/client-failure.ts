// What a failed call to the game client says about the client, read from the host's failure text.
// The host writes the status line ("lcu 401 Unauthorized"), the "error decoding response body"
// prefix of an answer it could not use, and the fixed "lockfile-not-found"; a failure of the
// connection itself carries the HTTP client's own description. Only a kind leaves here, never the
// text, so nothing the host wrote (and no credential) reaches the page.
import { fixedFailureTexts, shellAbsentText } from '../../shell/core';
import type { ClientProblem } from '../views/view-state';

/** The kind of a failed call's text; undefined when no client is there to blame (no lockfile, no shell). */
export function clientProblemOf(failureText: string): ClientProblem | undefined {
  if (failureText === fixedFailureTexts.lockfile_not_found || failureText === shellAbsentText) return undefined;
  const status = /^lcu (\d{3}) /.exec(failureText);
  if (status) return status[1] === '401' || status[1] === '403' ? 'refused' : 'error-status';
  if (failureText.startsWith('error decoding response body')) return 'not-understood';
  if (/certificate|SSL|TLS/i.test(failureText)) return 'certificate';
  if (/timed? ?out/i.test(failureText)) return 'no-answer';
  return 'unreachable';
}

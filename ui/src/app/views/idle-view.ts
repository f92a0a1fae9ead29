// The idle page: the logo, one line on what the game client is doing and, while a running client
// cannot be used or the game's data cannot be loaded, one line on why.
import { logoUrl, makeElement, makeImage } from '../dom/widgets';
import type { ClientProblem } from './view-state';

const idleTexts: Readonly<Record<string, string>> = {
  Matchmaking: 'Matchmaking',
  ReadyCheck: 'Match found',
  GameStart: 'Game starting',
  InProgress: 'Game starting',
};

/** The line under the heading for each reason the client could not be used. */
export const clientProblemLines: Readonly<Record<ClientProblem, string>> = {
  refused: 'The League client refused the connection (wrong password).',
  certificate: "The League client's certificate is not the game's.",
  'not-understood': "The League client's answer was not understood.",
  'error-status': 'The League client answered with an error.',
  'no-answer': 'The League client did not answer in time.',
  unreachable: 'The League client could not be reached.',
};

/** The line under the heading while no catalogue could be loaded and none was kept ("Offline"). */
export const offlineLine = "The game's data could not be downloaded; trying again.";

/** Appends the idle page for the game-flow phase (empty, "Offline" or any other) to `container`. */
export function renderIdleView(idlePhase: string, container: HTMLElement, clientProblem?: ClientProblem): void {
  const box = makeElement('div', 'idle-box');
  const text = Object.hasOwn(idleTexts, idlePhase) ? idleTexts[idlePhase] : undefined;
  box.append(makeImage(logoUrl, 'idle-logo'), makeElement('h2', undefined, text ?? 'Waiting for League'));
  const problem = clientProblem !== undefined ? clientProblemLines[clientProblem] : idlePhase === 'Offline' ? offlineLine : undefined;
  if (problem !== undefined) box.append(makeElement('p', 'idle-problem', problem));
  container.append(box);
}

// The idle page: the logo and one line on what the game client is doing.
import { logoUrl, makeElement, makeImage } from '../dom/widgets';

const idleTexts: Readonly<Record<string, string>> = {
  Matchmaking: 'Matchmaking',
  ReadyCheck: 'Match found',
  GameStart: 'Game starting',
  InProgress: 'Game starting',
};

/** Appends the idle page for the game-flow phase (empty, "Offline" or any other) to `container`. */
export function renderIdleView(idlePhase: string, container: HTMLElement): void {
  const box = makeElement('div', 'idle-box');
  const text = Object.hasOwn(idleTexts, idlePhase) ? idleTexts[idlePhase] : undefined;
  box.append(makeImage(logoUrl, 'idle-logo'), makeElement('h2', undefined, text ?? 'Waiting for League'));
  container.append(box);
}

// The Build tab's "Send to game" panel: the button that writes the plan into the game client as an
// item set, how the last send went, and the setting that sends on its own. Its buttons carry a
// `send-to-game` data attribute that one listener on the view container reads, so a patched
// button always acts for the latest view drawn.
import { makeElement, makePanel } from '../dom/widgets';
import type { SendStatus, SendToGame } from './view-state';

/** What the panel draws: plain values, so an unchanged panel is not built again. */
export interface SendToGameInputs {
  readonly status: SendStatus;
  readonly auto: boolean;
}

/** The line under the button for each status. */
export function sendStatusLine(status: SendStatus): string {
  switch (status.kind) {
    case 'ready':
      return 'Writes this plan into the League client as an item set for this champion.';
    case 'sending':
      return 'Sending...';
    case 'sent':
      return `Sent. In the game, open the shop: "${status.title}" is under Item Sets.`;
    case 'failed':
      return status.line;
  }
}

export function renderSendToGamePanel(inputs: SendToGameInputs): HTMLDivElement {
  const panel = makePanel('Send to game', 'item set');
  const row = makeElement('div', 'send-row');
  const send = makeElement('button', 'send-btn', inputs.status.kind === 'sending' ? 'Sending...' : 'Send to game');
  send.type = 'button';
  send.dataset['sendToGame'] = 'send';
  send.disabled = inputs.status.kind === 'sending';
  const auto = makeElement('button', inputs.auto ? 'send-auto on' : 'send-auto', `Send at lock-in: ${inputs.auto ? 'on' : 'off'}`);
  auto.type = 'button';
  auto.dataset['sendToGame'] = 'auto';
  auto.setAttribute('aria-pressed', String(inputs.auto));
  auto.title = 'Send on its own at lock-in and whenever the plan changes in champion select';
  row.append(send, auto);
  panel.append(row, makeElement('div', `send-line ${inputs.status.kind}`, sendStatusLine(inputs.status)));
  return panel;
}

/** Where each view container's send clicks go: the latest view's sender. */
const sendTargets = new WeakMap<HTMLElement, SendToGame | undefined>();

/** Listens once per container; later draws only point the listener at their own sender. */
export function routeSendToGame(container: HTMLElement, target: SendToGame | undefined): void {
  if (!sendTargets.has(container)) {
    container.addEventListener('click', (event) => {
      const button = event.target instanceof Element ? event.target.closest<HTMLElement>('[data-send-to-game]') : null;
      const action = button && container.contains(button) ? button.dataset['sendToGame'] : undefined;
      const sender = sendTargets.get(container);
      if (action === 'send') sender?.send();
      else if (action === 'auto') sender?.setAuto(!sender.auto);
    });
  }
  sendTargets.set(container, target);
}

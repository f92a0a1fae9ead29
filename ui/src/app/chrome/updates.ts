// The self-update flow in the title bar: a check soon after start and then every six hours, an
// offer shown in the update button, and a click that downloads, installs and relaunches with the
// progress in the button's text.
import { relaunch } from '../../shell/process';
import { check, type DownloadEvent, type Update } from '../../shell/update';

/** The first check comes this long after set-up, once the window has settled. */
export const firstCheckDelayMs = 4000;
/** Later checks, counted from set-up. */
export const checkIntervalMs = 6 * 60 * 60 * 1000;

export const updateTexts = {
  downloading: 'Downloading...',
  installing: 'Installing...',
  failed: 'Update failed - try again',
} as const;

export function offerText(version: string): string {
  return `Update to v${version}`;
}

/** "Downloading {n}%" once the total is known (n rounded, halves upward), else "Downloading...". */
export function downloadText(received: number, total: number): string {
  return total === 0 ? updateTexts.downloading : `Downloading ${Math.round((received / total) * 100)}%`;
}

/** Holds the offer the first successful check found; it stays until the program restarts. */
export interface UpdateOffer {
  pendingUpdate: Update | undefined;
}

export function newUpdateOffer(): UpdateOffer {
  return { pendingUpdate: undefined };
}

/** One check; does nothing once an offer is held. A failed or empty check shows nothing. */
export async function checkForUpdate(held: UpdateOffer, button: HTMLButtonElement): Promise<void> {
  if (held.pendingUpdate) return;
  let offer: Update | undefined;
  try {
    offer = await check();
  } catch {
    return;
  }
  if (!offer || held.pendingUpdate) return;
  held.pendingUpdate = offer;
  button.textContent = offerText(offer.version);
  button.hidden = false;
}

async function downloadInstallRelaunch(button: HTMLButtonElement, update: Update): Promise<void> {
  let total = 0;
  let received = 0;
  const onEvent = (event: DownloadEvent): void => {
    if (event.event === 'Started') {
      total = event.data.contentLength ?? 0;
    } else if (event.event === 'Progress') {
      received += event.data.chunkLength;
      if (total !== 0) button.textContent = downloadText(received, total);
    } else {
      button.textContent = updateTexts.installing;
    }
  };
  await update.downloadAndInstall(onEvent);
  await relaunch();
}

async function startUpdate(held: UpdateOffer, button: HTMLButtonElement): Promise<void> {
  const update = held.pendingUpdate;
  // The button stays disabled from the first click to the end, so a second click starts nothing.
  if (!update || button.disabled) return;
  button.disabled = true;
  button.textContent = updateTexts.downloading;
  try {
    await downloadInstallRelaunch(button, update);
  } catch (failure) {
    console.warn('update failed', failure);
    button.textContent = updateTexts.failed;
    button.disabled = false;
  }
}

/**
 * Wires the update button and arms the two check timers. Without the shell, or without the
 * button, there is nothing to check with, and the button stays hidden for good.
 */
export function setupUpdates(shellPresent: boolean, held: UpdateOffer): void {
  const button = document.querySelector<HTMLButtonElement>('#tb-upd');
  if (!shellPresent || !button) return;
  held.pendingUpdate = undefined;
  button.addEventListener('click', () => void startUpdate(held, button));
  setTimeout(() => void checkForUpdate(held, button), firstCheckDelayMs);
  setInterval(() => void checkForUpdate(held, button), checkIntervalMs);
}

// The self-update service: one check against the update manifest, then download and install with
// progress events.
import { callService, openChannel } from './core';

/** Progress of a download, in the order the host sends them. */
export type DownloadEvent =
  | { event: 'Started'; data: { contentLength?: number } }
  | { event: 'Progress'; data: { chunkLength: number } }
  | { event: 'Finished' };

/** What the host answers to a check that found a newer version. */
export interface UpdateOffer {
  readonly version: string;
  readonly currentVersion: string;
  readonly notes?: string;
  readonly date?: string;
}

/** An offered update and the operations that fetch and apply it. */
export interface Update extends UpdateOffer {
  download(onEvent?: (event: DownloadEvent) => void): Promise<void>;
  install(): Promise<void>;
  downloadAndInstall(onEvent?: (event: DownloadEvent) => void): Promise<void>;
}

function withProgress(operation: 'download' | 'download_and_install', version: string, onEvent?: (event: DownloadEvent) => void): Promise<void> {
  const channel = openChannel<DownloadEvent>((event) => onEvent?.(event));
  return callService<null>('update', operation, { version, channel: channel.id })
    .then(() => undefined)
    .finally(() => channel.close());
}

function toUpdate(offer: UpdateOffer): Update {
  return {
    ...offer,
    download: (onEvent) => withProgress('download', offer.version, onEvent),
    install: () => callService<null>('update', 'install', { version: offer.version }).then(() => undefined),
    downloadAndInstall: (onEvent) => withProgress('download_and_install', offer.version, onEvent),
  };
}

/** Asks the host for a newer version: the offer, or undefined when there is none. */
export async function check(): Promise<Update | undefined> {
  const offer = await callService<UpdateOffer | null>('update', 'check');
  return offer ? toUpdate(offer) : undefined;
}

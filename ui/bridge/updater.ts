// The update flow of the desktop: ask the shell's updater for a newer version, download it with
// progress, stop the local engine, install and restart. The web mirror never asks.
import { EventChannel, ResourceHandle, invokeCommand, isDesktop } from './runtime';

export const CHECK_TIMEOUT_MS = 30000;

/** Progress events of a download, in the order the shell sent them. */
export type DownloadEvent =
  | { event: 'Started'; data: { contentLength?: number } }
  | { event: 'Progress'; data: { chunkLength: number } }
  | { event: 'Finished' };

/** What the shell answers to a check that found a newer version. */
export interface UpdateOfferFields {
  rid: number;
  available: boolean;
  currentVersion: string;
  version: string;
  date?: string;
  body?: string;
  rawJson: Record<string, unknown>;
}

/** A newer version found by the shell; `rid` is the shell's handle of it. */
export class UpdateOffer extends ResourceHandle {
  readonly available: boolean;
  readonly currentVersion: string;
  readonly version: string;
  readonly date?: string;
  readonly body?: string;
  readonly rawJson: Record<string, unknown>;
  private downloaded: ResourceHandle | null = null;

  constructor(fields: UpdateOfferFields) {
    super(fields.rid);
    this.available = fields.available;
    this.currentVersion = fields.currentVersion;
    this.version = fields.version;
    this.date = fields.date;
    this.body = fields.body;
    this.rawJson = fields.rawJson;
  }

  /** Downloads the package; an earlier download's handle is then released. */
  async download(onEvent?: (event: DownloadEvent) => void): Promise<void> {
    const channel = new EventChannel<DownloadEvent>(onEvent);
    const rid = await invokeCommand<number>('plugin:updater|download', { onEvent: channel, rid: this.rid });
    this.downloaded?.close().catch(() => {});
    this.downloaded = new ResourceHandle(rid);
  }

  /** Installs the downloaded package (the shell checks its signature first). */
  async install(): Promise<void> {
    if (!this.downloaded) throw new Error('Update.install called before Update.download');
    await invokeCommand('plugin:updater|install', { updateRid: this.rid, bytesRid: this.downloaded.rid });
    this.downloaded = null;
  }
}

/** The newer version the feed offers, or null (none, web mirror, or any failure). Never fails. */
export async function checkForUpdate(): Promise<UpdateOffer | null> {
  if (!isDesktop) return null;
  try {
    const answer = await invokeCommand<UpdateOfferFields | null>('plugin:updater|check', { timeout: CHECK_TIMEOUT_MS });
    return answer == null ? null : new UpdateOffer(answer);
  } catch (error) {
    console.error('Vérification des mises à jour impossible', error);
    return null;
  }
}

/**
 * Downloads, stops the local engine, installs and restarts; reports the download's percentage
 * (null while the total is unknown). Fails with the first failing step's error.
 */
export async function installUpdate(offer: UpdateOffer, onPercent: (percent: number | null) => void): Promise<void> {
  let total = 0;
  let received = 0;
  await offer.download((event) => {
    if (event.event === 'Started') total = event.data.contentLength ?? 0;
    else if (event.event === 'Progress') received += event.data.chunkLength;
    onPercent(total !== 0 ? Math.min(100, Math.round((received / total) * 100)) : null);
  });
  await invokeCommand('engine_stop');
  await offer.install();
  await invokeCommand('plugin:process|restart');
}

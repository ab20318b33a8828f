// Runtime detection, server addresses and the native command wrappers. Every other part of the
// page reads `isDesktop` from here instead of testing the marker object again.

/** The object the desktop shell injects into every page it hosts. */
export interface ShellMarker {
  invoke(command: string, args?: Record<string, unknown>, options?: unknown): Promise<unknown>;
  /** The running build's version (after an update it may be newer than the page's). */
  version?: string;
}

declare global {
  interface Window {
    __PAWNFORGE__?: ShellMarker;
  }
}

function shellMarker(): ShellMarker | undefined {
  return typeof window === 'undefined' ? undefined : window.__PAWNFORGE__;
}

/** The desktop build's own version, when the page runs in the shell. */
export function shellVersion(): string | null {
  const version = shellMarker()?.version;
  return typeof version === 'string' && version !== '' ? version : null;
}

/** True inside the desktop shell's web view, false in the web mirror; fixed for the run. */
export const isDesktop: boolean = shellMarker() != null;

/** The host name under which the desktop shell serves its own pages (pawnforge://localhost/). */
export const SHELL_PAGE_HOST = 'localhost';
export const SERVER_PORT = 4100;
/** The desktop's default server: a build setting (the public server in a release build). */
export const DESKTOP_SERVER_URL: string = __PAWNFORGE_SERVER_URL__;
const WEB_MIRROR_LOCAL_SERVER = `http://127.0.0.1:${SERVER_PORT}`;

/** The marker a Pawnforge server puts into the page it serves: its API is at the page's origin. */
export const SERVED_BY_SERVER_META = 'meta[name="pawnforge-server"][content="same-origin"]';

/**
 * The default server for a page loaded from `href` in the given runtime. A web mirror served by a
 * Pawnforge server talks to that server, on whatever port or behind whatever proxy it was reached.
 */
export function defaultServerUrlFor(href: string, desktop: boolean, servedByServer = false): string {
  let url: URL | null = null;
  try {
    url = new URL(href);
  } catch {
    url = null;
  }
  if (servedByServer && !desktop && url && /^https?:$/.test(url.protocol)) return url.origin;
  const host = url?.hostname ?? '';
  if (host !== '' && host !== 'localhost' && host !== '127.0.0.1' && host !== SHELL_PAGE_HOST) {
    const scheme = url?.protocol === 'https:' ? 'https:' : 'http:';
    // An IPv6 host name keeps its brackets in `host` but not in `hostname`.
    const hostText = url?.host.startsWith('[') ? url.host.slice(0, url.host.indexOf(']') + 1) : host;
    return `${scheme}//${hostText}:${SERVER_PORT}`;
  }
  return desktop ? DESKTOP_SERVER_URL : WEB_MIRROR_LOCAL_SERVER;
}

/** Whether this page carries the mark of a Pawnforge server that served it. */
function servedByPawnforgeServer(): boolean {
  return typeof document !== 'undefined' && document.querySelector(SERVED_BY_SERVER_META) !== null;
}

/** The default Pawnforge server address, from the current page address. */
export function defaultServerUrl(): string {
  return defaultServerUrlFor(globalThis.location?.href ?? '', isDesktop, servedByPawnforgeServer());
}

/** The WebSocket address of the room service of a server address. */
export function roomSocketUrl(serverUrl: string): string {
  const base = serverUrl.endsWith('/') ? serverUrl.slice(0, -1) : serverUrl;
  const scheme = /^(https?):\/\//i.exec(base);
  if (!scheme) return `${base}/ws`;
  const socketScheme = scheme[1].toLowerCase() === 'https' ? 'wss://' : 'ws://';
  return `${socketScheme}${base.slice(scheme[0].length)}/ws`;
}

/** Joins an endpoint path to a server address (one trailing "/" removed). */
export function endpoint(serverUrl: string, path: string): string {
  return (serverUrl.endsWith('/') ? serverUrl.slice(0, -1) : serverUrl) + path;
}

/**
 * Invokes a native command. Resolves with its JSON result, rejects with its error text (an
 * Error whose message is exactly that text). Outside the desktop it fails at once.
 */
export function invokeCommand<T = unknown>(command: string, args: Record<string, unknown> = {}, options?: unknown): Promise<T> {
  const marker = shellMarker();
  if (!marker || typeof marker.invoke !== 'function') {
    return Promise.reject(new Error(`Commande native indisponible : ${command}`));
  }
  return marker.invoke(command, args, options) as Promise<T>;
}

export function nativeStoreRead(key: string): Promise<string | null> {
  return invokeCommand<string | null>('store_read', { key });
}

export function nativeStoreWrite(key: string, contents: string): Promise<null> {
  return invokeCommand<null>('store_write', { key, contents });
}

export function nativeExportBackup(contents: string): Promise<string> {
  return invokeCommand<string>('export_backup', { contents });
}

/** Frames the shell sends down a channel: numbered messages, then one end-of-stream notice. */
export type ChannelFrame<T> = { index: number; message: T } | { index: number; end: true };

let nextChannelId = 1;
const openChannels = new Map<number, EventChannel<unknown>>();

/**
 * A stream of messages from the shell (download progress). The callback receives them in the
 * order the shell sent them, each once, however they arrive; the channel closes after the
 * end-of-stream notice once every earlier message was delivered.
 */
export class EventChannel<T> {
  readonly id = nextChannelId++;
  onmessage: (message: T) => void = () => {};
  private expected = 0;
  private readonly early = new Map<number, ChannelFrame<T>>();
  private closed = false;

  constructor(onmessage?: (message: T) => void) {
    if (onmessage) this.onmessage = onmessage;
    openChannels.set(this.id, this as EventChannel<unknown>);
  }

  get isClosed(): boolean {
    return this.closed;
  }

  /** Accepts one frame; frames that arrive early wait for the ones before them. */
  receive(frame: ChannelFrame<T>): void {
    if (this.closed || !Number.isInteger(frame.index) || frame.index < this.expected) return;
    if (this.early.has(frame.index)) return;
    this.early.set(frame.index, frame);
    for (let next = this.early.get(this.expected); next; next = this.early.get(this.expected)) {
      this.early.delete(this.expected);
      this.expected += 1;
      if ('end' in next) {
        this.close();
        return;
      }
      try {
        this.onmessage(next.message);
      } catch (error) {
        console.error(error);
      }
    }
  }

  close(): void {
    this.closed = true;
    this.early.clear();
    openChannels.delete(this.id);
  }

  /** The form in which a channel travels as a command argument. */
  toJSON(): string {
    return `__CHANNEL__:${this.id}`;
  }
}

/** Entry point for the shell: hands a frame to the channel with that id. */
export function deliverChannelFrame(id: number, frame: ChannelFrame<unknown>): void {
  openChannels.get(id)?.receive(frame);
}

if (isDesktop) {
  (window as unknown as { __PAWNFORGE_CHANNELS__: unknown }).__PAWNFORGE_CHANNELS__ = { deliver: deliverChannelFrame };
}

/** An object the shell keeps for the page (an update found, downloaded bytes). */
export class ResourceHandle {
  constructor(readonly rid: number) {}

  /** Lets the shell free the object. */
  close(): Promise<unknown> {
    return invokeCommand('plugin:resources|close', { rid: this.rid });
  }
}

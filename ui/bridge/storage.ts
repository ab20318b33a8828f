// Persistent storage: one synchronous read and write of a JSON value per key. On the desktop the
// values live in the native store behind a cache filled before the first drawing and written back
// through an ordered queue; the web mirror uses the browser's local storage.
import { signal } from '@preact/signals';
import { isDesktop, nativeStoreRead, nativeStoreWrite } from './runtime';

export const STORAGE_KEYS = [
  'pawnforge_saved_games_v1',
  'pawnforge_settings_v1',
  'pawnforge_last_scan_v1',
  'pawnforge_client_v1',
] as const;

export const SESSION_ID_KEY = 'pawnforge_session_id';
export const LIBRARY_LIMIT = isDesktop ? 20000 : 500;

/** Shown once when saved data could not be read: it is kept untouched for this run. */
export const UNREADABLE_DATA_NOTICE =
  'Certaines de tes données enregistrées n’ont pas pu être lues. Pour ne pas les écraser, tes changements ne seront pas sauvegardés pendant cette session.';

/** The user-facing notice about unreadable data, or null. */
export const storageNotice = signal<string | null>(null);

// A value may be kept as the function that writes its text: a large list saved at every move is
// then serialised once per native write, when that write starts, not at every save.
const cache = new Map<string, string | (() => string)>();

function cachedText(key: string): string | undefined {
  const value = cache.get(key);
  if (typeof value !== 'function') return value;
  const text = value();
  cache.set(key, text);
  return text;
}
const unreadable = new Set<string>();
// The queue holds keys: a write sends the key's current cached text when it starts, so rapid
// saves of a large value never stack stale copies.
const waiting: string[] = [];
const dirty = new Set<string>();
let draining: Promise<void> | null = null;

/** Fills the desktop cache from the native store; never fails. */
export async function preloadStore(): Promise<void> {
  if (!isDesktop) return;
  // All four at once: each read is a round trip to a worker thread of the shell.
  await Promise.all(STORAGE_KEYS.map(async (key) => {
    try {
      const text = await nativeStoreRead(key);
      if (typeof text === 'string' && text !== '') cache.set(key, text);
    } catch (error) {
      unreadable.add(key);
      console.error(`Lecture impossible : ${key}`, error);
    }
  }));
  if (unreadable.size > 0) storageNotice.value = UNREADABLE_DATA_NOTICE;
}

/** The parsed JSON value under a key, or null (absent, empty, not JSON). */
export function readStored<T = unknown>(key: string): T | null {
  try {
    const text = isDesktop ? cachedText(key) : globalThis.localStorage?.getItem(key);
    if (text == null || text === '') return null;
    return JSON.parse(text) as T;
  } catch {
    return null;
  }
}

/** Stores a JSON value; false when it could not be serialised or stored (storage quota). */
export function writeStored(key: string, value: unknown): boolean {
  let text: string | undefined;
  try {
    text = JSON.stringify(value);
  } catch {
    return false;
  }
  return typeof text === 'string' && writeStoredText(key, text);
}

/**
 * Stores a value already serialised as JSON text, or the function that writes that text (a large
 * list kept serialised entry by entry: on the desktop it runs when the native write starts, so
 * saves made meanwhile cost nothing more); false when storage refused it.
 */
export function writeStoredText(key: string, text: string | (() => string)): boolean {
  if (!isDesktop) {
    try {
      globalThis.localStorage.setItem(key, typeof text === 'function' ? text() : text);
      return true;
    } catch {
      return false;
    }
  }
  cache.set(key, text);
  // A key that failed to load keeps its file untouched: its value lives in the cache only.
  if (!unreadable.has(key)) queueWrite(key);
  return true;
}

function queueWrite(key: string): void {
  if (!waiting.includes(key)) waiting.push(key);
  // Keys whose last write failed are retried on any later queue activity.
  for (const failed of dirty) if (!waiting.includes(failed)) waiting.push(failed);
  dirty.clear();
  draining ??= drain();
}

async function drain(): Promise<void> {
  try {
    for (let key = waiting.shift(); key !== undefined; key = waiting.shift()) {
      const text = cachedText(key);
      if (text === undefined) continue;
      try {
        await nativeStoreWrite(key, text);
      } catch (error) {
        dirty.add(key);
        console.error(`Écriture impossible : ${key}`, error);
      }
    }
  } finally {
    draining = null;
  }
}

/** Resolves once every queued native write has finished (successfully or not). */
export async function storeWritesSettled(): Promise<void> {
  while (draining) await draining;
}

let fallbackSessionId: string | null = null;

/** The per-window session identifier, created on first use. */
export function getSessionId(): string {
  const storage = sessionStorageOrNull();
  const existing = storage?.getItem(SESSION_ID_KEY) ?? fallbackSessionId;
  if (existing) return existing;
  const id = `sess_${Math.random().toString(36).slice(2, 10)}_${Date.now().toString(36)}`;
  try {
    if (!storage) throw new Error('no session storage');
    storage.setItem(SESSION_ID_KEY, id);
  } catch {
    // Without session storage the identifier lasts as long as this page.
    fallbackSessionId = id;
  }
  return id;
}

function sessionStorageOrNull(): Storage | null {
  try {
    return globalThis.sessionStorage ?? null;
  } catch {
    return null;
  }
}

// @vitest-environment jsdom
// The storage layer in both runtimes: desktop (native store behind a cache and a write queue)
// and web mirror (local storage), plus the session identifier.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { FakeShell, installShell, removeShell } from './support/fake_shell';

type Storage = typeof import('../bridge/storage');

async function freshStorage(): Promise<Storage> {
  vi.resetModules();
  return import('../bridge/storage');
}

afterEach(() => {
  removeShell();
  localStorage.clear();
  sessionStorage.clear();
  vi.restoreAllMocks();
});

describe('desktop runtime', () => {
  let shell: FakeShell;
  beforeEach(() => {
    shell = new FakeShell();
    installShell(shell);
    vi.spyOn(console, 'error').mockImplementation(() => {});
  });

  it('first run: every key reads null and the first write creates the file', async () => {
    const storage = await freshStorage();
    await storage.preloadStore();
    expect(shell.calls.map((c) => c.args.key)).toEqual([...storage.STORAGE_KEYS]);
    for (const key of storage.STORAGE_KEYS) expect(storage.readStored(key)).toBeNull();
    expect(storage.writeStored('pawnforge_settings_v1', { sound: true })).toBe(true);
    expect(storage.readStored('pawnforge_settings_v1')).toEqual({ sound: true });
    await storage.storeWritesSettled();
    expect(shell.files.get('pawnforge_settings_v1')).toBe('{"sound":true}');
    expect(storage.storageNotice.value).toBeNull();
  });

  it('reads the stored texts; empty, null and corrupt values read as null', async () => {
    shell.files.set('pawnforge_saved_games_v1', '[{"id":"g1"}]');
    shell.files.set('pawnforge_settings_v1', 'null');
    shell.files.set('pawnforge_last_scan_v1', '');
    shell.files.set('pawnforge_client_v1', '{not json');
    const storage = await freshStorage();
    await storage.preloadStore();
    expect(storage.readStored('pawnforge_saved_games_v1')).toEqual([{ id: 'g1' }]);
    for (const key of ['pawnforge_settings_v1', 'pawnforge_last_scan_v1', 'pawnforge_client_v1', 'unknown_key']) {
      expect(storage.readStored(key), key).toBeNull();
    }
  });

  it('an unreadable key is never written during the run, and the user is told once', async () => {
    shell.files.set('pawnforge_settings_v1', '\uFFFDbroken');
    shell.unreadable.add('pawnforge_settings_v1');
    shell.unreadable.add('pawnforge_last_scan_v1');
    const storage = await freshStorage();
    await storage.preloadStore();
    expect(console.error).toHaveBeenCalledWith('Lecture impossible : pawnforge_settings_v1', expect.any(Error));
    expect(storage.readStored('pawnforge_settings_v1')).toBeNull();
    expect(storage.writeStored('pawnforge_settings_v1', { theme: 'dark' })).toBe(true);
    expect(storage.readStored('pawnforge_settings_v1')).toEqual({ theme: 'dark' });
    storage.writeStored('pawnforge_saved_games_v1', []);
    await storage.storeWritesSettled();
    expect(shell.writes('pawnforge_settings_v1')).toEqual([]);
    expect(shell.files.get('pawnforge_settings_v1')).toBe('\uFFFDbroken');
    expect(shell.writes('pawnforge_saved_games_v1')).toEqual(['[]']);
    expect(storage.storageNotice.value).toBe(storage.UNREADABLE_DATA_NOTICE);
  });

  it('rapid writes reach the store in call order, one at a time, and the file ends with the last value', async () => {
    const storage = await freshStorage();
    await storage.preloadStore();
    shell.holdWrites();
    storage.writeStored('pawnforge_saved_games_v1', [1]);
    storage.writeStored('pawnforge_saved_games_v1', [1, 2]);
    storage.writeStored('pawnforge_settings_v1', { a: 1 });
    storage.writeStored('pawnforge_saved_games_v1', [1, 2, 3]);
    shell.release();
    await storage.storeWritesSettled();
    // The queue holds keys: a waiting write sends the newest text, never a stale copy.
    expect(shell.writes('pawnforge_saved_games_v1')).toEqual(['[1]', '[1,2,3]']);
    expect(shell.files.get('pawnforge_saved_games_v1')).toBe('[1,2,3]');
    expect(shell.files.get('pawnforge_settings_v1')).toBe('{"a":1}');
    expect(shell.maxInFlightWrites).toBe(1);
  });

  it('a failed write is logged and retried on the next queue activity, even for another key', async () => {
    const storage = await freshStorage();
    await storage.preloadStore();
    shell.failNextWrites = 1;
    expect(storage.writeStored('pawnforge_saved_games_v1', ['kept'])).toBe(true);
    await storage.storeWritesSettled();
    expect(console.error).toHaveBeenCalledWith('Écriture impossible : pawnforge_saved_games_v1', expect.any(Error));
    expect(shell.files.has('pawnforge_saved_games_v1')).toBe(false);
    expect(storage.readStored('pawnforge_saved_games_v1')).toEqual(['kept']);

    storage.writeStored('pawnforge_settings_v1', { b: 2 });
    await storage.storeWritesSettled();
    expect(shell.files.get('pawnforge_saved_games_v1')).toBe('["kept"]');
    expect(shell.files.get('pawnforge_settings_v1')).toBe('{"b":2}');
  });

  it('a value that cannot be serialised is refused and changes nothing', async () => {
    const storage = await freshStorage();
    await storage.preloadStore();
    const cyclic: Record<string, unknown> = {};
    cyclic.self = cyclic;
    expect(storage.writeStored('pawnforge_settings_v1', cyclic)).toBe(false);
    expect(storage.writeStored('pawnforge_settings_v1', undefined)).toBe(false);
    await storage.storeWritesSettled();
    expect(shell.writes()).toEqual([]);
    expect(storage.readStored('pawnforge_settings_v1')).toBeNull();
  });
});

describe('web mirror', () => {
  it('keeps values in local storage and never calls a native command', async () => {
    const storage = await freshStorage();
    await storage.preloadStore();
    expect(storage.readStored('pawnforge_settings_v1')).toBeNull();
    expect(storage.writeStored('pawnforge_settings_v1', { notation: 'fr' })).toBe(true);
    expect(localStorage.getItem('pawnforge_settings_v1')).toBe('{"notation":"fr"}');
    expect(storage.readStored('pawnforge_settings_v1')).toEqual({ notation: 'fr' });
    localStorage.setItem('pawnforge_last_scan_v1', 'oops{');
    expect(storage.readStored('pawnforge_last_scan_v1')).toBeNull();
    expect(storage.LIBRARY_LIMIT).toBe(500);
  });

  it('a full local storage makes writeStored answer false', async () => {
    const storage = await freshStorage();
    // More than the browser's quota (about five million characters per origin).
    expect(storage.writeStored('pawnforge_saved_games_v1', 'x'.repeat(6_000_000))).toBe(false);
    expect(storage.writeStored('pawnforge_saved_games_v1', ['small'])).toBe(true);
  });
});

describe('session identifier', () => {
  it('survives a reload of the page and is new in a new window', async () => {
    const first = (await freshStorage()).getSessionId();
    expect(first).toMatch(/^sess_[0-9a-z]{1,8}_[0-9a-z]+$/);
    expect((await freshStorage()).getSessionId()).toBe(first);
    sessionStorage.clear();
    expect((await freshStorage()).getSessionId()).not.toBe(first);
  });
});

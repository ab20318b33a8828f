// @vitest-environment jsdom
// The saved-games library in memory: the one-game save path agrees with the core's whole-list
// upsert, limits and storage refusals spare games in progress and say so, a refused write keeps
// the stored list, write-backs never revive a deleted game, backups are taken whole or not at all.
import { beforeAll, describe, expect, it } from 'vitest';
import { installRealCore } from './support/core';
import type { PawnforgeCore, SavedGame } from '../core/types';
import { GAMES_KEY, SavedGamesLibrary, STORAGE_FULL_NOTICE, droppedGamesNotice } from '../library/saved_games';

let core: PawnforgeCore;
beforeAll(async () => {
  core = await installRealCore();
});

function game(id: string, timestamp: number, extra: Partial<SavedGame> = {}): SavedGame {
  return {
    id, timestamp, playedAt: '', mode: 'bot', whiteName: 'Joueur', blackName: 'Bot', resultLabel: 'Mat', pgn: '1. e4 e5 *', ...extra,
  };
}

/** A store that keeps what it accepts and can refuse texts longer than a size. */
class MemoryStore {
  text: string | null = null;
  writes = 0;
  maxLength = Infinity;
  write = (key: string, produce: string | (() => string)) => {
    expect(key).toBe(GAMES_KEY);
    const text = typeof produce === 'function' ? produce() : produce;
    this.writes += 1;
    if (text.length > this.maxLength) return false;
    this.text = text;
    return true;
  };
  list = () => (this.text === null ? null : (JSON.parse(this.text) as SavedGame[]));
}

describe('saving one game', () => {
  it('gives the same list as the core whole-list upsert, in the same stored text', () => {
    // A seeded sequence of saves: new games, replays of an id, equal and missing timestamps,
    // games in progress, past the limit.
    let seed = 7;
    const next = (n: number) => {
      seed = (seed * 1103515245 + 12345) % 2147483648;
      return seed % n;
    };
    const store = new MemoryStore();
    const library = new SavedGamesLibrary(12, store.write);
    library.load([]);
    let expected: SavedGame[] = [];
    for (let step = 0; step < 300; step += 1) {
      const record = game(`g${next(20)}`, next(5) === 0 ? (undefined as unknown as number) : next(30), { inProgress: next(4) === 0 });
      const change = library.upsertGames([record]);
      expected = core.upsertGames(expected, [record], 12).games;
      expect(change.games.map((g) => g.id)).toEqual(expected.map((g) => g.id));
      expect(store.text).toBe(JSON.stringify(change.games));
    }
  });

  it('past the limit the oldest finished game goes, never a game in progress, and the user is told', () => {
    const store = new MemoryStore();
    const library = new SavedGamesLibrary(3, store.write);
    library.load([game('c', 30), game('b', 20), game('a', 10, { inProgress: true })]);
    const change = library.upsertGames([game('d', 40)]);
    expect(change.games.map((g) => g.id)).toEqual(['d', 'c', 'a']);
    expect(change.notice).toBe(droppedGamesNotice(1));
    expect(droppedGamesNotice(1)).toContain('Pense à faire une sauvegarde');
    expect(library.upsertGames([game('c', 30, { resultLabel: 'Nulle' })]).notice).toBeNull();
  });

  it('a list storage refuses shrinks by a fifth until it fits, sparing the saved game and games in progress', () => {
    const store = new MemoryStore();
    const library = new SavedGamesLibrary(500, store.write);
    const stored = Array.from({ length: 10 }, (_, i) => game(`old${i}`, 100 - i, { inProgress: i === 9 }));
    library.load(stored);
    store.maxLength = JSON.stringify(stored.slice(0, 7)).length + 10;
    const change = library.upsertGames([game('new', 1)]);
    // 11 entries → 8 → 6: the oldest finished ones went; the new game (oldest timestamp) and the
    // game in progress stayed.
    expect(change.games.map((g) => g.id)).toEqual(['old0', 'old1', 'old2', 'old3', 'old9', 'new']);
    expect(store.list()).toEqual(change.games);
    expect(change.notice).toBe(droppedGamesNotice(5));
  });

  it('when nothing fits, storage keeps its list and the user is told', () => {
    const store = new MemoryStore();
    const library = new SavedGamesLibrary(500, store.write);
    library.load([game('a', 1)]);
    store.text = JSON.stringify([game('a', 1)]);
    store.maxLength = 5;
    const change = library.upsertGames([game('b', 2)]);
    expect(change.notice).toBe(STORAGE_FULL_NOTICE);
    expect(store.list()!.map((g) => g.id)).toEqual(['a']);
    // The session keeps the game; nothing was lost from what was stored.
    expect(change.games.map((g) => g.id)).toEqual(['b', 'a']);
  });
});

describe('other library operations', () => {
  it('a stored list out of order or with duplicates is put in order once; junk reads as empty', () => {
    const library = new SavedGamesLibrary(100, new MemoryStore().write);
    expect(library.load([game('a', 1), game('b', 2), game('a', 3)]).map((g) => g.id)).toEqual(['b', 'a']);
    expect(library.load({ not: 'a list' })).toEqual([]);
    expect(library.load([1, 'x', { id: 'no pgn' }, game('ok', 1)]).map((g) => g.id)).toEqual(['ok']);
  });

  it('a write-back updates the current entry by id and never brings a deleted game back', () => {
    const store = new MemoryStore();
    const library = new SavedGamesLibrary(100, store.write);
    library.load([game('b', 20), game('a', 10)]);
    // Moves played after the review started are in the stored entry and stay.
    library.upsertGames([game('a', 10, { pgn: '1. e4 e5 2. Nf3 *' })]);
    const change = library.updateEntry('a', { accuracy: { white: 80, black: 70 }, timestamp: 999 });
    expect(change!.games[1]).toMatchObject({ id: 'a', timestamp: 10, pgn: '1. e4 e5 2. Nf3 *', accuracy: { white: 80, black: 70 } });
    library.deleteGame('a');
    expect(library.updateEntry('a', { accuracy: { white: 1, black: 2 } })).toBeNull();
    expect(store.list()!.map((g) => g.id)).toEqual(['b']);
    expect(library.clearGames().games).toEqual([]);
    expect(store.text).toBe('[]');
  });
});

describe('desktop store', () => {
  it('saves made while a native write is in flight share the next write; the file ends with the last list', async () => {
    const { FakeShell, installShell, removeShell } = await import('./support/fake_shell');
    const { vi } = await import('vitest');
    const shell = new FakeShell();
    installShell(shell);
    try {
      vi.resetModules();
      const { installRealCore: install } = await import('./support/core');
      await install();
      const storage = await import('../bridge/storage');
      const { SavedGamesLibrary: Library } = await import('../library/saved_games');
      await storage.preloadStore();
      const library = new Library(20000);
      library.load([]);
      shell.holdWrites();
      library.upsertGames([game('a', 1)]);
      for (let move = 0; move < 5; move += 1) library.upsertGames([game('live', 2, { pgn: `1. e4 ${move}` })]);
      shell.release();
      await storage.storeWritesSettled();
      const writes = shell.writes(GAMES_KEY);
      expect(writes).toHaveLength(2);
      expect(JSON.parse(writes[1])).toEqual(library.games);
      expect(storage.readStored(GAMES_KEY)).toEqual(library.games);
    } finally {
      removeShell();
    }
  });
});

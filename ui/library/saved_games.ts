// The saved-games library: newest first, one entry per id, capped by the runtime's limit. The list
// lives in memory with each entry's JSON text beside it, so saving one game during a match costs a
// binary search and one entry's serialisation, never a parse, sort and serialisation of the whole
// library; the stored value stays the same JSON array.
import { core } from '../core/core';
import { LIBRARY_LIMIT, readStored, writeStoredText } from '../bridge/storage';
import type { SavedGame } from './types';

export const GAMES_KEY = 'pawnforge_saved_games_v1';

export const STORAGE_FULL_NOTICE =
  "Tes parties n'ont pas pu être enregistrées : le stockage est plein. Fais une sauvegarde dans Paramètres › Données, puis supprime d'anciennes parties.";

/** The French notice when older games had to leave the library. */
export function droppedGamesNotice(count: number): string {
  const what = count === 1 ? 'Une ancienne partie a été retirée' : `${count} anciennes parties ont été retirées`;
  return `${what} de la bibliothèque pour faire de la place. Pense à faire une sauvegarde dans Paramètres › Données.`;
}

export interface LibraryChange {
  games: readonly SavedGame[];
  /** Said to the user: older games had to go, or nothing could be written. */
  notice: string | null;
}

type WriteText = (key: string, text: string | (() => string)) => boolean;

const timestampOf = (game: SavedGame): number => (typeof game.timestamp === 'number' ? game.timestamp : 0);

function isEntry(value: unknown): value is SavedGame {
  return typeof value === 'object' && value !== null && typeof (value as SavedGame).id === 'string' && typeof (value as SavedGame).pgn === 'string';
}

export class SavedGamesLibrary {
  private entries: SavedGame[] = [];
  private texts: string[] = [];
  private snapshot: readonly SavedGame[] = [];

  constructor(
    readonly limit: number = LIBRARY_LIMIT,
    private readonly writeText: WriteText = writeStoredText,
  ) {}

  /** Reads the stored list (anything but an array reads as empty). */
  load(stored: unknown = readStored(GAMES_KEY)): readonly SavedGame[] {
    const list = Array.isArray(stored) ? stored.filter(isEntry) : [];
    const sorted = list.every((game, i) => i === 0 || timestampOf(list[i - 1]) >= timestampOf(game));
    const ids = new Set(list.map((game) => game.id));
    // A list written elsewhere (an older version, a hand edit) is put in order once.
    const entries = sorted && ids.size === list.length && list.length <= this.limit ? list : core().upsertGames([], list, this.limit).games;
    this.replace(entries);
    return this.snapshot;
  }

  get games(): readonly SavedGame[] {
    return this.snapshot;
  }

  find(id: string): SavedGame | undefined {
    return this.entries.find((game) => game.id === id);
  }

  /** Puts records into the library (same id replaced) and writes it. */
  upsertGames(records: readonly SavedGame[]): LibraryChange {
    if (records.length === 1) return this.upsertOne(records[0]);
    const write = core().upsertGames(this.entries, [...records], this.limit);
    this.replace(write.games);
    return this.persist(records.map((r) => r.id), write.dropped);
  }

  /** Saves an entry again with `patch` over its current stored form; a deleted entry stays deleted. */
  updateEntry(id: string, patch: Partial<SavedGame>): LibraryChange | null {
    const current = this.find(id);
    if (!current) return null;
    return this.upsertOne({ ...current, ...patch, id: current.id, timestamp: current.timestamp, playedAt: current.playedAt });
  }

  deleteGame(id: string): LibraryChange {
    const kept: SavedGame[] = [];
    const keptTexts: string[] = [];
    this.entries.forEach((game, i) => {
      if (game.id !== id) {
        kept.push(game);
        keptTexts.push(this.texts[i]);
      }
    });
    this.entries = kept;
    this.texts = keptTexts;
    return this.persist([], 0);
  }

  clearGames(): LibraryChange {
    this.replace([]);
    return this.persist([], 0);
  }

  /** The stored text: the same as JSON.stringify of the list. */
  storedText(): string {
    return `[${this.texts.join(',')}]`;
  }

  private upsertOne(record: SavedGame): LibraryChange {
    const existing = this.entries.findIndex((game) => game.id === record.id);
    if (existing >= 0) {
      this.entries.splice(existing, 1);
      this.texts.splice(existing, 1);
    }
    // Newest first; the saved record goes before older entries of the same timestamp.
    const ts = timestampOf(record);
    let low = 0;
    let high = this.entries.length;
    while (low < high) {
      const middle = (low + high) >> 1;
      if (timestampOf(this.entries[middle]) > ts) low = middle + 1;
      else high = middle;
    }
    this.entries.splice(low, 0, record);
    this.texts.splice(low, 0, JSON.stringify(record));
    let dropped = 0;
    if (this.entries.length > this.limit) dropped = this.trimTo(this.limit, [record.id]);
    return this.persist([record.id], dropped);
  }

  // Drops the oldest finished games other than the ones being saved; the core's rule decides the
  // rarer cases (games in progress only).
  private trimTo(target: number, savedIds: readonly string[]): number {
    const before = this.entries.length;
    for (let i = this.entries.length - 1; i >= 0 && this.entries.length > target; i -= 1) {
      const game = this.entries[i];
      if (!game.inProgress && !savedIds.includes(game.id)) {
        this.entries.splice(i, 1);
        this.texts.splice(i, 1);
      }
    }
    if (this.entries.length > target) {
      this.replace(core().trimLibrary(this.entries, target, [...savedIds]).games);
    }
    return before - this.entries.length;
  }

  // Writes the list; while storage refuses it, keeps 80 % of it (sparing games in progress and the
  // saved ones) and tries again. When nothing fits, storage keeps its list and the user is told.
  private persist(savedIds: readonly string[], dropped: number): LibraryChange {
    let droppedTotal = dropped;
    // The text is built when the write needs it; later saves replace the lists it would join.
    const texts = this.texts.slice();
    let written = this.writeText(GAMES_KEY, () => `[${texts.join(',')}]`);
    if (!written) {
      const whole = this.entries.slice();
      const wholeTexts = this.texts.slice();
      while (!written && this.entries.length > 1) {
        droppedTotal += this.trimTo(core().shrunkLibrarySize(this.entries.length), savedIds);
        written = this.writeText(GAMES_KEY, this.storedText());
      }
      if (!written) {
        this.entries = whole;
        this.texts = wholeTexts;
        this.snapshot = this.entries.slice();
        return { games: this.snapshot, notice: STORAGE_FULL_NOTICE };
      }
    }
    this.snapshot = this.entries.slice();
    return { games: this.snapshot, notice: droppedTotal > 0 ? droppedGamesNotice(droppedTotal) : null };
  }

  private replace(entries: readonly SavedGame[]): void {
    this.entries = entries.slice();
    this.texts = this.entries.map((game) => JSON.stringify(game));
    this.snapshot = this.entries.slice();
  }
}

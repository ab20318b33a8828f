// The saved-games library: newest first, one entry per id, capped by the runtime's limit. The list
// lives in memory with each entry's JSON text beside it, and the core keeps the order beside it:
// saving one game during a match costs the core's binary search and one entry's serialisation,
// never a parse, sort and serialisation of the whole library; the stored value stays the same
// JSON array.
import { core, isFailure } from '../core/core';
import { LIBRARY_LIMIT, readStored, writeStoredText } from '../bridge/storage';
import type { LibraryOrder, SavedGame } from '../core/types';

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

const IN_PROGRESS = 1;
const PGN_IS_TEXT = 2;

/**
 * The columns the core's order reads of a stored list (ids, timestamps, flags), so loading a large
 * library never copies its records: the core decides what is an entry and where it goes.
 */
function orderColumns(list: readonly unknown[]): [unknown[], Float64Array, Uint8Array] {
  const ids: unknown[] = new Array(list.length);
  const timestamps = new Float64Array(list.length);
  const flags = new Uint8Array(list.length);
  list.forEach((value, i) => {
    const entry = (typeof value === 'object' && value !== null ? value : {}) as Record<string, unknown>;
    ids[i] = entry.id;
    timestamps[i] = typeof entry.timestamp === 'number' ? entry.timestamp : Number.NaN;
    flags[i] = (entry.inProgress === true ? IN_PROGRESS : 0) | (typeof entry.pgn === 'string' ? PGN_IS_TEXT : 0);
  });
  return [ids, timestamps, flags];
}

export class SavedGamesLibrary {
  private entries: SavedGame[] = [];
  private texts: string[] = [];
  private snapshot: readonly SavedGame[] = [];
  // Made at the first use: the library is built when the shell is imported, before the core loads.
  private orderObject: LibraryOrder | null = null;

  constructor(
    readonly limit: number = LIBRARY_LIMIT,
    private readonly writeText: WriteText = writeStoredText,
  ) {}

  private get order(): LibraryOrder {
    this.orderObject ??= new (core().LibraryOrder)();
    return this.orderObject;
  }

  /** Reads the stored list (anything but an array reads as empty); the core puts it in order. */
  load(stored: unknown = readStored(GAMES_KEY)): readonly SavedGame[] {
    const list = Array.isArray(stored) ? (stored as SavedGame[]) : [];
    const kept = this.order.load(...orderColumns(list), this.limit);
    this.entries = kept.map((i) => list[i]);
    this.texts = this.entries.map((game) => JSON.stringify(game));
    this.snapshot = this.entries.slice();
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
    const texts = records.map((record) => JSON.stringify(record));
    const sources = this.order.upsertMany(texts, this.limit);
    if (isFailure(sources)) return this.refused(sources.error);
    const entries = this.entries;
    const entryTexts = this.texts;
    const given = records.length;
    const storedIds = new Set(entries.map((game) => game.id));
    const added = new Set(records.map((r) => r.id).filter((id) => !storedIds.has(id))).size;
    this.entries = sources.map((i) => (i < given ? records[i] : entries[i - given]));
    this.texts = sources.map((i) => (i < given ? texts[i] : entryTexts[i - given]));
    return this.persist(records.map((r) => r.id), entries.length + added - this.entries.length);
  }

  /** Saves an entry again with `patch` over its current stored form; a deleted entry stays deleted. */
  updateEntry(id: string, patch: Partial<SavedGame>): LibraryChange | null {
    const current = this.find(id);
    if (!current) return null;
    return this.upsertOne({ ...current, ...patch, id: current.id, timestamp: current.timestamp, playedAt: current.playedAt });
  }

  deleteGame(id: string): LibraryChange {
    const position = this.order.remove(id);
    if (position !== null) {
      this.entries.splice(position, 1);
      this.texts.splice(position, 1);
    }
    return this.persist([], 0);
  }

  clearGames(): LibraryChange {
    this.order.clear();
    this.entries = [];
    this.texts = [];
    return this.persist([], 0);
  }

  /** The stored text: the same as JSON.stringify of the list. */
  storedText(): string {
    return `[${this.texts.join(',')}]`;
  }

  // The core places the record (same id replaced, newest first, trimmed to the limit) and the
  // list follows its answer: one binary search and a few moves, whatever the library's size.
  private upsertOne(record: SavedGame): LibraryChange {
    const text = JSON.stringify(record);
    const placement = this.order.upsert(text, this.limit);
    if (isFailure(placement)) return this.refused(placement.error);
    if (placement.replaced !== null) {
      this.entries.splice(placement.replaced, 1);
      this.texts.splice(placement.replaced, 1);
    }
    this.entries.splice(placement.index, 0, record);
    this.texts.splice(placement.index, 0, text);
    this.dropAt(placement.dropped);
    return this.persist([record.id], placement.dropped.length);
  }

  // Positions largest first, so each removal leaves the others in place.
  private dropAt(positions: readonly number[]): void {
    for (const position of positions) {
      this.entries.splice(position, 1);
      this.texts.splice(position, 1);
    }
  }

  // A record the core could not read is not saved; the list stays as it was.
  private refused(error: string): LibraryChange {
    console.error('Partie non enregistrée', error);
    return { games: this.snapshot, notice: null };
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
        const positions = this.order.trim(core().shrunkLibrarySize(this.entries.length), [...savedIds]);
        this.dropAt(positions);
        droppedTotal += positions.length;
        written = this.writeText(GAMES_KEY, this.storedText());
      }
      if (!written) {
        this.entries = whole;
        this.texts = wholeTexts;
        this.order.load(...orderColumns(whole), Math.max(this.limit, whole.length));
        this.snapshot = this.entries.slice();
        return { games: this.snapshot, notice: STORAGE_FULL_NOTICE };
      }
    }
    this.snapshot = this.entries.slice();
    return { games: this.snapshot, notice: droppedTotal > 0 ? droppedGamesNotice(droppedTotal) : null };
  }
}

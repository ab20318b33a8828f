// Backups: the settings and the library in one JSON file, written by the desktop shell or offered
// as a download; restored only when the whole file is valid.
import { core, isFailure } from '../core/core';
import { isDesktop, nativeExportBackup } from '../bridge/runtime';
import type { SavedGamesLibrary } from './saved_games';
import { loadSettings, mergeSettings, saveSettings } from './settings';
import type { AppSettings, SavedGame } from '../core/types';

/** Writes the backup and answers the message to show; rejects with the shell's error text. */
export async function saveBackup(library: SavedGamesLibrary): Promise<string> {
  // The stored settings, never the in-memory API key (it is not a settings field).
  const text = core().backupDocument(loadSettings(), [...library.games]);
  if (isDesktop) {
    const path = await nativeExportBackup(text);
    return `Sauvegarde enregistrée : ${path}`;
  }
  const blob = new Blob([text], { type: 'application/json' });
  const url = URL.createObjectURL(blob);
  try {
    const link = document.createElement('a');
    link.href = url;
    link.download = `pawnforge-sauvegarde-${new Date().toISOString().slice(0, 10)}.json`;
    document.body.append(link);
    link.click();
    link.remove();
  } finally {
    setTimeout(() => URL.revokeObjectURL(url), 0);
  }
  return 'Sauvegarde téléchargée.';
}

export interface RestoredBackup {
  settings: AppSettings;
  games: readonly SavedGame[];
  notice: string | null;
}

/** Validates the whole file first: a broken file changes nothing and rejects saying why. */
export function restoreBackup(text: string, library: SavedGamesLibrary): RestoredBackup {
  const backup = core().readBackup(text);
  if (isFailure(backup)) throw new Error(backup.error);
  const settings = mergeSettings(loadSettings(), backup.settings as Partial<AppSettings>);
  saveSettings(settings);
  const change = backup.games.length > 0 ? library.upsertGames(backup.games) : { games: library.games, notice: null };
  return { settings, games: change.games, notice: change.notice };
}

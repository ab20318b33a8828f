// The state every screen shares, owned here: screens read these signals and call the operations
// below; only `updateSettings` changes the settings and only the library operations the games.
import { batch, computed, effect, signal } from '@preact/signals';
import { getSessionId } from '../bridge/storage';
import { SavedGamesLibrary, type LibraryChange } from '../library/saved_games';
import { displayName, effectiveServerUrl, loadSettings, mergeSettings, saveSettings } from '../library/settings';
import { SYNC_AGE_MS, syncChessComGames as syncWith } from '../library/chesscom_sync';
import { buildPublicProfile } from '../library/profile';
import { soundPlayer } from '../library/sound/sound_player';
import type { AppSettings, SavedGame } from '../core/types';
import { pollHealth } from './health';
import { createBotMatch } from './bot_match/bot_match_session';

export type ScreenId =
  | 'home'
  | 'analysis'
  | 'games'
  | 'chesscom_scanner'
  | 'profile'
  | 'settings'
  | 'bot_match'
  | 'multiplayer_match';

export type Side = 'white' | 'black';

export const screen = signal<ScreenId>('home');
export const orientation = signal<Side>('white');
export const settings = signal<AppSettings>(null as unknown as AppSettings);
export const games = signal<readonly SavedGame[]>([]);
/** A French notice about the library (older games dropped, storage full), shown until dismissed. */
export const libraryNotice = signal<string | null>(null);
/** The cloud API key of the coach: in memory only, empty at every start. */
export const byokApiKey = signal('');
export const joinCode = signal('');
/** The room named by the page address (`?room=`), or the one being joined. */
export const roomCode = signal<string | null>(null);
/** The bot game being set up or played: the side asked for (before the bot match lands). */
export const botSide = signal<Side | 'random'>('random');

export const library = new SavedGamesLibrary();

export const serverUrl = computed(() => effectiveServerUrl(settings.value));
export const playerName = computed(() => displayName(settings.value));
export const publicProfile = computed(() => buildPublicProfile(settings.value, games.value));

/** The start-up steps after the store is loaded. */
export function startShell(): void {
  batch(() => {
    settings.value = loadSettings();
    games.value = library.load();
  });
  // The window's session identifier is made at start (the rooms will send it).
  getSessionId();
  effect(() => {
    soundPlayer.setMuted(settings.value.muted);
    soundPlayer.setVolume(settings.value.volume);
  });
  pollHealth(serverUrl.value);
  const account = settings.value.chesscom;
  if (account && Date.now() - (typeof account.syncedAt === 'number' ? account.syncedAt : 0) > SYNC_AGE_MS) {
    // In the background; a failure changes nothing and says nothing.
    syncChessComGames(account.username).catch(() => undefined);
  }
  const room = new URLSearchParams(globalThis.location?.search ?? '').get('room');
  if (room && room.trim() !== '') joinRoom(room);
}

/** The one edit operation of the settings: merged (invalid fields ignored), saved, shown. */
export function updateSettings(patch: Partial<AppSettings>): void {
  const next = mergeSettings(settings.value, patch);
  saveSettings(next);
  settings.value = next;
  pollHealth(effectiveServerUrl(next));
}

export function applyLibraryChange(change: LibraryChange): void {
  batch(() => {
    games.value = change.games;
    if (change.notice) libraryNotice.value = change.notice;
  });
}

/** Saves records into the library (one game during a match costs one entry) and shows the result. */
export function upsertGames(records: readonly SavedGame[]): void {
  applyLibraryChange(library.upsertGames(records));
}

/** Imports the account's recent games and links it; the number of new games. */
export function syncChessComGames(username: string): Promise<number> {
  return syncWith(username, {
    serverUrl: serverUrl.value,
    knownIds: (id) => library.find(id) !== undefined,
    saveGames: (records) => upsertGames(records),
    linkAccount: (account) => updateSettings({ chesscom: account }),
  });
}

export function replaceGames(list: readonly SavedGame[]): void {
  games.value = list;
}

export function deleteGame(id: string): void {
  applyLibraryChange(library.deleteGame(id));
}

export function navigateTo(target: ScreenId): void {
  const location = globalThis.location;
  if (location && location.search !== '') {
    globalThis.history.replaceState(globalThis.history.state, '', location.pathname + location.hash);
  }
  screen.value = target;
}

export function joinRoom(code: string): void {
  batch(() => {
    roomCode.value = code.trim().toUpperCase();
    screen.value = 'multiplayer_match';
  });
}

/** The one bot match of the application; it lives as long as the page. */
export const botMatch = createBotMatch({
  settings, serverUrl, playerName, orientation, screen,
  save: (game) => upsertGames([game]),
  openForReview: (game) => openForReview(game),
});

/** Starts a bot game for a colour choice, from the initial position or `fen`. */
export function startBotGame(side: Side | 'random', fen: string | null = null): void {
  botSide.value = side;
  botMatch.startBotGame(side, { fen });
}

/** Opens a saved game in the analysis screen (the review itself belongs to the analysis board). */
export function openForReview(game: SavedGame): void {
  batch(() => {
    orientation.value = game.playerColor ?? 'white';
    screen.value = 'analysis';
  });
}

export function resumeBotGame(game: SavedGame): void {
  botMatch.resumeBotGame(game);
}

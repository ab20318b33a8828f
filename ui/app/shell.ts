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
import type { BotMatchController } from '../bots/bot_match';
import { clientHeaders } from '../bridge/service';
import type { CoachOptions } from '../coach/ask_coach';
import { CoachConversation } from '../coach/coach_conversation';
import { analysisTree } from './board_screen/board_state';
import {
  connectAnalysis, currentMatchedMove, onDemandAnalysis, openForReview as reviewPgn, practisePosition as practiseOnBoard, review,
  type PracticePosition,
} from './analysis/analysis_session';
import { pollHealth } from './health';
import { createBotMatch } from './bot_match/bot_match_session';
import { createRoomClient } from './room/room_session';
import type { RoomClient } from '../online/room_client';
import type { ScreenId, Side } from './screens';

export type { ScreenId, Side } from './screens';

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
/** The window's session identifier, which the room messages carry. */
export const sessionId = signal('');

export const library = new SavedGamesLibrary();

export const serverUrl = computed(() => effectiveServerUrl(settings.value));
export const playerName = computed(() => displayName(settings.value));
export const publicProfile = computed(() => buildPublicProfile(settings.value, games.value));

/** The start-up steps after the store is loaded. */
export function startShell(): void {
  batch(() => {
    settings.value = loadSettings();
    games.value = library.load();
    sessionId.value = getSessionId();
  });
  effect(() => {
    soundPlayer.setMuted(settings.value.muted);
    soundPlayer.setVolume(settings.value.volume);
  });
  connectAnalysis({
    serverUrl: () => serverUrl.value,
    orientation,
    screen,
    games: () => games.value,
    saveGames: (records) => upsertGames(records),
    updateGame: writeBackEntry,
    clearConversation: () => coach.clear(),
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

/**
 * Saves a finished review's results into the entry as it is stored now (moves played since are
 * kept); a game deleted meanwhile stays deleted.
 */
export function writeBackEntry(id: string, patch: Partial<SavedGame>): void {
  const change = library.updateEntry(id, patch);
  if (change) applyLibraryChange(change);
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
  // A free board starts a new conversation; a reviewed game keeps the one about it.
  if (target === 'analysis' && !review.value) coach.clear();
  screen.value = target;
}

/** The coach's one conversation; it is kept across screens and tabs, cleared with a new game. */
export const coach = new CoachConversation();

export function coachOptions(): CoachOptions {
  const s = settings.value;
  return {
    mode: s.aiMode,
    serverBaseUrl: serverUrl.value,
    headers: clientHeaders(),
    localOllamaUrl: s.localOllamaUrl,
    localModel: s.localModel,
    byokBaseUrl: s.byokBaseUrl,
    byokModel: s.byokModel,
    byokApiKey: byokApiKey.value,
  };
}

/** A question to the coach about the shown board: a bot game's, or the analysis board's (with its review). */
export function askCoachQuestion(question: string): void {
  const match = botMatch();
  const inBotGame = screen.value === 'bot_match' && match.tree !== null && match.match !== null;
  const tree = inBotGame ? match.tree! : analysisTree();
  void coach.askQuestion(
    question,
    {
      reviewed: inBotGame ? null : currentMatchedMove(),
      tree,
      playerColor: inBotGame ? match.match!.humanColor : orientation.value,
      analysis: () => onDemandAnalysis(tree),
    },
    coachOptions(),
  );
}

export function joinRoom(code: string): void {
  const typed = code.trim().toUpperCase();
  if (typed === '') return;
  roomCode.value = typed;
  void roomClient().joinRoom(typed);
}

/** Opens a room with the chosen time control (`mpTimeIdx`). */
export function createRoom(): void {
  roomCode.value = null;
  void roomClient().createRoom();
}

let liveRoom: RoomClient | null = null;

/** The one room client of the application, made on first use; its socket outlives the screen. */
export function roomClient(): RoomClient {
  liveRoom ??= createRoomClient({
    settings, serverUrl, sessionId, playerName, profile: publicProfile, orientation, screen, library,
    save: (game) => upsertGames([game]),
  });
  return liveRoom;
}

let liveMatch: BotMatchController | null = null;

/** The one bot match of the application, made on first use; it lives as long as the page. */
export function botMatch(): BotMatchController {
  liveMatch ??= createBotMatch({
    settings, serverUrl, playerName, orientation, screen,
    save: (game) => upsertGames([game]),
    openForReview: (game) => openForReview(game),
    clearConversation: () => coach.clear(),
  });
  return liveMatch;
}

/** Starts a bot game for a colour choice, from the initial position or `fen`. */
export function startBotGame(side: Side | 'random', fen: string | null = null): void {
  botMatch().startBotGame(side, { fen });
}

/** Opens a saved game on the analysis board and reviews it; its accuracies are written back. */
export function openForReview(game: SavedGame): void {
  reviewPgn(game.pgn, game);
}

/** Reviews a game known by its PGN alone; the library entry with exactly that text gets the accuracies. */
export function openPgnForReview(pgn: string): void {
  reviewPgn(pgn, games.value.find((game) => game.pgn === pgn) ?? null);
}

/** A diagnostic's blunder on the analysis board, to find a better move than the one played. */
export function practisePosition(position: PracticePosition): void {
  practiseOnBoard(position, settings.value.notation);
}

export function resumeBotGame(game: SavedGame): void {
  botMatch().resumeBotGame(game);
}

// The settings, saved games and profile records, and the core operations that own their rules
// (added to the core module's type).
import type { OrFailure } from '../core/types';

export type AiMode = 'server_asus' | 'local_ollama' | 'byok_cloud' | 'disabled';

export interface ChessComAccount {
  username: string;
  avatar?: string;
  ratings?: { bullet?: number; blitz?: number; rapid?: number };
  syncedAt?: number;
  [field: string]: unknown;
}

export interface AppSettings {
  name: string;
  avatar: string;
  avatarColor: string;
  bio: string;
  favoriteOpening: string;
  shareChessCom: boolean;
  chesscom: ChessComAccount | null;
  boardTheme: string;
  coordinates: boolean;
  showDests: boolean;
  highlightLastMove: boolean;
  animationMs: number;
  notation: 'fr' | 'en';
  botElo: number;
  botPlaystyle: string;
  botTimeIdx: number;
  mpTimeIdx: number;
  botDelayMs: number;
  showEvalInMatch: boolean;
  autoQueen: boolean;
  confirmResign: boolean;
  showBotChat: boolean;
  showEngineArrows: boolean;
  muted: boolean;
  volume: number;
  serverUrl: string | null;
  aiMode: AiMode;
  localOllamaUrl: string;
  localModel: string;
  byokBaseUrl: string;
  byokModel: string;
  [field: string]: unknown;
}

export interface TimeControl {
  label: string;
  initialSeconds: number;
  incrementSeconds: number;
}

export type GameMode = 'bot' | 'multiplayer' | 'chesscom' | 'imported';
export type PlayerResult = 'win' | 'loss' | 'draw';

export interface SavedGame {
  id: string;
  timestamp: number;
  playedAt: string;
  mode: GameMode;
  whiteName: string;
  blackName: string;
  resultLabel: string;
  playerResult?: PlayerResult;
  playerColor?: 'white' | 'black';
  inProgress?: boolean;
  openingName?: string;
  accuracy?: { white: number; black: number };
  bot?: { elo: number; playstyle: string };
  pgn: string;
}

export interface PlayerStats {
  games: number;
  wins: number;
  draws: number;
  losses: number;
}

export interface PlayerProfile {
  avatar: string;
  color: string;
  bio: string;
  favoriteOpening: string;
  stats: PlayerStats;
  chesscom?: { username: string; bullet?: number; blitz?: number; rapid?: number };
}

export interface LibraryWrite {
  games: SavedGame[];
  dropped: number;
}

declare module '../core/types' {
  interface PawnforgeCore {
    defaultSettings(): AppSettings;
    mergeSettings(base: unknown, patch: unknown): AppSettings;
    defaultSettingsKeepingProfile(current: AppSettings): AppSettings;
    timeControls(): TimeControl[];
    isCompleteHttpAddress(text: string): boolean;
    upsertGames(stored: unknown, given: SavedGame[], limit: number): LibraryWrite;
    trimLibrary(games: SavedGame[], target: number, savedIds: string[]): LibraryWrite;
    shrunkLibrarySize(size: number): number;
    savedGameFault(entry: unknown): string;
    computeStats(games: SavedGame[]): PlayerStats;
    successRate(stats: PlayerStats): number | null;
    buildPublicProfile(settings: AppSettings, games: SavedGame[]): PlayerProfile;
    readBackup(text: string): OrFailure<{ settings: Record<string, unknown>; games: SavedGame[] }>;
    backupDocument(settings: AppSettings, games: SavedGame[]): string;
    appVersion(): string;
  }
}

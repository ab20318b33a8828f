// Importing the linked Chess.com account's recent games into the library, through the server.
import { fetchChessComProfile } from '../bridge/service';
import type { ChessComAccount, SavedGame } from '../core/types';

export const SYNC_LIMIT = 50;
/** At start, the linked account is synchronised again when its last synchronisation is older. */
export const SYNC_AGE_MS = 600000;

interface RecentGame {
  id: string;
  white: string;
  black: string;
  whiteRating: number;
  blackRating: number;
  timeClass: string;
  playerWon: boolean | null;
  playerColor: 'white' | 'black';
  endTime: number;
  pgn: string;
}

function isRecentGame(value: unknown): value is RecentGame {
  const g = value as RecentGame;
  return (
    typeof g === 'object' && g !== null && typeof g.id === 'string' && g.id !== '' && typeof g.white === 'string' && typeof g.black === 'string' &&
    typeof g.whiteRating === 'number' && typeof g.blackRating === 'number' && typeof g.timeClass === 'string' &&
    (g.playerWon === null || typeof g.playerWon === 'boolean') && (g.playerColor === 'white' || g.playerColor === 'black') &&
    typeof g.endTime === 'number' && Number.isFinite(g.endTime) && typeof g.pgn === 'string'
  );
}

/** The library entry of a Chess.com game; null for a malformed one. */
export function chessComEntry(game: unknown): SavedGame | null {
  if (!isRecentGame(game)) return null;
  const timestamp = game.endTime * 1000;
  return {
    id: `cc_${game.id}`,
    timestamp,
    playedAt: new Date(timestamp).toLocaleString('fr-FR'),
    mode: 'chesscom',
    whiteName: `${game.white} (${game.whiteRating})`,
    blackName: `${game.black} (${game.blackRating})`,
    resultLabel: game.timeClass,
    playerResult: game.playerWon === null ? 'draw' : game.playerWon ? 'win' : 'loss',
    playerColor: game.playerColor,
    pgn: game.pgn,
  };
}

export interface SyncTarget {
  serverUrl: string;
  knownIds: (id: string) => boolean;
  saveGames: (games: SavedGame[]) => void;
  linkAccount: (account: ChessComAccount) => void;
  now?: () => number;
}

/** Fetches the account and its recent games, saves the new ones, links the account; the number of new games. */
export async function syncChessComGames(username: string, target: SyncTarget): Promise<number> {
  const profile = await fetchChessComProfile(target.serverUrl, username, SYNC_LIMIT);
  const { recentGames, ...account } = profile;
  const fresh = (Array.isArray(recentGames) ? recentGames : [])
    .map(chessComEntry)
    .filter((entry): entry is SavedGame => entry !== null && !target.knownIds(entry.id));
  if (fresh.length > 0) target.saveGames(fresh);
  target.linkAccount({ ...account, syncedAt: (target.now ?? Date.now)() } as ChessComAccount);
  return fresh.length;
}

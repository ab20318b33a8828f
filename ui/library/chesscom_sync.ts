// Importing the linked Chess.com account's recent games into the library, through the server.
import { core } from '../core/core';
import { fetchChessComProfile } from '../bridge/service';
import type { ChessComAccount, RecentGame, SavedGame } from '../core/types';

export const SYNC_LIMIT = 50;
/** At start, the linked account is synchronised again when its last synchronisation is older. */
export const SYNC_AGE_MS = 600000;

/** The library entry of a Chess.com game; null for one the library cannot take. */
export function chessComEntry(game: RecentGame): SavedGame | null {
  return core().chessComEntry(game, new Date(game.endTime * 1000).toLocaleString('fr-FR'));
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
  const fresh = recentGames
    .map(chessComEntry)
    .filter((entry): entry is SavedGame => entry !== null && !target.knownIds(entry.id));
  if (fresh.length > 0) target.saveGames(fresh);
  target.linkAccount({ ...account, syncedAt: (target.now ?? Date.now)() } as ChessComAccount);
  return fresh.length;
}

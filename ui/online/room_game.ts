// What the page derives from a room state: the game rebuilt from its moves, the library entry,
// the result line and the rematch button. The server judges; nothing here decides a rule.
import type { GameTree } from '../core/types';
import type { SavedGame } from '../core/types';
import type { ReceivedRoomState, RoomState } from './room_types';

const REASON_WORDS: Record<string, string> = {
  checkmate: 'échec et mat',
  stalemate: 'pat',
  timeout: 'temps écoulé',
  resign: 'abandon',
  insufficient: 'matériel insuffisant',
};

/** The end-reason word of the room panel ("fin" for a reason outside the list). */
export function reasonWord(reason: string | null | undefined): string {
  return (reason && REASON_WORDS[reason]) || 'fin';
}

/** "Match nul", or "Victoire des Blancs (abandon)". */
export function resultLine(state: RoomState): string {
  if (!state.winner || state.winner === 'draw') return 'Match nul';
  return `Victoire des ${state.winner === 'white' ? 'Blancs' : 'Noirs'} (${reasonWord(state.reason)})`;
}

export type RematchButton = { label: string; disabled: boolean };

export function rematchButton(state: RoomState): RematchButton {
  const seat = state.yourColor;
  if (seat === 'spectator') return { label: 'Proposer une revanche', disabled: true };
  const other = seat === 'white' ? 'black' : 'white';
  if (state.rematchVotes[seat]) return { label: "En attente de l'adversaire (1/2)", disabled: true };
  if (state.rematchVotes[other]) return { label: 'Accepter la revanche', disabled: false };
  return { label: 'Proposer une revanche', disabled: false };
}

/** A tree played from the start with the room's moves (a move that does not play stops it). */
export function rebuildTree(newTree: () => GameTree, movesUci: readonly string[]): GameTree {
  const tree = newTree();
  for (const uci of movesUci) {
    if (!tree.playUci(uci)) break;
  }
  return tree;
}

/** The library entry of the player's online game, "mp_{gameId}". */
export function onlineSavedGame(
  state: ReceivedRoomState,
  tree: GameTree & { toPgn(): string },
  stored: SavedGame | undefined,
  now: number,
  formatDate: (ms: number) => string,
): SavedGame | null {
  const seat = state.yourColor;
  if (seat === 'spectator') return null;
  const finished = state.status === 'finished';
  const reason = state.reason ?? '';
  const game: SavedGame = {
    id: `mp_${state.gameId}`,
    timestamp: stored?.timestamp ?? now,
    playedAt: stored?.playedAt ?? formatDate(now),
    mode: 'multiplayer',
    whiteName: state.players.white ?? 'Blancs',
    blackName: state.players.black ?? 'Noirs',
    resultLabel: finished ? REASON_WORDS[reason] ?? 'Terminée' : 'Non terminée',
    playerColor: seat,
    inProgress: !finished,
    pgn: tree.toPgn(),
  };
  if (finished) {
    game.playerResult = !state.winner || state.winner === 'draw' ? 'draw' : state.winner === seat ? 'win' : 'loss';
  }
  const opening = tree.identifyOpening();
  if (opening?.name) game.openingName = opening.name;
  if (stored?.accuracy) game.accuracy = stored.accuracy;
  return game;
}

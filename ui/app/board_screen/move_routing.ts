// A move from the board is played exactly once, by the shown screen's own handler; its sound
// comes after the game state is updated, so a sound failure never stops the move being recorded.
import type { GameNode, GameTree, PositionStatus } from '../../core/types';
import { playMoveSound, type MoveSoundFlags } from '../../library/sound/move_sound';

export type BoardScreenId = 'bot_match' | 'multiplayer_match' | 'analysis';

/** Each screen's handler of a UCI move from the board. */
export type MoveRoutes = Partial<Record<BoardScreenId, (uci: string) => void>>;

export function routeBoardMove(screen: BoardScreenId, uci: string, routes: MoveRoutes): void {
  routes[screen]?.(uci);
}

export function moveSoundFlags(node: GameNode, status: PositionStatus): MoveSoundFlags {
  return { gameEnd: status.isCheckmate, check: status.isCheck, capture: node.isCapture, castle: node.isCastle };
}

/**
 * The analysis board's handler: plays the move on the tree; when legal, the state is updated
 * (`afterMove`, which redraws) and then the move's sound plays. Answers the new node or null.
 */
export function playAnalysisMove(tree: GameTree, uci: string, afterMove: (node: GameNode) => void): GameNode | null {
  const node = tree.playUci(uci);
  if (!node) return null;
  afterMove(node);
  playMoveSound(moveSoundFlags(node, tree.getStatus()));
  return node;
}

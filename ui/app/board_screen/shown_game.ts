// What a board screen derives from the game it shows: the current position, its status, legal
// destinations, last move, the SAN moves from the start and their opening.
import { core } from '../../core/core';
import type { Color, Destinations, GameTree, PositionStatus } from '../../core/types';

export const NO_OPENING_TEXT = 'Position de départ';

export interface ShownGame {
  fen: string;
  status: PositionStatus;
  dests: Destinations;
  lastMove: [string, string] | null;
  sans: string[];
  /** The opening's name, or "Position de départ". */
  openingLabel: string;
  /** Side that made the first move of the tree. */
  firstMover: Color;
  /** The position ends the game (mate, stalemate, insufficient material, the automatic draws). */
  finished: boolean;
}

export function shownGame(tree: GameTree): ShownGame {
  const node = tree.current();
  const status = tree.getStatus();
  const path = tree.getPathToCurrent();
  const sans = path.flatMap((step) => (step.san ? [step.san] : []));
  const opening = tree.identifyOpening();
  const rootStatus = core().positionStatus(tree.root().fen);
  return {
    fen: node.fen,
    status,
    dests: tree.getLegalDests(),
    lastMove: node.uci ? [node.uci.slice(0, 2), node.uci.slice(2, 4)] : null,
    sans,
    openingLabel: opening?.name ?? NO_OPENING_TEXT,
    firstMover: 'error' in rootStatus ? 'white' : rootStatus.turn,
    finished: core().judgePosition(tree) !== null,
  };
}

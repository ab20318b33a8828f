// What the review panel derives from a review and the board: the reviewed move matching the
// board, the next error, the evaluation graph's points and clicks, the move tree's rows and the
// free text. The verdicts, accuracies and French words themselves come from the core.
import { core } from '../core/core';
import type { Evaluation } from '../core/types';
import type { GameNode, GameTree } from '../core/types';
import type { GameReview, MoveClassification, ReviewedMove } from '../core/types';

/** The graph's view box. */
export const GRAPH_WIDTH = 400;
export const GRAPH_HEIGHT = 84;

export const NO_MOVE_TEXT = 'Avance avec les flèches pour découvrir les coups.';

const ERROR_VERDICTS: readonly MoveClassification[] = ['inaccuracy', 'mistake', 'blunder', 'missed_win'];
const QUIET_VERDICTS: readonly MoveClassification[] = ['best', 'great', 'brilliant', 'good'];

/** The reviewed move just played on the board: the entry at ply − 1 whose position after it is the board's. */
export function matchedMove(review: GameReview | null, currentPly: number, boardFen: string): ReviewedMove | null {
  if (!review || currentPly <= 0) return null;
  const entry = review.plies[currentPly - 1];
  return entry && entry.fenAfter === boardFen ? entry : null;
}

/** "Erreur suivante": the first error after the current ply, else the first of all; null without errors. */
export function nextErrorPly(review: GameReview | null, currentPly: number): number | null {
  const errors = (review?.plies ?? []).filter((move) => ERROR_VERDICTS.includes(move.classification));
  if (errors.length === 0) return null;
  return (errors.find((move) => move.ply > currentPly) ?? errors[0]).ply;
}

export interface GraphPoint {
  x: number;
  y: number;
  blunder: boolean;
}

/** Ply 0 at mid-height, then one point per reviewed move; White's advantage rises. */
export function graphPoints(plies: readonly ReviewedMove[]): GraphPoint[] {
  const count = Math.max(1, plies.length);
  const points: GraphPoint[] = [{ x: 0, y: GRAPH_HEIGHT / 2, blunder: false }];
  plies.forEach((move, index) => {
    const win = Math.min(96, Math.max(4, move.winPercentWhite));
    points.push({ x: ((index + 1) / count) * GRAPH_WIDTH, y: GRAPH_HEIGHT - (win / 100) * GRAPH_HEIGHT, blunder: move.classification === 'blunder' });
  });
  return points;
}

export function graphCursorX(currentPly: number, plyCount: number): number {
  if (plyCount <= 0) return 0;
  return (Math.min(currentPly, plyCount) / plyCount) * GRAPH_WIDTH;
}

/** The ply a click at `fraction` of the graph's width selects. */
export function plyAtFraction(fraction: number, plyCount: number): number {
  const f = Number.isFinite(fraction) ? Math.min(1, Math.max(0, fraction)) : 0;
  return Math.round(f * plyCount);
}

/** "coup {n}" of a ply: the move number it belongs to. */
export function moveNumberOfPly(ply: number): number {
  return Math.ceil(ply / 2);
}

/** One move of the tree view: its number text ("1.", "2...", or none), its SAN and its verdict dot. */
export interface MoveTreeMove {
  nodeId: string;
  number: string | null;
  san: string;
  dot: MoveClassification | null;
}

/** A line of the tree view: moves in order, each followed by the variations that branch off before it. */
export interface MoveTreeLine {
  items: Array<{ move: MoveTreeMove; variations: MoveTreeLine[] }>;
}

function dotFor(node: GameNode, review: GameReview | null): MoveClassification | null {
  const entry = review?.plies[node.ply - 1];
  if (!entry || entry.fenAfter !== node.fen || QUIET_VERDICTS.includes(entry.classification)) return null;
  return entry.classification;
}

/**
 * The tree from `start` as lines: the first child is the continuation, the others variations
 * drawn after it. Numbers follow the ply from the root: "n." on odd plies, "n..." on even plies
 * only right after a move that had variations; a variation's first move carries none.
 */
export function moveTreeLines(tree: GameTree, review: GameReview | null): MoveTreeLine {
  const nodeOf = (id: string) => tree.getNode(id) as GameNode | null;
  const moveOf = (node: GameNode, forced: boolean, numbered: boolean): MoveTreeMove => {
    let number: string | null = null;
    if (numbered && node.ply % 2 === 1) number = `${moveNumberOfPly(node.ply)}.`;
    else if (numbered && forced) number = `${moveNumberOfPly(node.ply)}...`;
    return { nodeId: node.id, number, san: node.san ?? '', dot: dotFor(node, review) };
  };
  // A loop along each line; only variations recurse, as deep as the user nested them.
  const lineFrom = (parent: GameNode, firstNumbered: boolean, firstForced: boolean): MoveTreeLine => {
    const line: MoveTreeLine = { items: [] };
    let node = parent;
    let forced = firstForced;
    let numbered = firstNumbered;
    for (;;) {
      const [first, ...others] = node.children.map(nodeOf).filter((child): child is GameNode => child !== null && child.san !== null);
      if (!first) break;
      const variations = others.map((variation) => {
        const rest = lineFrom(variation, true, false);
        return { items: [{ move: moveOf(variation, false, false), variations: [] }, ...rest.items] };
      });
      line.items.push({ move: moveOf(first, forced, numbered), variations });
      forced = variations.length > 0;
      numbered = true;
      node = first;
    }
    return line;
  };
  return lineFrom(tree.root(), true, true);
}

/** The verdict card's text when no reviewed move matches the board. */
export function freeText(options: { practiceText: string | null; ply: number; node: GameNode; parentFen: string | null; shown: Evaluation }): string {
  if (options.practiceText && options.ply === 0) return options.practiceText;
  if (options.node.uci && options.parentFen) {
    const words = core().evalWords(options.shown.evalCpWhite, options.shown.mateWhite);
    return `${core().describeMove(options.parentFen, options.node.uci)}. Évaluation : ${words}.`;
  }
  return NO_MOVE_TEXT;
}

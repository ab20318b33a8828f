// The games the board screens show and the engine's view of the shown position. The trees are
// core objects: replacing one deletes the old one. `treeVersion` counts changes made inside a
// tree, so views that read it redraw after each move.
import { signal } from '@preact/signals';
import { core } from '../../core/core';
import type { AnalysisResult, Evaluation, GameTree } from '../../core/types';
import { requestAnalysis } from '../../analysis/analyse_position';
import { PositionAnalysis } from './position_analysis';

export const treeVersion = signal(0);

let analysis: GameTree | null = null;
// The online screen shows an empty tree until the room sends its first state.
let roomPlaceholder: GameTree | null = null;

/** The analysis board's tree (a new one from the initial position at first use). */
export function analysisTree(): GameTree {
  analysis ??= new (core().GameTree)();
  return analysis;
}

/** A new game on the analysis board: the old tree is deleted. */
export function replaceAnalysisTree(tree: GameTree): void {
  if (analysis && analysis !== tree) analysis.delete();
  analysis = tree;
  treeVersion.value++;
}

export function emptyRoomTree(): GameTree {
  roomPlaceholder ??= new (core().GameTree)();
  return roomPlaceholder;
}

export function treeChanged(): void {
  treeVersion.value++;
}

/** The latest engine analysis, tagged by its FEN, and the evaluation last shown beside the board. */
export const latestAnalysis = signal<AnalysisResult | null>(null);
export const shownEvaluation = signal<Evaluation>({ evalCpWhite: 0, mateWhite: null, winPercentWhite: 50 });
export const analysisError = signal<string | null>(null);

let shownFen: string | null = null;
let server = '';

const continuous = new PositionAnalysis(
  (request, signal) => requestAnalysis(server, request.fen, request.movesSan ?? [], request.depth, request.multipv, signal),
  {
    shownFen: () => shownFen,
    onResult: (result) => {
      latestAnalysis.value = result;
      analysisError.value = null;
      const next = core().displayedEvaluation(result.fen, null, result, shownEvaluation.value);
      if (!('error' in next)) shownEvaluation.value = next;
    },
    onError: (error) => {
      analysisError.value = error instanceof Error ? error.message : String(error);
    },
  },
);

/**
 * The position the board screen shows and whether it is to be analysed: depth 13 on the
 * analysis board, 10 in a bot game (3 lines), none otherwise.
 */
export function analyseShownPosition(fen: string | null, movesSan: string[], depth: number, serverUrl: string): void {
  shownFen = fen;
  server = serverUrl;
  continuous.want(fen ? { fen, depth, multipv: 3, movesSan } : null);
}

// The analysis board's game and its review, owned by the shell: opening a game for review (from
// the library, a bot game, a file or pasted text), the review's answer matched to the tree it was
// asked for, the accuracies written back, navigation, the best-move preview, "Recommencer" and
// the on-demand analysis the coach uses.
import { batch, signal, type Signal } from '@preact/signals';
import { core, unwrap } from '../../core/core';
import type { AnalysisResult, AppSettings, Color, CriticalBlunder } from '../../core/types';
import { requestAnalysis } from '../../analysis/analyse_position';
import { requestGameReview } from '../../analysis/game_review';
import { matchedMove, nextErrorPly } from '../../analysis/review_model';
import type { GameReview } from '../../core/types';
import type { GameNode, GameTree } from '../../core/types';
import type { SavedGame } from '../../core/types';
import { analysisTree, latestAnalysis, replaceAnalysisTree, shownEvaluation, treeChanged } from '../board_screen/board_state';
import { playAnalysisMove } from '../board_screen/move_routing';
import type { ScreenId } from '../screens';

export const UNREADABLE_FILE = 'Fichier illisible : aucun coup valide trouvé.';
export const IMPORTED_LABEL = 'Importée';
const ON_DEMAND_DEPTH = 12;

export const review = signal<GameReview | null>(null);
export const reviewLoading = signal(false);
/** Share of the review done (0 to 1) while a local review runs; null when unknown. */
export const reviewProgress = signal<number | null>(null);
export const reviewError = signal<string | null>(null);
export const practiceText = signal<string | null>(null);
export const previewing = signal(false);
export const pastedPgn = signal('');

/** What the session needs from the shell. */
export interface AnalysisLinks {
  serverUrl: () => string;
  orientation: Signal<Color>;
  screen: Signal<ScreenId>;
  games: () => readonly SavedGame[];
  saveGames: (records: SavedGame[]) => void;
  /** Writes fields into a stored entry; a game deleted meanwhile stays deleted. */
  updateGame: (id: string, patch: Partial<SavedGame>) => void;
  /** The coach's conversation starts afresh with a new game. */
  clearConversation?: () => void;
  now?: () => number;
}

let links: AnalysisLinks | null = null;

export function connectAnalysis(shell: AnalysisLinks): void {
  links = shell;
}

function shell(): AnalysisLinks {
  if (!links) throw new Error('Analyse non reliée au shell');
  return links;
}

/** The ply of the board's current node. */
export function currentPly(): number {
  return analysisTree().current().ply;
}

/** The reviewed move the board shows right after, if any. */
export function currentMatchedMove() {
  const tree = analysisTree();
  return matchedMove(review.value, tree.current().ply, tree.current().fen);
}

/**
 * Opens a PGN on the analysis board and reviews it; `saved` is the library entry it came from.
 * The answer is applied only while the board still holds the tree it was asked for.
 */
export function openForReview(pgn: string, saved: SavedGame | null = null): void {
  const links = shell();
  const tree = new (core().GameTree)();
  const loaded = tree.loadPgnMoves(pgn);
  tree.goToStart();
  batch(() => {
    replaceAnalysisTree(tree);
    shownEvaluation.value = core().neutralEvaluation();
    links.orientation.value = saved?.playerColor ?? 'white';
    review.value = null;
    practiceText.value = null;
    previewing.value = false;
    reviewError.value = null;
    reviewProgress.value = null;
    links.screen.value = 'analysis';
  });
  links.clearConversation?.();
  if (typeof loaded !== 'number' || loaded === 0) {
    batch(() => {
      reviewLoading.value = false;
      reviewError.value = typeof loaded === 'number' ? UNREADABLE_FILE : loaded.error;
    });
    return;
  }
  reviewLoading.value = true;
  const stillShown = () => analysisTree() === tree;
  requestGameReview(links.serverUrl(), pgn, undefined, (done, total) => {
    if (stillShown()) reviewProgress.value = total > 0 ? done / total : null;
  }).then(
    (answer) => {
      if (!stillShown()) return;
      batch(() => {
        review.value = answer;
        if (saved) {
          const openingName = saved.openingName ?? answer.opening?.name;
          links.updateGame(saved.id, {
            accuracy: { white: answer.whiteSummary.accuracy, black: answer.blackSummary.accuracy },
            ...(openingName ? { openingName } : {}),
          });
        }
        if (tree.current().ply === 0) tree.goForward();
        treeChanged();
      });
    },
    (error: unknown) => {
      if (!stillShown()) return;
      const message = error instanceof Error && error.message ? error.message : 'erreur serveur';
      reviewError.value = `Bilan impossible : ${message}`;
    },
  ).finally(() => {
    if (!stillShown()) return;
    batch(() => {
      reviewLoading.value = false;
      reviewProgress.value = null;
    });
  });
}

/** A file's text: UTF-8, or Latin-1 (Windows-1252) for the many old databases written in it. */
export function decodePgnBytes(bytes: ArrayBuffer): string {
  try {
    return new TextDecoder('utf-8', { fatal: true }).decode(bytes);
  } catch {
    return new TextDecoder('windows-1252').decode(bytes);
  }
}

/** The library record of an imported file (names from its tags). */
export function importedRecord(text: string, now: number): SavedGame {
  const headers = core().readPgnHeaders(text);
  return {
    id: `import_${now}`,
    timestamp: now,
    playedAt: new Date(now).toLocaleString('fr-FR'),
    mode: 'imported',
    whiteName: headers.white,
    blackName: headers.black,
    resultLabel: headers.result ?? IMPORTED_LABEL,
    pgn: text,
  };
}

function readBytes(file: Blob): Promise<ArrayBuffer> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(reader.result as ArrayBuffer);
    reader.onerror = () => reject(reader.error ?? new Error('Fichier illisible'));
    reader.readAsArrayBuffer(file);
  });
}

/** A chosen .pgn/.txt file: its library entry found or made (only when it holds a move), then its review. */
export async function openPgnFile(file: Blob): Promise<void> {
  const links = shell();
  const text = decodePgnBytes(await readBytes(file));
  let record = links.games().find((game) => game.pgn === text) ?? null;
  if (!record) {
    const probe = new (core().GameTree)();
    const loaded = probe.loadPgnMoves(text);
    probe.delete();
    if (typeof loaded === 'number' && loaded > 0) {
      record = importedRecord(text, (links.now ?? Date.now)());
      links.saveGames([record]);
    }
  }
  openForReview(text, record);
}

/** "Lancer le bilan de la partie": the board's own moves, as PGN, without a saved game. */
export function reviewBoardGame(): void {
  openForReview(analysisTree().toPgn());
}

/** What practising a position needs of a diagnostic's blunder. */
export type PracticePosition = Pick<CriticalBlunder, 'fenBefore' | 'playerColor' | 'gameLabel' | 'moveNumber' | 'playedSan'>;

/** The instruction shown at the root of a practice position, the move in the chosen notation. */
export function practicePrompt(position: PracticePosition, notation: AppSettings['notation']): string {
  const move = notation === 'fr' ? core().toFrenchNotation(position.playedSan) : position.playedSan;
  return `${position.gameLabel}, coup ${position.moveNumber}. À toi de trouver mieux que ${move}.`;
}

/**
 * A blunder to practise: a new tree rooted at the position before it, seen from the player's
 * side, nothing reviewed. Throws with the core's French text when the position is unusable (the
 * board is then left as it was).
 */
export function practisePosition(position: PracticePosition, notation: AppSettings['notation']): void {
  const links = shell();
  const tree = unwrap(core().GameTree.create(position.fenBefore));
  batch(() => {
    replaceAnalysisTree(tree);
    shownEvaluation.value = core().neutralEvaluation();
    links.orientation.value = position.playerColor;
    review.value = null;
    reviewError.value = null;
    reviewLoading.value = false;
    reviewProgress.value = null;
    previewing.value = false;
    practiceText.value = practicePrompt(position, notation);
    links.screen.value = 'analysis';
  });
  links.clearConversation?.();
}

/** "Recommencer": a fresh board at the start position, nothing reviewed. */
export function restartAnalysis(): void {
  batch(() => {
    replaceAnalysisTree(new (core().GameTree)());
    shownEvaluation.value = core().neutralEvaluation();
    review.value = null;
    practiceText.value = null;
    reviewError.value = null;
    reviewLoading.value = false;
    reviewProgress.value = null;
    previewing.value = false;
  });
}

function moved(): void {
  batch(() => {
    previewing.value = false;
    treeChanged();
  });
}

export function goToStart(): void {
  analysisTree().goToStart();
  moved();
}

export function goBack(): void {
  analysisTree().goBack();
  moved();
}

export function goForward(): void {
  analysisTree().goForward();
  moved();
}

export function goToEnd(): void {
  analysisTree().goToEnd();
  moved();
}

/** Ply n of the main line from the start. */
export function selectPly(ply: number): void {
  const tree = analysisTree();
  tree.goToStart();
  for (let i = 0; i < ply; i += 1) tree.goForward();
  moved();
}

export function selectNode(id: string): void {
  if (analysisTree().selectNode(id)) moved();
}

export function goToNextError(): void {
  const ply = nextErrorPly(review.value, currentPly());
  if (ply !== null) selectPly(ply);
}

export function togglePreview(): void {
  previewing.value = !previewing.value && currentMatchedMove() !== null;
}

/** "Essayer ce coup": back one ply, then the best move as a variation (or its existing line). */
export function tryBestMove(): void {
  const matched = currentMatchedMove();
  if (!matched) return;
  const tree = analysisTree();
  tree.goBack();
  tree.playUci(matched.bestUci);
  moved();
}

/** A move made on the analysis board (both colours move), then its sound; null when illegal. */
export function playBoardMove(uci: string): GameNode | null {
  return playAnalysisMove(analysisTree(), uci, moved);
}

/**
 * The analysis of the board's position for the coach and the hints: the current one when it
 * matches, else a new depth-12 search with 3 lines; null on failure.
 */
export async function onDemandAnalysis(tree: GameTree = analysisTree()): Promise<AnalysisResult | null> {
  const node = tree.current();
  const current = latestAnalysis.value;
  if (current && current.fen === node.fen) return current;
  const sans = tree.getPathToCurrent().flatMap((step) => (step.san ? [step.san] : []));
  try {
    const result = await requestAnalysis(shell().serverUrl(), node.fen, sans, ON_DEMAND_DEPTH, 3);
    latestAnalysis.value = result;
    return result;
  } catch {
    return null;
  }
}

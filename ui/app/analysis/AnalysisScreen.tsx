// The analysis screen: the analysis board (both colours move, continuous analysis that deepens
// while the position stays, the engine's arrow), the review of a loaded game with its preview of
// the best move, the arrow keys, "Jouer d'ici" and "Recommencer".
import { Play, RotateCcw } from 'lucide-preact';
import { useEffect, useState } from 'preact/hooks';
import { isDesktop } from '../../bridge/runtime';
import { core } from '../../core/core';
import type { ChatMessage, Color, Evaluation } from '../../core/types';
import { CoachChatPanel } from '../../coach/CoachChatPanel';
import { freeText, matchedMove } from '../../analysis/review_model';
import { EngineTab } from '../../analysis/review_panel/EngineTab';
import { MoveTree } from '../../analysis/review_panel/MoveTree';
import { ReviewPanel } from '../../analysis/review_panel/ReviewPanel';
import type { BoardShape } from '../../library/board/BoardView';
import { BoardScreenLayout } from '../board_screen/BoardScreenLayout';
import { analyseShownPosition, analysisTree, latestAnalysis, shownEvaluation, treeVersion } from '../board_screen/board_state';
import { materialOf, sideMaterial } from '../board_screen/material';
import { AVATAR_AMBER, AVATAR_SLATE } from '../board_screen/PlayerBar';
import { shownGame } from '../board_screen/shown_game';
import {
  goBack, goForward, goToEnd, goToNextError, goToStart, openForReview, pastedPgn, playBoardMove, practiceText, previewing,
  restartAnalysis, review, reviewBoardGame, reviewError, reviewLoading, reviewProgress, selectNode, selectPly, togglePreview,
  tryBestMove,
} from './analysis_session';
import { ExportActions } from './ExportActions';
import { choosePgnFile } from './pgn_file_chooser';
import { keyBelongsElsewhere } from './board_keys';

/**
 * The continuous analysis starts at 13 and deepens while the board stays on the position: to the
 * local engine's cap on the desktop, one step further on the shared server of the web mirror.
 */
export const LOCAL_DEPTHS: readonly number[] = [13, 18, 22];
export const SERVER_DEPTHS: readonly number[] = [13, 18];

export interface AnalysisScreenLinks {
  orientation: Color;
  serverUrl: string;
  showEngineArrows: boolean;
  notation: 'fr' | 'en';
  board: {
    boardTheme: string;
    coordinates: boolean;
    showDests: boolean;
    highlightLastMove: boolean;
    animationMs: number;
    autoQueen: boolean;
  };
  onFlip: () => void;
  onPlayFromHere: (fen: string, side: Color) => void;
  coach: { messages: ChatMessage[]; loading: boolean; onAsk: (question: string) => void };
}

export const REVIEWED_MOVE_SUGGESTIONS = ['Pourquoi ce verdict ?', 'Quel était le bon plan ?', 'Que retenir de ce coup ?'];
export const BOARD_SUGGESTIONS = ['Quel est le plan ici ?', 'Qui est mieux et pourquoi ?'];

/**
 * The analysis of the shown position, deepened step by step while the FEN stays (not while a
 * review runs, which needs the engine more); answers the depth of the shown lines.
 */
function useDeepeningAnalysis(fen: string | null, sans: string[], serverUrl: string, paused: boolean): number | null {
  const depths = isDesktop ? LOCAL_DEPTHS : SERVER_DEPTHS;
  const [asked, setAsked] = useState<{ fen: string | null; step: number }>({ fen, step: 0 });
  const step = asked.fen === fen ? asked.step : 0;
  const result = latestAnalysis.value;
  const reached = fen !== null && result?.fen === fen && asked.fen === fen ? depths[step] : null;
  useEffect(() => {
    if (asked.fen !== fen) setAsked({ fen, step: 0 });
    analyseShownPosition(fen, sans, depths[step], serverUrl);
  }, [fen, step, serverUrl]);
  useEffect(() => {
    // The search for this depth is in: the next one starts, up to the deepest.
    if (!paused && reached !== null && step + 1 < depths.length) setAsked({ fen, step: step + 1 });
  }, [reached, step, paused]);
  useEffect(() => () => analyseShownPosition(null, [], depths[0], serverUrl), []);
  return reached;
}

export function AnalysisScreen(links: AnalysisScreenLinks) {
  void treeVersion.value;
  const tree = analysisTree();
  const game = shownGame(tree);
  const node = tree.current();
  const ply = node.ply;
  const loaded = review.value;
  const matched = matchedMove(loaded, ply, game.fen);
  const preview = previewing.value && matched !== null;
  const depth = useDeepeningAnalysis(game.finished ? null : game.fen, game.sans, links.serverUrl, reviewLoading.value);
  const analysis = latestAnalysis.value;
  const analysisHere = analysis && analysis.fen === game.fen ? analysis : null;

  // The bar prefers the reviewed move's evaluation over the engine's, and keeps its last value.
  const reviewed = matched ? { fen: matched.fenAfter, evalCpWhite: matched.evalCpWhite, mateWhite: matched.mateWhite, winPercentWhite: matched.winPercentWhite } : null;
  const evaluation = core().displayedEvaluation(game.fen, reviewed, analysisHere, shownEvaluation.value);
  const shown: Evaluation = 'error' in evaluation ? shownEvaluation.value : evaluation;
  useEffect(() => {
    if (shown !== shownEvaluation.value) shownEvaluation.value = shown;
  }, [shown.evalCpWhite, shown.mateWhite, shown.winPercentWhite]);

  // The preview ends with any change of position.
  useEffect(() => {
    previewing.value = false;
  }, [game.fen]);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'ArrowLeft' && event.key !== 'ArrowRight') return;
      if (keyBelongsElsewhere(event)) return;
      event.preventDefault();
      if (event.key === 'ArrowLeft') goBack();
      else goForward();
    };
    globalThis.addEventListener('keydown', onKey);
    return () => globalThis.removeEventListener('keydown', onKey);
  }, []);

  let shapes: BoardShape[] = [];
  if (preview && matched) {
    shapes = [
      { orig: matched.uci.slice(0, 2), dest: matched.uci.slice(2, 4), brush: 'red' },
      { orig: matched.bestUci.slice(0, 2), dest: matched.bestUci.slice(2, 4), brush: 'green' },
    ];
  } else if (!loaded && links.showEngineArrows && analysisHere && ply > 0 && analysisHere.lines[0]) {
    const best = analysisHere.lines[0].bestUci;
    shapes = [{ orig: best.slice(0, 2), dest: best.slice(2, 4), brush: 'green' }];
  }

  const balance = materialOf(game.fen);
  const bar = (side: Color) => {
    const accuracy = loaded ? (side === 'white' ? loaded.whiteSummary : loaded.blackSummary).accuracy : null;
    return {
      name: loaded ? loaded.headers[side] : side === 'white' ? 'Blancs' : 'Noirs',
      badge: accuracy === null ? null : `${Math.round(accuracy * 10) / 10}%`,
      avatar: { kind: 'knight' as const, color: side === 'white' ? AVATAR_AMBER : AVATAR_SLATE },
      toMove: !game.finished && game.status.turn === side,
      material: sideMaterial(balance, side),
    };
  };

  // While previewing no piece moves.
  const onMove = (uci: string) => {
    if (!preview) playBoardMove(uci);
  };

  const parent = node.parentId ? tree.getNode(node.parentId) : null;
  const text = freeText({ practiceText: practiceText.value, ply, node, parentFen: parent?.fen ?? null, shown });
  const hasMoves = tree.root().children.length > 0;

  return (
    <BoardScreenLayout
      orientation={links.orientation}
      bars={{ white: bar('white'), black: bar('black') }}
      evaluation={shown}
      openingLabel={game.openingLabel}
      onFlip={links.onFlip}
      board={{
        fen: preview && matched ? matched.fenBefore : game.fen,
        turnColor: preview && matched ? matched.mover : game.status.turn,
        movableColor: preview ? 'none' : 'both',
        dests: game.dests,
        lastMove: preview ? null : game.lastMove,
        check: preview ? false : game.status.isCheck,
        theme: links.board.boardTheme,
        coordinates: links.board.coordinates,
        showDests: links.board.showDests,
        highlightLastMove: links.board.highlightLastMove,
        animationMs: links.board.animationMs,
        autoQueen: links.board.autoQueen,
        shapes,
        onMove,
      }}
    >
      <section class="board-panel card" data-board-panel="analysis">
        <ReviewPanel
          review={loaded}
          loading={reviewLoading.value}
          progress={reviewProgress.value}
          error={reviewError.value}
          hasMoves={hasMoves}
          practiceText={practiceText.value}
          currentPly={ply}
          matched={matched}
          freeText={text}
          previewing={preview}
          onTogglePreview={togglePreview}
          onPlayBest={tryBestMove}
          onImport={choosePgnFile}
          onRunReview={reviewBoardGame}
          onStart={goToStart}
          onBack={goBack}
          onForward={goForward}
          onEnd={goToEnd}
          onSelectPly={selectPly}
          onNextError={goToNextError}
          movesTab={
            <>
              <MoveTree tree={tree} review={loaded} notation={links.notation} onSelect={selectNode} />
              <div class="button-row tree-actions">
                <button type="button" class="button primary" onClick={() => links.onPlayFromHere(game.fen, game.status.turn)}>
                  <Play size={16} /> Jouer d'ici
                </button>
                <button type="button" class="button" onClick={restartAnalysis}>
                  <RotateCcw size={16} /> Recommencer
                </button>
              </div>
              <ExportActions fen={game.fen} pgn={() => tree.toPgn()} />
            </>
          }
          coachTab={
            <CoachChatPanel
              messages={links.coach.messages}
              loading={links.coach.loading}
              suggestions={matched ? REVIEWED_MOVE_SUGGESTIONS : BOARD_SUGGESTIONS}
              onAsk={links.coach.onAsk}
            />
          }
          engineTab={
            <EngineTab
              analysis={analysisHere}
              depth={depth}
              boardFen={game.fen}
              notation={links.notation}
              pasted={pastedPgn.value}
              onPaste={(value) => (pastedPgn.value = value)}
              onAnalysePasted={() => openForReview(pastedPgn.value)}
            />
          }
        />
      </section>
    </BoardScreenLayout>
  );
}

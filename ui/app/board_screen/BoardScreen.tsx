// The three board screens of the shell around one layout: what the board is given on each draw,
// where its moves go, the player bars, the evaluation bar and the continuous analysis. A screen
// whose game lives elsewhere (the bot match) hands its game in as a source; the room's screen
// shows a game at its start until the room client brings its own.
import type { ComponentChildren } from 'preact';
import { useEffect } from 'preact/hooks';
import type { Color, GameTree } from '../../core/types';
import { useBoardShell } from './board_shell';
import { BoardScreenLayout } from './BoardScreenLayout';
import { MoveList } from './MoveList';
import { materialOf, sideMaterial } from './material';
import { playAnalysisMove, routeBoardMove, type BoardScreenId } from './move_routing';
import { AVATAR_AMBER, AVATAR_SLATE, type PlayerBarProps } from './PlayerBar';
import { analyseShownPosition, analysisTree, emptyRoomTree, shownEvaluation, treeChanged, treeVersion } from './board_state';
import { shownGame, type ShownGame } from './shown_game';
import type { BoardShape, MovableColor } from '../../library/board/BoardView';

/**
 * What a screen whose game lives elsewhere (the bot match, the room) hands to the board screen:
 * its tree, who may move, where moves go, its bars, marks and analysis depth.
 */
export interface BoardSource {
  tree: GameTree;
  movable: MovableColor;
  onMove: (uci: string) => void;
  bars?: (game: ShownGame) => Record<Color, BarInputs>;
  shapes?: BoardShape[];
  /** Evaluation bar beside the board. */
  showEval?: boolean;
  /** Depth of the continuous analysis, or null for none (e.g. while the bot thinks). */
  analysisDepth?: number | null;
  emptyMovesText?: string;
}

export interface BoardScreenProps {
  screen: BoardScreenId;
  title: string;
  source?: BoardSource | null;
  /**
   * The screen's own panel. A panel that places the move list itself is a function given the
   * list; otherwise the list follows the panel in a card of its own.
   */
  children?: ComponentChildren | ((moveList: ComponentChildren) => ComponentChildren);
}

const ANALYSIS_DEPTH = 13;
const EMPTY_MOVES: Record<BoardScreenId, string> = {
  bot_match: 'Joue ton premier coup !',
  multiplayer_match: 'Les Blancs commencent !',
  analysis: 'Les Blancs commencent !',
};

function shownTree(screen: BoardScreenId): GameTree {
  // Without a source (no bot match yet, the room) the screen shows a game at its start.
  return screen === 'analysis' ? analysisTree() : emptyRoomTree();
}

function movable(screen: BoardScreenId): MovableColor {
  return screen === 'analysis' ? 'both' : 'none';
}

export type BarInputs = Omit<PlayerBarProps, 'width' | 'side'>;

function plainBars(game: ShownGame): Record<Color, BarInputs> {
  const balance = materialOf(game.fen);
  const bar = (side: Color): BarInputs => ({
    name: side === 'white' ? 'Blancs' : 'Noirs',
    avatar: { kind: 'knight', color: side === 'white' ? AVATAR_AMBER : AVATAR_SLATE },
    toMove: !game.finished && game.status.turn === side,
    material: sideMaterial(balance, side),
  });
  return { white: bar('white'), black: bar('black') };
}

export function BoardScreen({ screen, title, source, children }: BoardScreenProps) {
  const { orientation, playerName, serverUrl, settings } = useBoardShell();
  void treeVersion.value;
  void playerName.value;
  const tree = source?.tree ?? shownTree(screen);
  const game = shownGame(tree);
  const board = settings.value;
  const showEval = source ? source.showEval === true : screen === 'analysis';
  const depth = source ? (source.analysisDepth ?? null) : screen === 'analysis' ? ANALYSIS_DEPTH : null;

  useEffect(() => {
    const wanted = depth !== null && !game.finished;
    analyseShownPosition(wanted ? game.fen : null, game.sans, depth ?? ANALYSIS_DEPTH, serverUrl.value);
  }, [screen, game.fen, game.finished, depth, serverUrl.value]);
  useEffect(() => () => analyseShownPosition(null, [], ANALYSIS_DEPTH, serverUrl.value), []);

  // One handler per screen: the move is played once, there.
  const onMove = (uci: string) =>
    routeBoardMove(screen, uci, {
      analysis: source ? source.onMove : (move) => playAnalysisMove(analysisTree(), move, treeChanged),
      bot_match: source?.onMove,
      multiplayer_match: source?.onMove,
    });

  const moveList = (
    <MoveList sans={game.sans} notation={board.notation} emptyText={source?.emptyMovesText ?? EMPTY_MOVES[screen]} firstMover={game.firstMover} />
  );

  return (
    <BoardScreenLayout
      orientation={orientation.value}
      bars={source?.bars ? source.bars(game) : plainBars(game)}
      evaluation={showEval ? shownEvaluation.value : null}
      openingLabel={game.openingLabel}
      onFlip={() => (orientation.value = orientation.value === 'white' ? 'black' : 'white')}
      board={{
        fen: game.fen,
        turnColor: game.status.turn,
        movableColor: source ? source.movable : movable(screen),
        dests: game.dests,
        lastMove: game.lastMove,
        check: game.status.isCheck,
        theme: board.boardTheme,
        coordinates: board.coordinates,
        showDests: board.showDests,
        highlightLastMove: board.highlightLastMove,
        animationMs: board.animationMs,
        autoQueen: board.autoQueen,
        shapes: source?.shapes ?? [],
        onMove,
      }}
    >
      <section class="board-panel card" data-board-panel={screen}>
        <h2 class="board-panel-title">{title}</h2>
        {typeof children === 'function' ? children(moveList) : children}
      </section>
      {typeof children !== 'function' && <section class="board-panel card">{moveList}</section>}
    </BoardScreenLayout>
  );
}

// The layout shared by the board screens: the board column (player bar, evaluation bar and board,
// player bar) and the side panel with the opening line, the flip button and the screen's panel.
import type { ComponentChildren } from 'preact';
import { EvalBar } from '../../analysis/EvalBar';
import type { Color, Evaluation } from '../../core/types';
import { BoardView, type BoardViewProps } from '../../library/board/BoardView';
import { PLAYER_BAR_EXTRA_PX } from '../../library/board/board_size';
import { FlipVerticalIcon } from './icons';
import { PlayerBar, type PlayerBarProps } from './PlayerBar';
import { useBoardSide } from './use_board_side';
import './board_screen.css';

export interface BoardScreenLayoutProps {
  orientation: Color;
  /** Both sides' bars; the orientation's side goes below the board. */
  bars: Record<Color, Omit<PlayerBarProps, 'width' | 'side'>>;
  /** The evaluation shown beside the board, or null on screens without it. */
  evaluation: Evaluation | null;
  board: Omit<BoardViewProps, 'size' | 'orientation'>;
  openingLabel: string;
  onFlip: () => void;
  children?: ComponentChildren;
}

export function BoardScreenLayout({ orientation, bars, evaluation, board, openingLabel, onFlip, children }: BoardScreenLayoutProps) {
  const side = useBoardSide(evaluation !== null);
  const top: Color = orientation === 'white' ? 'black' : 'white';
  const barWidth = side + PLAYER_BAR_EXTRA_PX;
  return (
    <div class="board-screen">
      <section class="board-column">
        <PlayerBar side={top} width={barWidth} {...bars[top]} />
        <div class="board-row-shared">
          {evaluation && (
            <div class="board-eval" style={{ height: `${side}px` }}>
              <EvalBar {...evaluation} orientation={orientation} />
            </div>
          )}
          <BoardView {...board} orientation={orientation} size={side} />
        </div>
        <PlayerBar side={orientation} width={barWidth} {...bars[orientation]} />
      </section>
      <aside class="board-side-panel">
        <div class="opening-line">
          <span class="opening-name" data-opening>
            {openingLabel}
          </span>
          <button type="button" class="ghost-button" title="Retourner l'échiquier" aria-label="Retourner l'échiquier" onClick={onFlip}>
            <FlipVerticalIcon />
          </button>
        </div>
        {children}
      </aside>
    </div>
  );
}

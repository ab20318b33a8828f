// The board's side for the current window, following window resizes.
import { useEffect, useState } from 'preact/hooks';
import { BOARD_MIN_PX, boardSide } from '../../library/board/board_size';

// Room taken beside the board in the layout: page padding, the side panel from 1024 px, the
// evaluation bar and the gaps.
const PAGE_PADDING_PX = 24;
const SIDE_PANEL_PX = 420;
const COLUMN_GAP_PX = 24;
const EVAL_BAR_PX = 28 + 10;
const LAYOUT_MAX_PX = 1400;
const ROW_BREAKPOINT_PX = 1024;

/** The size rule, also kept inside the room the board column has, so nothing overflows. */
export function boardSideInLayout(width: number, height: number, withEval: boolean): number {
  const content = Math.min(LAYOUT_MAX_PX, width) - 2 * PAGE_PADDING_PX;
  const column = width >= ROW_BREAKPOINT_PX ? content - SIDE_PANEL_PX - COLUMN_GAP_PX : content;
  const room = Math.floor((column - (withEval ? EVAL_BAR_PX : 0)) / 8) * 8;
  return Math.max(BOARD_MIN_PX, Math.min(boardSide(width, height), room));
}

function windowSize(): [number, number] {
  return [document.documentElement.clientWidth || window.innerWidth, window.innerHeight];
}

export function useBoardSide(withEval: boolean): number {
  const [size, setSize] = useState(windowSize);
  useEffect(() => {
    const update = () => setSize(windowSize());
    window.addEventListener('resize', update);
    return () => window.removeEventListener('resize', update);
  }, []);
  return boardSideInLayout(size[0], size[1], withEval);
}

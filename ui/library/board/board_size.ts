// The board's side in pixels for a window size: the smallest of 720, 92 % of the width less 48
// and the height less 290, never below 280, rounded down to a multiple of 8 so that squares
// fall on whole pixels.
export const BOARD_MAX_PX = 720;
export const BOARD_MIN_PX = 280;

export function boardSide(windowWidth: number, windowHeight: number): number {
  const side = Math.min(BOARD_MAX_PX, windowWidth * 0.92 - 48, windowHeight - 290);
  return Math.floor(Math.max(BOARD_MIN_PX, side) / 8) * 8;
}

/** Player bars are this much wider than the board (never wider than their container). */
export const PLAYER_BAR_EXTRA_PX = 42;

// In the desktop window the checks cannot reach into the page: the lab writes what it sees (the
// board's box for the pointer, the moves, sounds and analyses, the widget's pieces, the clock)
// into the native store whenever it changes, one write at a time.
import { nativeStoreWrite } from '../../../bridge/runtime';

export const BOARD_REPORT_KEY = 'pawnforge_board_window_v1';

function placement(): string {
  const letters: Record<string, string> = { pawn: 'p', knight: 'n', bishop: 'b', rook: 'r', queen: 'q', king: 'k' };
  const grid = Array.from({ length: 8 }, () => Array<string>(8).fill(''));
  for (const piece of document.querySelectorAll<HTMLElement & { cgKey?: string }>('cg-board piece')) {
    if (!piece.cgKey || piece.classList.contains('ghost') || piece.classList.contains('fading')) continue;
    const role = Object.keys(letters).find((name) => piece.classList.contains(name));
    if (!role) continue;
    const letter = piece.classList.contains('white') ? letters[role].toUpperCase() : letters[role];
    grid[8 - Number(piece.cgKey[1])][piece.cgKey.charCodeAt(0) - 97] = letter;
  }
  return grid.map((row) => row.map((cell) => cell || '1').join('').replace(/1+/g, (ones) => String(ones.length))).join('/');
}

function snapshot(record: object): string {
  const board = document.querySelector('.board-view')?.getBoundingClientRect();
  const clock = document.querySelector('[data-player-bar="white"] .match-clock');
  return JSON.stringify({
    ...record,
    board: board ? { x: board.x, y: board.y, width: board.width, height: board.height } : null,
    widget: document.querySelector('cg-container')?.getBoundingClientRect().width ?? null,
    viewport: { width: window.innerWidth, height: window.innerHeight },
    placement: placement(),
    animating: document.querySelector('cg-board piece.anim') !== null,
    clock: clock ? { text: clock.textContent, tone: clock.getAttribute('data-clock-tone'), background: getComputedStyle(clock).backgroundColor } : null,
    evalLabel: document.querySelector('[data-eval-label]')?.getAttribute('data-eval-label') ?? null,
  });
}

export function reportToDesktopStore(record: object): void {
  let written = '';
  let writing = false;
  const tick = async () => {
    if (writing) return;
    const next = snapshot(record);
    if (next === written) return;
    writing = true;
    try {
      await nativeStoreWrite(BOARD_REPORT_KEY, next);
      written = next;
    } catch (error) {
      console.error(error);
    } finally {
      writing = false;
    }
  };
  setInterval(() => void tick(), 150);
}

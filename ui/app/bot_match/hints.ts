// The two engine hints of a bot game, without a language model: "Un indice" circles the piece to
// move, "La solution" names the move and draws it. A hint belongs to the position it was given
// for and disappears with it.
import { signal } from '@preact/signals';
import { core } from '../../core/core';
import type { AnalysisResult } from '../../core/types';
import type { BoardShape } from '../../library/board/BoardView';

export const NO_ENGINE_LINE = 'Le moteur ne répond pas.';

export interface HintState {
  fen: string;
  level: 1 | 2;
  text: string;
  shapes: BoardShape[];
}

export const hint = signal<HintState | null>(null);

/** The hint shown for `fen`, if it is the one the board shows. */
export function hintFor(fen: string): HintState | null {
  return hint.value && hint.value.fen === fen ? hint.value : null;
}

export function hintButtonLabel(fen: string): string {
  return hintFor(fen) ? 'La solution' : 'Un indice';
}

/** The next hint for `fen` from the board's analysis (or a new one); the board may have moved on meanwhile. */
export async function giveHint(fen: string, analyse: () => Promise<AnalysisResult | null>, shownFen: () => string): Promise<void> {
  const level: 1 | 2 = hintFor(fen) ? 2 : 1;
  const analysis = await analyse();
  if (shownFen() !== fen) return;
  const best = analysis && analysis.fen === fen ? [...analysis.lines].sort((a, b) => a.multipv - b.multipv)[0] : undefined;
  if (!best) {
    hint.value = { fen, level, text: NO_ENGINE_LINE, shapes: [] };
    return;
  }
  const from = best.bestUci.slice(0, 2);
  hint.value =
    level === 1
      ? { fen, level, text: `Regarde ta pièce entourée, en ${from}.`, shapes: [{ orig: from, brush: 'yellow' }] }
      : { fen, level, text: `${core().describeMove(fen, best.bestUci)}.`, shapes: [{ orig: from, dest: best.bestUci.slice(2, 4), brush: 'green' }] };
}

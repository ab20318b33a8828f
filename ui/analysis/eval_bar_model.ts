// What the evaluation bar draws for an evaluation and a board orientation.
import type { Color, Evaluation } from '../core/types';

export interface EvalBarModel {
  /** White's share of the bar, in percent. */
  whiteShare: number;
  label: string;
  /** The label sits at the bottom end of the bar (else at the top). */
  labelAtBottom: boolean;
  /** The label sits on White's light part (dark text), else on Black's dark part (light text). */
  labelOnWhite: boolean;
  title: string;
}

export function evalBarLabel({ evalCpWhite, mateWhite }: Pick<Evaluation, 'evalCpWhite' | 'mateWhite'>): string {
  if (mateWhite !== null) return mateWhite === 0 ? '#' : `M${Math.abs(mateWhite)}`;
  return `${evalCpWhite >= 0 ? '+' : ''}${(evalCpWhite / 100).toFixed(1)}`;
}

export function evalBarModel(evaluation: Evaluation, orientation: Color): EvalBarModel {
  const { evalCpWhite, mateWhite, winPercentWhite } = evaluation;
  const whiteShare = mateWhite !== null ? (evalCpWhite > 0 ? 100 : 0) : Math.min(97, Math.max(3, winPercentWhite));
  const whiteAhead = evalCpWhite >= 0;
  // The label sits at the leading side's end of the bar, on that side's colour.
  const labelAtBottom = orientation === 'white' ? whiteAhead : !whiteAhead;
  const label = evalBarLabel(evaluation);
  return { whiteShare, label, labelAtBottom, labelOnWhite: whiteAhead, title: `Évaluation Stockfish : ${label}` };
}

// The narrow vertical evaluation bar beside the board: White's share light, Black's dark, White
// at the bottom when the board shows White at the bottom.
import type { Color, Evaluation } from '../core/types';
import { evalBarModel } from './eval_bar_model';

export interface EvalBarProps extends Evaluation {
  orientation: Color;
}

export function EvalBar({ evalCpWhite, mateWhite, winPercentWhite, orientation }: EvalBarProps) {
  const bar = evalBarModel({ evalCpWhite, mateWhite, winPercentWhite }, orientation);
  const whiteAtBottom = orientation === 'white';
  return (
    <div class={`eval-bar ${whiteAtBottom ? 'white-bottom' : 'white-top'}`} title={bar.title} role="img" aria-label={bar.title}>
      <div class="eval-bar-white" style={{ height: `${bar.whiteShare}%` }} data-share={bar.whiteShare} />
      <span
        class={`eval-bar-label ${bar.labelAtBottom ? 'at-bottom' : 'at-top'} ${bar.labelOnWhite ? 'on-white' : 'on-black'}`}
        data-eval-label={bar.label}
      >
        {bar.label}
      </span>
    </div>
  );
}

// The evaluation of every reviewed move as a curve (White's advantage up), blunders as red dots,
// the current ply as a cursor; a click selects the ply under it.
import { GRAPH_HEIGHT, GRAPH_WIDTH, graphCursorX, graphPoints, moveNumberOfPly, plyAtFraction } from '../review_model';
import type { ReviewedMove } from '../../core/types';

export interface EvalGraphProps {
  plies: readonly ReviewedMove[];
  currentPly: number;
  onSelectPly: (ply: number) => void;
}

export function EvalGraph({ plies, currentPly, onSelectPly }: EvalGraphProps) {
  const points = graphPoints(plies);
  const curve = points.map((p, i) => `${i === 0 ? 'M' : 'L'}${p.x.toFixed(2)},${p.y.toFixed(2)}`).join(' ');
  const last = points[points.length - 1];
  const area = `${curve} L${last.x.toFixed(2)},${GRAPH_HEIGHT} L0,${GRAPH_HEIGHT} Z`;
  const cursor = graphCursorX(currentPly, plies.length);
  const onClick = (event: MouseEvent) => {
    const box = (event.currentTarget as Element).getBoundingClientRect();
    onSelectPly(plyAtFraction(box.width > 0 ? (event.clientX - box.left) / box.width : 0, plies.length));
  };
  return (
    <div class="eval-graph" data-eval-graph>
      <div class="eval-graph-head">
        <span>Clique sur la courbe pour aller à un moment</span>
        <span data-graph-move>Coup {moveNumberOfPly(currentPly)}</span>
      </div>
      <svg viewBox={`0 0 ${GRAPH_WIDTH} ${GRAPH_HEIGHT}`} preserveAspectRatio="none" onClick={onClick} role="img" aria-label="Courbe d'évaluation">
        <path d={area} fill="rgba(226, 232, 240, 0.22)" stroke="none" />
        <line x1="0" y1={GRAPH_HEIGHT / 2} x2={GRAPH_WIDTH} y2={GRAPH_HEIGHT / 2} stroke="rgba(255, 255, 255, 0.15)" stroke-dasharray="3 3" vector-effect="non-scaling-stroke" />
        <path d={curve} fill="none" stroke="#f59e0b" stroke-width="2" vector-effect="non-scaling-stroke" />
        <line x1={cursor} y1="0" x2={cursor} y2={GRAPH_HEIGHT} stroke="#f59e0b" stroke-width="1.8" vector-effect="non-scaling-stroke" data-graph-cursor={cursor.toFixed(2)} />
      </svg>
      {/* Round dots drawn over the stretched curve, placed in percentages so they stay round. */}
      <div class="eval-graph-dots">
        {points.filter((p) => p.blunder).map((p) => (
          <span class="eval-graph-dot" key={p.x} style={{ left: `${(p.x / GRAPH_WIDTH) * 100}%`, top: `${(p.y / GRAPH_HEIGHT) * 100}%` }} data-blunder-dot />
        ))}
      </div>
    </div>
  );
}

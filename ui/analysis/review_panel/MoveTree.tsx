// The analysis tree as text: the main line with its numbers, each variation an indented block
// after the move it replaces, the current move in amber, verdict dots before weak moves.
import { useKeepCurrentInView } from '../../app/board_screen/keep_in_view';
import { shownSan, type Notation } from '../../app/board_screen/MoveList';
import { core } from '../../core/core';
import type { GameTree } from '../../core/types';
import { moveTreeLines, type MoveTreeLine } from '../review_model';
import type { GameReview } from '../../core/types';

export interface MoveTreeProps {
  tree: GameTree;
  review: GameReview | null;
  notation: Notation;
  onSelect: (nodeId: string) => void;
}

function Line({ line, current, notation, onSelect }: { line: MoveTreeLine; current: string; notation: Notation; onSelect: (id: string) => void }) {
  return (
    <>
      {line.items.map(({ move, variations }) => (
        <>
          <span class="tree-step">
          {move.number && <span class="tree-number">{move.number} </span>}
          <button
            type="button"
            class={`tree-move ${move.nodeId === current ? 'current' : ''}`}
            data-node={move.nodeId}
            data-current={move.nodeId === current ? 'true' : undefined}
            onClick={() => onSelect(move.nodeId)}
          >
            {move.dot && <span class="verdict-dot" style={{ background: core().classificationStyle(move.dot).dot }} data-dot={move.dot} />}
            {shownSan(move.san, notation)}
          </button>
          </span>{' '}
          {variations.map((variation) => (
            <span class="tree-variation" key={variation.items[0]?.move.nodeId}>
              <Line line={variation} current={current} notation={notation} onSelect={onSelect} />
            </span>
          ))}
        </>
      ))}
    </>
  );
}

export function MoveTree({ tree, review, notation, onSelect }: MoveTreeProps) {
  const current = tree.current().id;
  const box = useKeepCurrentInView<HTMLDivElement>('.tree-move.current', current);
  const lines = moveTreeLines(tree, review);
  if (lines.items.length === 0) return <p class="move-list-empty">Les Blancs commencent !</p>;
  return (
    <div class="move-tree" data-move-tree ref={box}>
      <Line line={lines} current={current} notation={notation} onSelect={onSelect} />
    </div>
  );
}

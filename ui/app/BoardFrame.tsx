// The place of the board on the board screens: an empty frame of the board's size until the board
// view is wired in.
import type { ComponentChildren } from 'preact';
import { FlipVertical2 } from 'lucide-preact';
import { useBoardSide } from './board_screen/use_board_side';
import { orientation } from './shell';

export function BoardFrameScreen({ title, children }: { title: string; children?: ComponentChildren }) {
  const side = useBoardSide(false);
  return (
    <div class="board-frame-screen">
      <section class="board-frame-column">
        <div class="board-frame" data-board-frame data-orientation={orientation.value} style={{ width: `${side}px`, height: `${side}px` }} />
      </section>
      <aside class="board-frame-panel card">
        <div class="panel-head">
          <h2>{title}</h2>
          <button
            class="icon-button"
            title="Retourner l'échiquier"
            aria-label="Retourner l'échiquier"
            onClick={() => (orientation.value = orientation.value === 'white' ? 'black' : 'white')}
          >
            <FlipVertical2 size={18} />
          </button>
        </div>
        {children}
      </aside>
    </div>
  );
}

// The board screens ("analysis", "bot_match", "multiplayer_match"): the shared board layout with
// the screen's own panel.
import type { ComponentChildren } from 'preact';
import { BoardScreen } from './board_screen/BoardScreen';
import type { BoardScreenId } from './board_screen/move_routing';
import { screen } from './shell';

export function BoardFrameScreen({ title, children }: { title: string; children?: ComponentChildren }) {
  const id = screen.value as BoardScreenId;
  return (
    <BoardScreen screen={id} title={title}>
      {children}
    </BoardScreen>
  );
}

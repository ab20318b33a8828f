// What the board screens read from the application shell (orientation, board settings, server
// address, display name), handed down by the root view so that this folder never imports it.
import { createContext } from 'preact';
import { useContext } from 'preact/hooks';
import type { ReadonlySignal, Signal } from '@preact/signals';
import type { Color } from '../../core/types';
import type { AppSettings } from '../../core/types';

export interface BoardShell {
  orientation: Signal<Color>;
  settings: ReadonlySignal<AppSettings>;
  serverUrl: ReadonlySignal<string>;
  playerName: ReadonlySignal<string>;
}

export const BoardShellContext = createContext<BoardShell | null>(null);

/** The shell's state, inside the root view. */
export function useBoardShell(): BoardShell {
  const shell = useContext(BoardShellContext);
  if (!shell) throw new Error('Écran d’échiquier hors de l’application');
  return shell;
}

// The shell's one hidden file chooser for games: .pgn and .txt files, emptied after each choice
// so the same file can be chosen again.
import { openPgnFile } from './analysis_session';

let input: HTMLInputElement | null = null;

function chooser(): HTMLInputElement {
  if (input) return input;
  input = document.createElement('input');
  input.type = 'file';
  input.accept = '.pgn,.txt';
  input.hidden = true;
  input.setAttribute('data-pgn-chooser', '');
  input.addEventListener('change', () => {
    const file = input?.files?.[0];
    if (input) input.value = '';
    if (file) void openPgnFile(file);
  });
  document.body.appendChild(input);
  return input;
}

/** Opens the file chooser; the chosen game opens for review. */
export function choosePgnFile(): void {
  chooser().click();
}

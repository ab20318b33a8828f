// The engine's three lines in words for the board's position, and the field that opens a
// pasted PGN for review.
import { shownSan, type Notation } from '../../app/board_screen/MoveList';
import { core } from '../../core/core';
import type { AnalysisResult } from '../../core/types';

export interface EngineTabProps {
  analysis: AnalysisResult | null;
  /** The depth the shown lines were searched to, when known. */
  depth: number | null;
  boardFen: string;
  notation: Notation;
  pasted: string;
  onPaste: (text: string) => void;
  onAnalysePasted: () => void;
}

export function EngineTab({ analysis, depth, boardFen, notation, pasted, onPaste, onAnalysePasted }: EngineTabProps) {
  const lines = analysis && analysis.fen === boardFen ? [...analysis.lines].sort((a, b) => a.multipv - b.multipv) : [];
  return (
    <div class="engine-tab">
      {lines.length > 0 ? (
        <ol class="line-list" data-line-list>
          {lines.map((line) => (
            <li key={line.multipv} data-engine-line={line.multipv}>
              <p class="line-move">{core().describeMove(boardFen, line.bestUci)}</p>
              <p class="line-detail dim">
                {core().evalWords(line.evalCpWhite, line.mateWhite)} · {line.pvSan.map((san) => shownSan(san, notation)).join(' ')}
              </p>
            </li>
          ))}
        </ol>
      ) : (
        <p class="dim">Le moteur n'a pas encore de ligne pour cette position.</p>
      )}
      {depth !== null && lines.length > 0 && (
        <p class="dim line-depth" data-line-depth={depth}>
          Profondeur {depth}
        </p>
      )}
      <div class="paste-pgn">
        <textarea
          placeholder="Coller un PGN"
          value={pasted}
          rows={3}
          onInput={(event) => onPaste((event.currentTarget as HTMLTextAreaElement).value)}
        />
        <button type="button" class="button" onClick={() => pasted.trim() !== '' && onAnalysePasted()}>
          Analyser
        </button>
      </div>
    </div>
  );
}

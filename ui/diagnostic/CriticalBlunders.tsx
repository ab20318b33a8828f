// The player's own worst moves, each with the engine's move in words and a way to practise it.
import { Crosshair, Target } from 'lucide-preact';
import { core } from '../core/core';
import type { CriticalBlunder } from '../core/types';
import { figure } from './report_figures';

function BlunderCard({ blunder, onPractise }: { blunder: CriticalBlunder; onPractise: (blunder: CriticalBlunder) => void }) {
  return (
    <li class="dc-blunder" data-blunder>
      <p class="dc-blunder-game">{blunder.gameLabel}</p>
      <p class="dc-blunder-move">
        Coup {blunder.moveNumber} : {blunder.playedSan}?? (-{figure(blunder.evalDropPawns)} pions)
      </p>
      <p class="dc-blunder-best">
        Meilleur coup Stockfish : <strong>{core().describeMove(blunder.fenBefore, blunder.bestUci)}</strong>
      </p>
      <button class="button small" onClick={() => onPractise(blunder)}>
        <Crosshair size={15} /> S'entraîner sur cette position
      </button>
    </li>
  );
}

export function CriticalBlunders({ blunders, onPractise }: { blunders: CriticalBlunder[]; onPractise: (blunder: CriticalBlunder) => void }) {
  if (blunders.length === 0) return null;
  return (
    <div class="dc-training" data-critical-blunders>
      <h3>
        <Target size={16} />
        Entraînement Ciblé : Rejoue tes propres erreurs critiques
      </h3>
      <ul class="dc-blunders">
        {blunders.map((blunder, i) => (
          <BlunderCard key={`${i}-${blunder.fenBefore}`} blunder={blunder} onPractise={onPractise} />
        ))}
      </ul>
    </div>
  );
}

// One saved game in a list: players, mode, result, opening, accuracy, date, and its actions.
import { Play, Search, Trash2 } from 'lucide-preact';
import type { SavedGame } from '../core/types';

export const MODE_LABELS: Record<string, string> = { bot: 'Bot', multiplayer: 'Multi', chesscom: 'Chess.com', imported: 'Importée' };
const RESULT_BADGES = { win: ['Victoire', 'win'], loss: ['Défaite', 'loss'], draw: ['Nulle', 'draw'] } as const;

export function isResumable(game: SavedGame): boolean {
  return game.inProgress === true && game.mode === 'bot' && game.bot != null;
}

interface Props {
  game: SavedGame;
  onReview: (game: SavedGame) => void;
  onResume: (game: SavedGame) => void;
  onDelete?: (game: SavedGame) => void;
}

export function GameCard({ game, onReview, onResume, onDelete }: Props) {
  const badge = game.playerResult ? RESULT_BADGES[game.playerResult] : null;
  return (
    <article class="game-card" data-game-id={game.id}>
      <div class="game-main">
        <p class="game-players">
          <span class="disc white" />
          <span class="player-name" title={game.whiteName}>{game.whiteName}</span>
          <span class="versus">contre</span>
          <span class="disc black" />
          <span class="player-name" title={game.blackName}>{game.blackName}</span>
        </p>
        <p class="game-meta">
          <span class="badge mode">{MODE_LABELS[game.mode] ?? game.mode}</span>
          {badge && <span class={`badge result ${badge[1]}`}>{badge[0]}</span>}
          <span>{game.resultLabel}</span>
          {game.openingName && <span class="opening">{game.openingName}</span>}
          {game.accuracy && (
            <span>
              Précision {Math.round(game.accuracy.white)}% / {Math.round(game.accuracy.black)}%
            </span>
          )}
          <span class="dim">{game.playedAt}</span>
        </p>
      </div>
      <div class="game-actions">
        {isResumable(game) ? (
          <button class="button primary" onClick={() => onResume(game)}>
            <Play size={16} /> Reprendre
          </button>
        ) : (
          <button class="button" onClick={() => onReview(game)}>
            <Search size={16} /> Analyser
          </button>
        )}
        {onDelete && (
          <button class="icon-button danger" title="Supprimer cette partie" aria-label="Supprimer cette partie" onClick={() => onDelete(game)}>
            <Trash2 size={16} />
          </button>
        )}
      </div>
    </article>
  );
}

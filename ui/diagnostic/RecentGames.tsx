// The loaded player's latest games, each opened in the game review with one click.
import { History, Search } from 'lucide-preact';
import type { RecentGame } from '../core/types';
import { RECENT_GAMES_SHOWN } from './report_figures';

function named(name: string, rating: number | undefined): string {
  return typeof rating === 'number' ? `${name} (${rating})` : name;
}

/** The result's colour from the player's side: won, lost, or neither. */
function outcome(game: RecentGame): 'win' | 'loss' | 'draw' {
  if (game.playerWon === true) return 'win';
  if (game.playerWon === false) return 'loss';
  return 'draw';
}

function RecentGameRow({ game, onReview }: { game: RecentGame; onReview: (pgn: string) => void }) {
  return (
    <li class="game-card dc-game" data-recent-game={game.id}>
      <div class="game-main">
        <p class="game-players">
          <span class="disc white" />
          <span class="player-name">{named(game.white, game.whiteRating)}</span>
          <span class="versus">contre</span>
          <span class="disc black" />
          <span class="player-name">{named(game.black, game.blackRating)}</span>
        </p>
        <p class="game-meta">
          <span class={`badge result ${outcome(game)}`} data-outcome={outcome(game)}>
            {game.resultText}
          </span>
          <span class="badge">{game.timeClass}</span>
        </p>
      </div>
      <div class="game-actions">
        <button class="button" onClick={() => onReview(game.pgn)}>
          <Search size={16} /> Game Review
        </button>
      </div>
    </li>
  );
}

export function RecentGames({ username, games, onReview }: { username: string; games: RecentGame[]; onReview: (pgn: string) => void }) {
  if (games.length === 0) return null;
  return (
    <section class="dc-recent" data-recent-games>
      <h2 class="block-title">
        <History size={18} />
        Dernières Parties de {username} (Clique pour lancer le Bilan Game Review sans copier-coller)
      </h2>
      <ul class="game-list dc-game-list">
        {games.slice(0, RECENT_GAMES_SHOWN).map((game) => (
          <RecentGameRow key={game.id} game={game} onReview={onReview} />
        ))}
      </ul>
    </section>
  );
}

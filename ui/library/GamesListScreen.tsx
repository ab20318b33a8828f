// "Mes parties": search, filter by origin, pages of 30 cards.
import { useState } from 'preact/hooks';
import { GameCard, MODE_LABELS } from './GameCard';
import type { SavedGame } from '../core/types';

const PAGE = 30;
const FILTERS: readonly { id: string; label: string }[] = [
  { id: 'all', label: 'Toutes' },
  ...Object.entries(MODE_LABELS).map(([id, label]) => ({ id, label })),
];

export function matchesQuery(game: SavedGame, query: string): boolean {
  const wanted = query.trim().toLowerCase();
  if (wanted === '') return true;
  return `${game.whiteName} ${game.blackName} ${game.openingName ?? ''}`.toLowerCase().includes(wanted);
}

interface Props {
  games: readonly SavedGame[];
  onReview: (game: SavedGame) => void;
  onResume: (game: SavedGame) => void;
  onDelete: (game: SavedGame) => void;
}

export function GamesListScreen({ games, onReview, onResume, onDelete }: Props) {
  const [query, setQuery] = useState('');
  const [filter, setFilter] = useState('all');
  const [shown, setShown] = useState(PAGE);
  const matching = games.filter((game) => (filter === 'all' || game.mode === filter) && matchesQuery(game, query));
  return (
    <section class="screen games-screen">
      <header class="screen-head">
        <h1>Mes parties ({matching.length})</h1>
      </header>
      <div class="toolbar">
        <input class="field search" type="search" placeholder="Joueur ou ouverture" value={query} onInput={(e) => setQuery(e.currentTarget.value)} />
        <div class="segmented">
          {FILTERS.map((f) => (
            <button key={f.id} class={`chip-button ${filter === f.id ? 'selected' : ''}`} onClick={() => setFilter(f.id)}>
              {f.label}
            </button>
          ))}
        </div>
      </div>
      {matching.length === 0 ? (
        <div class="card empty">Aucune partie ici. Chaque partie jouée est enregistrée automatiquement.</div>
      ) : (
        <div class="game-list">
          {matching.slice(0, shown).map((game) => (
            <GameCard key={game.id} game={game} onReview={onReview} onResume={onResume} onDelete={onDelete} />
          ))}
          {matching.length > shown && (
            <button class="button wide" onClick={() => setShown(shown + PAGE)}>
              Afficher plus
            </button>
          )}
        </div>
      )}
    </section>
  );
}

// The search card: the name field, the profile button and the screen's error.
import { Radar, UserSearch } from 'lucide-preact';

export const NAME_PLACEHOLDER = 'Pseudo Chess.com (ex : zoe_pawn, cavalier_fou, ton pseudo...)';

interface Props {
  name: string;
  loading: boolean;
  error: string | null;
  onName: (name: string) => void;
  onLoad: () => void;
}

export function SearchCard({ name, loading, error, onName, onLoad }: Props) {
  return (
    <div class="card dc-search" data-diagnostic-search>
      <h1 class="dc-title">
        <span class="dc-title-icon">
          <Radar size={20} />
        </span>
        Liaison Chess.com & Diagnostic Multi-Parties
      </h1>
      <p class="dim dc-lead">
        Entre ton pseudo Chess.com (ou celui d'un ami / futur adversaire) pour charger ses parties en 1 clic ou analyser ses
        forces et faiblesses récurrentes avec Stockfish.
      </p>
      <div class="dc-search-row">
        <input
          class="field"
          name="chesscom-username"
          placeholder={NAME_PLACEHOLDER}
          value={name}
          autoComplete="off"
          spellcheck={false}
          onInput={(e) => onName(e.currentTarget.value)}
          onKeyDown={(e) => e.key === 'Enter' && onLoad()}
        />
        <button class="button primary" disabled={loading} onClick={onLoad} data-load-profile>
          <UserSearch size={16} class={loading ? 'dc-pulse' : ''} /> {loading ? 'Chargement...' : 'Charger le Profil & Parties'}
        </button>
      </div>
      {error && (
        <p class="notice dc-error" role="alert" data-diagnostic-error>
          {error}
        </p>
      )}
    </div>
  );
}

// The loaded player: picture, title, name, country, the three ratings, and the scan launcher.
import { Activity } from 'lucide-preact';
import { ChessComPicture } from '../library/ChessComPicture';
import type { ChessComProfile } from '../core/types';
import { SCAN_SIZES } from './report_figures';

const RATINGS = [
  ['Bullet', 'bullet'],
  ['Blitz', 'blitz'],
  ['Rapide', 'rapid'],
] as const;

function RatingChips({ ratings }: { ratings: ChessComProfile['ratings'] }) {
  return (
    <div class="dc-ratings">
      {RATINGS.map(([label, key]) => {
        const value = ratings?.[key];
        return (
          <span class="dc-chip" key={key} data-rating={key}>
            {label}: <strong>{typeof value === 'number' ? value : '—'}</strong>
          </span>
        );
      })}
    </div>
  );
}

interface LauncherProps {
  size: number;
  scanning: boolean;
  onSize: (games: number) => void;
  onScan: () => void;
}

/** The number of games and the button that starts the scan; both always name the same number. */
function ScanLauncher({ size, scanning, onSize, onScan }: LauncherProps) {
  return (
    <div class="dc-launcher">
      <select class="field" value={String(size)} aria-label="Nombre de parties" onChange={(e) => onSize(Number(e.currentTarget.value))} data-scan-size>
        {SCAN_SIZES.map((option) => (
          <option key={option.games} value={String(option.games)}>
            {option.label}
          </option>
        ))}
      </select>
      <button class="button primary" disabled={scanning} onClick={onScan} data-run-scan>
        <Activity size={16} class={scanning ? 'dc-pulse' : ''} />
        {scanning ? `Analyse Stockfish de ${size} parties en cours...` : `Lancer le Diagnostic (${size} parties)`}
      </button>
    </div>
  );
}

interface Props extends LauncherProps {
  profile: ChessComProfile;
}

export function PlayerCard({ profile, ...launcher }: Props) {
  return (
    <div class="card dc-player" data-chesscom-profile>
      <div class="dc-identity">
        <ChessComPicture src={profile.avatar} class="dc-picture" glyphSize={30} />
        <div class="dc-who">
          <p class="dc-name">
            {profile.title && <span class="dc-title-badge">{profile.title}</span>}
            <strong data-profile-name>{profile.username}</strong>
            {profile.country && <span class="dim dc-country">({profile.country.toUpperCase()})</span>}
          </p>
          <RatingChips ratings={profile.ratings} />
        </div>
      </div>
      <ScanLauncher {...launcher} />
    </div>
  );
}

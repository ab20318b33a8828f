// A player's public profile in a card over the page; a click outside it or its cross closes it.
import { X } from 'lucide-preact';
import { AvatarBadge } from './AvatarBadge';
import { StatTiles } from './ProfilePage';
import { ratingsLine } from './profile';
import type { PlayerProfile } from '../core/types';

export function ProfileCard({ name, profile, onClose }: { name: string; profile: PlayerProfile; onClose: () => void }) {
  return (
    <div class="profile-backdrop" data-profile-card onClick={onClose}>
      <div class="card profile-popup" onClick={(e) => e.stopPropagation()}>
        <div class="profile-head">
          <div class="who">
            <AvatarBadge avatar={profile.avatar} color={profile.color} sizeRem={4} />
            <div>
              <h2>{name}</h2>
              {profile.bio !== '' && <p class="dim">{profile.bio}</p>}
            </div>
          </div>
          <button class="icon-button" title="Fermer" aria-label="Fermer" onClick={onClose}>
            <X size={18} />
          </button>
        </div>
        <StatTiles stats={profile.stats} />
        {profile.favoriteOpening !== '' && (
          <p>
            Ouverture préférée : <strong>{profile.favoriteOpening}</strong>
          </p>
        )}
        {profile.chesscom && (
          <p>
            Chess.com : <strong>{profile.chesscom.username}</strong> · {ratingsLine(profile.chesscom)}
          </p>
        )}
      </div>
    </div>
  );
}

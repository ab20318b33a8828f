// The profile page: the fields opponents see, the statistics and the linked Chess.com account.
import { useState } from 'preact/hooks';
import { Link, RefreshCw, Unlink } from 'lucide-preact';
import { AvatarBadge, AvatarGlyph } from './AvatarBadge';
import { ChessComPicture } from './ChessComPicture';
import { AVATAR_COLORS, AVATAR_IDS, AVATAR_LABELS, avatarColor, computeStats, ratingsLine, successRate } from './profile';
import { Switch } from './controls';
import type { AppSettings, SavedGame } from '../core/types';

interface Props {
  settings: AppSettings;
  games: readonly SavedGame[];
  update: (patch: Partial<AppSettings>) => void;
  onSync: (username: string) => Promise<number>;
}

export function StatTiles({ stats }: { stats: { games: number; wins: number; draws: number; losses: number } }) {
  const tiles: [string, number][] = [
    ['Parties', stats.games],
    ['Victoires', stats.wins],
    ['Nulles', stats.draws],
    ['Défaites', stats.losses],
  ];
  return (
    <div class="stat-tiles">
      {tiles.map(([label, value]) => (
        <div class="stat-tile" key={label} data-stat={label}>
          <strong>{value}</strong>
          <span>{label}</span>
        </div>
      ))}
    </div>
  );
}

export function ProfilePage({ settings, games, update, onSync }: Props) {
  const [username, setUsername] = useState('');
  const [busy, setBusy] = useState(false);
  const [message, setMessage] = useState<string | null>(null);
  const stats = computeStats(games);
  const rate = successRate(stats);
  const colors = avatarColor(settings.avatarColor);
  const account = settings.chesscom;

  const sync = async (name: string) => {
    const trimmed = name.trim();
    if (trimmed === '') return;
    setBusy(true);
    setMessage(null);
    try {
      const added = await onSync(trimmed);
      setMessage(added > 0 ? `${added} nouvelle(s) partie(s) enregistrée(s).` : 'Tout est déjà à jour.');
    } catch (error) {
      setMessage(error instanceof Error && error.message ? error.message : 'Synchronisation impossible.');
    } finally {
      setBusy(false);
    }
  };

  return (
    <section class="screen profile-screen">
      <div class="profile-columns">
        <div class="card profile-card-edit">
          <div class="profile-head">
            <AvatarBadge avatar={settings.avatar} color={settings.avatarColor} sizeRem={4} />
            <div>
              <h1>{settings.name.trim() || 'Joueur'}</h1>
              <p class="subtitle">Ton profil, visible par tes adversaires en multijoueur.</p>
            </div>
          </div>
          <label class="control column">
            <span class="control-text">Pseudo</span>
            <input class="field" maxLength={32} value={settings.name} onInput={(e) => update({ name: e.currentTarget.value })} />
          </label>
          <div class="control column">
            <span class="control-text">Avatar</span>
            <div class="avatar-grid">
              {AVATAR_IDS.map((id) => (
                <button
                  key={id}
                  title={AVATAR_LABELS[id]}
                  aria-label={AVATAR_LABELS[id]}
                  class={`avatar-choice ${settings.avatar === id ? 'selected' : ''}`}
                  style={{ background: colors.background, color: colors.glyph }}
                  onClick={() => update({ avatar: id })}
                >
                  <AvatarGlyph avatar={id} size={20} />
                </button>
              ))}
            </div>
            <div class="color-row">
              {AVATAR_COLORS.map((color) => (
                <button
                  key={color.id}
                  title={color.label}
                  aria-label={color.label}
                  class={`color-choice ${settings.avatarColor === color.id ? 'selected' : ''}`}
                  style={{ background: color.background }}
                  onClick={() => update({ avatarColor: color.id })}
                />
              ))}
            </div>
          </div>
          <label class="control column">
            <span class="control-text">Présentation</span>
            <input class="field" maxLength={160} placeholder="Quelques mots sur toi" value={settings.bio} onInput={(e) => update({ bio: e.currentTarget.value })} />
          </label>
          <label class="control column">
            <span class="control-text">Ouverture préférée</span>
            <input class="field" maxLength={60} placeholder="Ex : Sicilienne, Londres..." value={settings.favoriteOpening} onInput={(e) => update({ favoriteOpening: e.currentTarget.value })} />
          </label>
        </div>
        <div class="profile-side">
          <div class="card">
            <h2>Mes statistiques Pawnforge</h2>
            <StatTiles stats={stats} />
            {rate !== null && <p class="rate">Réussite : {rate} %</p>}
          </div>
          <div class="card">
            <h2>Compte Chess.com</h2>
            {account ? (
              <div class="chesscom-linked">
                <div class="chesscom-head">
                  <ChessComPicture src={account.avatar} class="chesscom-picture" glyphSize={22} />
                  <div>
                    <strong>{account.username}</strong>
                    <p class="dim">{ratingsLine(account.ratings)}</p>
                  </div>
                </div>
                <p class="dim">
                  Dernière synchro : {typeof account.syncedAt === 'number' ? new Date(account.syncedAt).toLocaleString('fr-FR') : '–'}. Tes parties sont enregistrées sur cet appareil.
                </p>
                <div class="button-row">
                  <button class="button primary" disabled={busy} onClick={() => sync(account.username)}>
                    <RefreshCw size={16} class={busy ? 'spin' : ''} /> Synchroniser
                  </button>
                  <button class="button" onClick={() => update({ chesscom: null })}>
                    <Unlink size={16} /> Délier
                  </button>
                </div>
                <Switch label="Montrer mon compte à mes adversaires" checked={settings.shareChessCom} onChange={(v) => update({ shareChessCom: v })} />
              </div>
            ) : (
              <div class="chesscom-link">
                <p class="dim">Entre ton pseudo : tes dernières parties et tes classements sont enregistrés ici, sans mot de passe.</p>
                <div class="join-row">
                  <input class="field" placeholder="Pseudo Chess.com" value={username} onInput={(e) => setUsername(e.currentTarget.value)} onKeyDown={(e) => e.key === 'Enter' && sync(username)} />
                  <button class="button primary" disabled={busy} onClick={() => sync(username)}>
                    <Link size={16} /> {busy ? '...' : 'Lier'}
                  </button>
                </div>
              </div>
            )}
            {message && <p class="action-message">{message}</p>}
          </div>
        </div>
      </div>
    </section>
  );
}

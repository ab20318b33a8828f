// The sticky header: logo, the four tabs, the offline badge, sound, settings and the avatar.
import { FlaskConical, History, Radar, Settings, Swords, Volume2, VolumeX, WifiOff } from 'lucide-preact';
import { AvatarBadge, KnightGlyph } from '../library/AvatarBadge';
import { serverHealth } from './health';
import { navigateTo, screen, settings, updateSettings, type ScreenId } from './shell';

const TABS: readonly { id: ScreenId; label: string; Icon: typeof Swords }[] = [
  { id: 'home', label: 'Jouer', Icon: Swords },
  { id: 'analysis', label: 'Analyser', Icon: FlaskConical },
  { id: 'games', label: 'Mes parties', Icon: History },
  { id: 'chesscom_scanner', label: 'Diagnostic', Icon: Radar },
];

function isActive(tab: ScreenId, current: ScreenId): boolean {
  return tab === current || (tab === 'home' && (current === 'bot_match' || current === 'multiplayer_match'));
}

export function Header() {
  const current = screen.value;
  const { muted, avatar, avatarColor } = settings.value;
  return (
    <header class="app-header">
      <div class="header-inner">
        <button class="logo-button" onClick={() => navigateTo('home')} aria-label="Pawnforge">
          <span class="logo-mark">
            <KnightGlyph size={20} />
          </span>
          <span class="logo-word">Pawnforge</span>
        </button>
        <nav class="tabs" aria-label="Navigation">
          {TABS.map(({ id, label, Icon }) => (
            <button key={id} class={`tab ${isActive(id, current) ? 'active' : ''}`} title={label} data-tab={id} aria-current={isActive(id, current) ? 'page' : undefined} onClick={() => navigateTo(id)}>
              <Icon size={18} />
              <span class="tab-label">{label}</span>
            </button>
          ))}
        </nav>
        <div class="header-right">
          {serverHealth.value === null && (
            <span class="offline-badge" data-offline>
              <WifiOff size={16} />
              <span class="offline-word">Hors-ligne</span>
            </span>
          )}
          <button class="icon-button" data-sound-toggle title={muted ? 'Activer les sons' : 'Couper les sons'} aria-label={muted ? 'Activer les sons' : 'Couper les sons'} onClick={() => updateSettings({ muted: !muted })}>
            {muted ? <VolumeX size={18} /> : <Volume2 size={18} />}
          </button>
          <button class={`icon-button ${current === 'settings' ? 'active' : ''}`} title="Paramètres" aria-label="Paramètres" onClick={() => navigateTo('settings')}>
            <Settings size={18} />
          </button>
          <button class="avatar-button" title="Mon profil" aria-label="Mon profil" onClick={() => navigateTo('profile')}>
            <AvatarBadge avatar={avatar} color={avatarColor} sizeRem={2} />
          </button>
        </div>
      </div>
    </header>
  );
}

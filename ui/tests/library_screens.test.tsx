// @vitest-environment jsdom
// The library's screens as a person sees them: paging and search of "Mes parties", the card's
// action, the profile statistics and the public card, the settings' value texts.
import { beforeAll, describe, expect, it } from 'vitest';
import { render } from 'preact';
import { act } from 'preact/test-utils';
import { installRealCore } from './support/core';
import type { AppSettings, SavedGame } from '../core/types';

let defaults: AppSettings;
beforeAll(async () => {
  const core = await installRealCore();
  defaults = core.defaultSettings();
});

function game(i: number, extra: Partial<SavedGame> = {}): SavedGame {
  return {
    id: `g${i}`, timestamp: 1000 - i, playedAt: '', mode: 'bot', whiteName: 'Zoé', blackName: `Bot ${i}`, resultLabel: 'Mat',
    pgn: '1. e4 *', openingName: i % 2 ? 'défense sicilienne' : undefined, ...extra,
  };
}

function mount(node: preact.ComponentChild): HTMLElement {
  const root = document.createElement('div');
  document.body.append(root);
  act(() => render(node, root));
  return root;
}

const noop = () => {};
const buttonWithText = (root: HTMLElement, text: string) => [...root.querySelectorAll('button')].find((b) => b.textContent?.includes(text));

describe('Mes parties', () => {
  it('pages of 30, a search without case, spaces matching everything', async () => {
    const { GamesListScreen } = await import('../library/GamesListScreen');
    const games = Array.from({ length: 75 }, (_, i) => game(i));
    const root = mount(<GamesListScreen games={games} onReview={noop} onResume={noop} onDelete={noop} />);
    const cards = () => root.querySelectorAll('.game-card').length;
    expect(root.querySelector('h1')?.textContent).toBe('Mes parties (75)');
    expect(cards()).toBe(30);
    act(() => buttonWithText(root, 'Afficher plus')!.click());
    expect(cards()).toBe(60);
    act(() => buttonWithText(root, 'Afficher plus')!.click());
    expect(cards()).toBe(75);
    expect(buttonWithText(root, 'Afficher plus')).toBeUndefined();

    const search = root.querySelector('input')!;
    const type = (text: string) =>
      act(() => {
        search.value = text;
        search.dispatchEvent(new Event('input', { bubbles: true }));
      });
    type('  SICILIENNE ');
    expect(root.querySelector('h1')?.textContent).toBe('Mes parties (37)');
    type('   ');
    expect(root.querySelector('h1')?.textContent).toBe('Mes parties (75)');
    type('personne');
    expect(root.textContent).toContain('Aucune partie ici. Chaque partie jouée est enregistrée automatiquement.');
    type('');
    act(() => buttonWithText(root, 'Importée')!.click());
    expect(root.querySelector('h1')?.textContent).toBe('Mes parties (0)');
  });

  it('a bot game in progress resumes; a finished one is analysed', async () => {
    const { GameCard } = await import('../library/GameCard');
    const running = mount(<GameCard game={game(1, { inProgress: true, bot: { elo: 1400, playstyle: 'human_balanced' } })} onReview={noop} onResume={noop} />);
    expect(running.querySelector('button')?.textContent?.trim()).toBe('Reprendre');
    const finished = mount(<GameCard game={game(2, { playerResult: 'win', bot: { elo: 1400, playstyle: 'human_balanced' } })} onReview={noop} onResume={noop} />);
    expect(finished.querySelector('button')?.textContent?.trim()).toBe('Analyser');
    expect(finished.textContent).toContain('Victoire');
    expect(finished.querySelector('[title="Supprimer cette partie"]')).toBeNull();
  });
});

describe('profile', () => {
  it('3 wins, 1 draw, 2 losses make 58 %; other games do not count; none counted, no rate', async () => {
    const { ProfilePage } = await import('../library/ProfilePage');
    const counted = [
      ...['win', 'win', 'win', 'draw', 'loss', 'loss'].map((r, i) => game(i, { playerResult: r as SavedGame['playerResult'] })),
      game(10, { mode: 'chesscom', playerResult: 'win' }),
      game(11, { inProgress: true }),
      game(12, { mode: 'imported' }),
    ];
    const root = mount(<ProfilePage settings={defaults} games={counted} update={noop} onSync={async () => 0} />);
    const tile = (label: string) => root.querySelector(`[data-stat="${label}"] strong`)?.textContent;
    expect([tile('Parties'), tile('Victoires'), tile('Nulles'), tile('Défaites')]).toEqual(['6', '3', '1', '2']);
    expect(root.textContent).toContain('Réussite : 58 %');
    const empty = mount(<ProfilePage settings={defaults} games={[game(12, { mode: 'imported' })]} update={noop} onSync={async () => 0} />);
    expect(empty.textContent).not.toContain('Réussite');
  });

  it('the avatar and colour choices are named in French', async () => {
    const { ProfilePage } = await import('../library/ProfilePage');
    const root = mount(<ProfilePage settings={defaults} games={[]} update={noop} onSync={async () => 0} />);
    const titles = (selector: string) => Array.from(root.querySelectorAll(selector), (b) => b.getAttribute('title'));
    expect(titles('.avatar-choice')).toEqual(['Cavalier', 'Couronne', 'Bouclier', 'Épées', 'Flamme', 'Éclair', 'Fusée', 'Étoile', 'Fantôme', 'Chat']);
    expect(titles('.color-choice')).toEqual(['Ambre', 'Émeraude', 'Ciel', 'Violet', 'Rose', 'Ardoise']);
  });

  it('the public card: a dash for a missing rating; closes on the backdrop, not inside', async () => {
    const { ProfileCard } = await import('../library/ProfileCard');
    let closed = 0;
    const profile = {
      avatar: 'unknown', color: 'nope', bio: 'Salut', favoriteOpening: 'Londres', stats: { games: 1, wins: 1, draws: 0, losses: 0 },
      chesscom: { username: 'zoe', bullet: 1200, rapid: 1500 },
    };
    const root = mount(<ProfileCard name="Zoé" profile={profile} onClose={() => (closed += 1)} />);
    expect(root.textContent).toContain('Chess.com : zoe · Bullet 1200 · Blitz – · Rapide 1500');
    expect(root.textContent).toContain('Ouverture préférée : Londres');
    expect(root.querySelector('.avatar-badge')?.getAttribute('data-avatar')).toBe('knight');
    act(() => (root.querySelector('.profile-popup') as HTMLElement).click());
    expect(closed).toBe(0);
    act(() => (root.querySelector('[data-profile-card]') as HTMLElement).click());
    expect(closed).toBe(1);
  });
});

describe('Paramètres', () => {
  it('slider texts, and "Réglages par défaut" keeps the profile', async () => {
    const { SettingsScreen } = await import('../library/SettingsScreen');
    const { core } = await import('../core/core');
    let settings: AppSettings = { ...defaults, animationMs: 0, name: 'Zoé', shareChessCom: false, chesscom: { username: 'zoe' }, boardTheme: 'slate' };
    const data = {
      saveBackup: async () => '',
      restoreBackup: async () => '',
      clearGames: () => '',
      resetSettings: () => {
        settings = core().defaultSettingsKeepingProfile(settings);
        return 'Réglages par défaut rétablis (profil conservé).';
      },
    };
    const root = mount(
      <SettingsScreen settings={settings} timePresets={[]} serverUrl="http://127.0.0.1:4100" byokApiKey="" update={noop} setByokApiKey={noop} data={data} confirm={() => false} />,
    );
    expect(root.textContent).toContain('Animation des pièces : aucune');
    act(() => buttonWithText(root, 'Son')!.click());
    expect(root.textContent).toContain('Volume : 80 %');
    act(() => buttonWithText(root, 'Données')!.click());
    await act(async () => buttonWithText(root, 'Réglages par défaut')!.click());
    expect(root.querySelector('[data-settings-message]')?.textContent).toBe('Réglages par défaut rétablis (profil conservé).');
    expect(settings).toMatchObject({ name: 'Zoé', chesscom: { username: 'zoe' }, shareChessCom: true, boardTheme: 'emerald', animationMs: 150 });
    expect(root.textContent).toContain('Version 0.5.1.');
  });
});

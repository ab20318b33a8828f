// @vitest-environment jsdom
// The shell's shared state in the web mirror: settings read and edited field by field, backups
// restored whole or not at all, the `?room=` entry consumed by the first navigation, and the
// health badge following only the newest answer.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installRealCore } from './support/core';

type Shell = typeof import('../app/shell');
type Health = typeof import('../app/health');

async function freshShell(): Promise<{ shell: Shell; health: Health }> {
  vi.resetModules();
  await installRealCore();
  const health = await import('../app/health');
  const shell = await import('../app/shell');
  return { shell, health };
}

interface PendingFetch {
  url: string;
  answer: (ok: boolean) => void;
}

let pending: PendingFetch[];
beforeEach(() => {
  pending = [];
  vi.stubGlobal('fetch', (url: string) =>
    new Promise((resolve, reject) => {
      pending.push({
        url,
        answer: (ok) => (ok ? resolve(new Response('{"status":"ok"}', { status: 200 })) : reject(new TypeError('Failed to fetch'))),
      });
    }));
});

afterEach(async () => {
  (await import('../app/health')).stopHealthPolling();
  vi.unstubAllGlobals();
  vi.useRealTimers();
  localStorage.clear();
  history.replaceState(null, '', '/');
});


describe('settings', () => {
  it('a broken stored record loads field by field; edits are checked and written at once', async () => {
    localStorage.setItem('pawnforge_settings_v1', JSON.stringify({ botElo: 'fort', volume: 0.3, serverUrl: 'http:/', name: 'Zoé', x: 1 }));
    const { shell } = await freshShell();
    shell.startShell();
    expect(shell.settings.value).toMatchObject({ botElo: 1400, volume: 0.3, serverUrl: null, name: 'Zoé', x: 1 });
    shell.updateSettings({ botElo: 2200, mpTimeIdx: 9 });
    expect(shell.settings.value.botElo).toBe(2200);
    expect(shell.settings.value.mpTimeIdx).toBe(2);
    expect(JSON.parse(localStorage.getItem('pawnforge_settings_v1')!)).toMatchObject({ botElo: 2200, mpTimeIdx: 2, x: 1 });
    // Unparseable text: the defaults, and the application starts.
    localStorage.setItem('pawnforge_settings_v1', '{oops');
    const again = await freshShell();
    again.shell.startShell();
    expect(again.shell.settings.value.name).toBe('Joueur');
  });

  it('a broken backup changes nothing and says why; a good one restores settings and merges games', async () => {
    localStorage.setItem('pawnforge_saved_games_v1', JSON.stringify([{ id: 'a', timestamp: 1, pgn: '1. e4 *', mode: 'bot' }]));
    const { shell } = await freshShell();
    const { restoreBackup } = await import('../library/backup');
    shell.startShell();
    const before = localStorage.getItem('pawnforge_saved_games_v1');
    const broken = JSON.stringify({ app: 'pawnforge', settings: { botElo: 2000 }, games: [{ id: 'b', pgn: '' }, { id: 'c' }] });
    expect(() => restoreBackup(broken, shell.library)).toThrow(/partie n° 2 .*« pgn »/);
    expect(localStorage.getItem('pawnforge_saved_games_v1')).toBe(before);
    expect(JSON.parse(localStorage.getItem('pawnforge_settings_v1') ?? '{}').botElo).toBeUndefined();

    const good = JSON.stringify({ app: 'pawnforge', settings: { botElo: 2000, volume: 7 }, games: [{ id: 'b', timestamp: 2, pgn: '1. d4 *' }, { id: 'a', timestamp: 1, pgn: '1. e4 *' }] });
    const restored = restoreBackup(good, shell.library);
    expect(restored.settings.botElo).toBe(2000);
    expect(restored.settings.volume).toBe(0.8);
    expect(restored.games.map((g) => g.id)).toEqual(['b', 'a']);
    // Twice: the same library.
    expect(restoreBackup(good, shell.library).games.map((g) => g.id)).toEqual(['b', 'a']);
  });
});

describe('Chess.com games', () => {
  it('linking imports the recent games once, links the account without its games, and counts only new ones', async () => {
    const recent = (id: string, playerWon: boolean | null) => ({
      id, white: 'zoe', black: 'max', whiteRating: 1500, blackRating: 1480, resultText: '1-0', timeClass: 'blitz', playerWon, playerColor: 'white',
      endTime: 1765500000, pgn: `[Event "${id}"]\n\n1. e4 e5 *`,
    });
    const profile = { username: 'Zoe', avatar: 'https://images.example/z.png', ratings: { blitz: 1500 }, recentGames: [recent('1', true), recent('2', null)] };
    vi.stubGlobal('fetch', async (url: string) => {
      pending.push({ url, answer: () => {} });
      return new Response(JSON.stringify(profile), { status: 200 });
    });
    localStorage.setItem('pawnforge_settings_v1', JSON.stringify({ serverUrl: 'http://127.0.0.1:4100' }));
    const { shell } = await freshShell();
    shell.startShell();
    expect(await shell.syncChessComGames('Zoe')).toBe(2);
    expect(pending.some((p) => p.url === 'http://127.0.0.1:4100/api/chesscom/profile/Zoe?limit=50')).toBe(true);
    expect(shell.games.value.map((g) => g.id)).toEqual(['cc_1', 'cc_2']);
    expect(shell.games.value[0]).toMatchObject({ mode: 'chesscom', whiteName: 'zoe (1500)', blackName: 'max (1480)', resultLabel: 'blitz', playerResult: 'win', timestamp: 1765500000000 });
    expect(shell.games.value[1].playerResult).toBe('draw');
    const account = shell.settings.value.chesscom!;
    expect(account).toMatchObject({ username: 'Zoe', ratings: { blitz: 1500 } });
    expect(typeof account.syncedAt).toBe('number');
    expect('recentGames' in account).toBe(false);
    expect(await shell.syncChessComGames('Zoe')).toBe(0);
    expect(shell.games.value).toHaveLength(2);
  });
});

describe('navigation', () => {
  it('a ?room= address opens the room; the first tab press removes the query', async () => {
    history.replaceState(null, '', '/?room=pf-4821');
    const { shell } = await freshShell();
    shell.startShell();
    expect(shell.screen.value).toBe('multiplayer_match');
    expect(shell.roomCode.value).toBe('PF-4821');
    shell.navigateTo('games');
    expect(location.search).toBe('');
    expect(shell.screen.value).toBe('games');
  });
});

describe('health', () => {
  it('offline until an answer; every 8 s; only the newest answer counts', async () => {
    vi.useFakeTimers();
    const { health } = await freshShell();
    health.pollHealth('http://127.0.0.1:4100/');
    expect(pending.map((p) => p.url)).toEqual(['http://127.0.0.1:4100/api/health']);
    expect(health.serverHealth.value).toBeNull();
    vi.advanceTimersByTime(health.HEALTH_INTERVAL_MS);
    expect(pending).toHaveLength(2);
    // The newest check says offline, then the older one answers late: still offline.
    pending[1].answer(false);
    await vi.advanceTimersByTimeAsync(0);
    pending[0].answer(true);
    await vi.advanceTimersByTimeAsync(0);
    expect(health.serverHealth.value).toBeNull();
    vi.advanceTimersByTime(health.HEALTH_INTERVAL_MS);
    pending[2].answer(true);
    await vi.advanceTimersByTimeAsync(0);
    expect(health.serverHealth.value).toEqual({ status: 'ok' });
    // A new address: the old address's answer in flight is dropped.
    vi.advanceTimersByTime(health.HEALTH_INTERVAL_MS);
    health.pollHealth('http://10.1.2.3:4100');
    pending[3].answer(false);
    await vi.advanceTimersByTimeAsync(0);
    expect(health.serverHealth.value).toEqual({ status: 'ok' });
    expect(pending[4].url).toBe('http://10.1.2.3:4100/api/health');
  });

  it('a check that hangs gives up after 8 s and counts as offline', async () => {
    vi.useFakeTimers();
    vi.stubGlobal('fetch', (_url: string, init: RequestInit) =>
      new Promise((_resolve, reject) => init.signal?.addEventListener('abort', () => reject(init.signal?.reason))));
    const { health } = await freshShell();
    health.serverHealth.value = { status: 'ok' };
    health.pollHealth('http://127.0.0.1:4100');
    await vi.advanceTimersByTimeAsync(8000);
    expect(health.serverHealth.value).toBeNull();
  });
});

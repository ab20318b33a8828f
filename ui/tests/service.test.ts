// @vitest-environment jsdom
// The service client against a stand-in server on loopback, with the real chess core: headers,
// the local-first rule, analyses and the French error texts of each endpoint.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { FakeShell, installShell, removeShell } from './support/fake_shell';
import { startFreshPage } from './support/core';
import { json, text, useStandInServer } from './support/http_server';

type Service = typeof import('../bridge/service');
type Analysis = typeof import('../analysis/analyse_position');
type StorageModule = typeof import('../bridge/storage');

const afterE4 = 'rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1';
const afterE4Odd = 'rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR_b_KQkq_e3_0_1';
const engineLines = [
  'info depth 12 seldepth 18 multipv 1 score cp -30 nodes 1000 pv e7e5 g1f3',
  'info depth 12 multipv 2 score cp -41 pv c7c5 g1f3',
  'bestmove e7e5 ponder g1f3',
];

const server = useStandInServer();

async function freshPage(): Promise<{ service: Service; storage: StorageModule; analysis: Analysis }> {
  await startFreshPage();
  return {
    service: await import('../bridge/service'),
    storage: await import('../bridge/storage'),
    analysis: await import('../analysis/analyse_position'),
  };
}

function serverAnalysis(fen: string) {
  return { fen, turn: 'black', evalCpWhite: 25, mateWhite: null, winPercentWhite: 54.6, opening: null, lines: [] };
}

beforeEach(() => {
  vi.spyOn(console, 'warn').mockImplementation(() => {});
});
afterEach(() => {
  removeShell();
  localStorage.clear();
  vi.restoreAllMocks();
});

describe('identity', () => {
  it('a new installation makes a 24-hex identifier, stores it and sends it with the version', async () => {
    const { service, storage } = await freshPage();
    const id = service.getClientId();
    expect(id).toMatch(/^[0-9a-f]{24}$/);
    expect(storage.readStored('pawnforge_client_v1')).toBe(id);
    expect(service.getClientId()).toBe(id);

    server.answer = (_r, res) => json(res, 200, { ok: true });
    await service.serverFetch(`${server.url}/api/health`, {
      headers: { 'x-pf-client': 'spoofed', 'X-PF-Version': '9.9.9', 'X-Other': 'kept' },
    });
    const headers = server.requests[0].headers;
    expect(headers['x-pf-client']).toBe(id);
    expect(headers['x-pf-version']).toBe('0.5.1');
    expect(headers['x-other']).toBe('kept');
  });

  it('a stored identifier is kept only when it has the right form', async () => {
    const cases: Array<[unknown, boolean]> = [
      ['0123456789abcdef01234567', true],
      ['0123456789ABCDEF01234567', false],
      ['0123456789abcdef0123456', false],
      [42, false],
    ];
    for (const [stored, kept] of cases) {
      localStorage.setItem('pawnforge_client_v1', JSON.stringify(stored));
      const { service, storage } = await freshPage();
      const id = service.getClientId();
      expect(id === stored, String(stored)).toBe(kept);
      expect(id).toMatch(/^[0-9a-f]{24}$/);
      expect(storage.readStored('pawnforge_client_v1')).toBe(id);
    }
  });
});

describe('localFirst', () => {
  it('web mirror: the server only, without a console message', async () => {
    const { service } = await freshPage();
    const local = vi.fn(async () => 'local');
    await expect(service.localFirst(local, async () => 'server')).resolves.toBe('server');
    expect(local).not.toHaveBeenCalled();
    expect(console.warn).not.toHaveBeenCalled();
  });

  it('desktop: the local result, else the server after one console message', async () => {
    installShell(new FakeShell());
    const { service } = await freshPage();
    const server = vi.fn(async () => 'server');
    await expect(service.localFirst(async () => 'local', server)).resolves.toBe('local');
    expect(server).not.toHaveBeenCalled();
    await expect(service.localFirst(async () => { throw new Error('Stockfish s\'est arrêté'); }, server)).resolves.toBe('server');
    expect(console.warn).toHaveBeenCalledTimes(1);
    expect(console.warn).toHaveBeenCalledWith('Stockfish local indisponible', expect.any(Error));
    await expect(service.localFirst(async () => { throw new Error('x'); }, async () => { throw new Error('Erreur serveur'); }))
      .rejects.toThrow('Erreur serveur');
  });
});

describe('requestAnalysis', () => {
  it('desktop: the local engine gets the core\'s FEN, and the result keeps the caller\'s', async () => {
    const shell = new FakeShell();
    shell.engine = async () => engineLines;
    installShell(shell);
    const { analysis } = await freshPage();
    const result = await analysis.requestAnalysis(server.url, afterE4Odd, ['e4'], 12, 2);
    const analyze = shell.calls.find((c) => c.command === 'engine_analyze');
    // The core's own FEN text: six fields, en-passant square only when a capture is possible.
    expect(analyze?.args).toEqual({ fen: afterE4.replace(' e3 ', ' - '), depth: 12, multipv: 2 });
    expect(result.fen).toBe(afterE4Odd);
    expect(result.turn).toBe('black');
    expect(result.evalCpWhite).toBe(30);
    expect(result.lines.map((l) => l.bestSan)).toEqual(['e5', 'c5']);
    expect(result.opening).not.toBeNull();
    expect(server.requests).toEqual([]);
  });

  it('desktop: an engine failure or an unreadable FEN goes to the server', async () => {
    const shell = new FakeShell();
    installShell(shell);
    const { analysis } = await freshPage();
    server.answer = (r, res) => json(res, 200, serverAnalysis(JSON.parse(r.body).fen));
    const viaServer = await analysis.requestAnalysis(server.url, afterE4);
    expect(viaServer.evalCpWhite).toBe(25);
    expect(JSON.parse(server.requests[0].body)).toEqual({ fen: afterE4, depth: 13, multipv: 3, movesSan: [] });
    await analysis.requestAnalysis(server.url, 'not a fen');
    expect(shell.calls.filter((c) => c.command === 'engine_analyze')).toHaveLength(1);
    expect(console.warn).toHaveBeenCalledTimes(2);
  });

  it('a request aborted while waiting for the engine never reaches it, nor the server', async () => {
    const shell = new FakeShell();
    let finishFirst: (lines: string[]) => void = () => {};
    shell.engine = () => new Promise((resolve) => (finishFirst = resolve));
    installShell(shell);
    const { analysis } = await freshPage();
    const first = analysis.requestAnalysis(server.url, afterE4);
    const controller = new AbortController();
    const second = analysis.requestAnalysis(server.url, afterE4, [], 13, 3, controller.signal);
    controller.abort();
    await new Promise((resolve) => setTimeout(resolve, 0));
    finishFirst(engineLines);
    await expect(first).resolves.toMatchObject({ evalCpWhite: 30 });
    await expect(second).rejects.toMatchObject({ name: 'AbortError' });
    expect(shell.calls.filter((c) => c.command === 'engine_analyze')).toHaveLength(1);
    expect(server.requests).toEqual([]);
  });

  it('web mirror: server answers and their failures', async () => {
    const { analysis } = await freshPage();
    server.answer = (r, res) => json(res, 200, serverAnalysis(JSON.parse(r.body).fen));
    await expect(analysis.requestAnalysis(server.url + '/', afterE4, ['e4'])).resolves.toMatchObject({ fen: afterE4, evalCpWhite: 25 });
    expect(server.requests[0].url).toBe('/api/engine/analyze');
    expect(server.requests[0].headers['content-type']).toBe('application/json');

    const failures: Array<[(res: import('node:http').ServerResponse) => void, string]> = [
      [(res) => json(res, 503, { error: 'occupé' }), 'Erreur moteur Stockfish (503)'],
      [(res) => text(res, 200, 'not json'), 'Erreur moteur Stockfish (200)'],
      [(res) => json(res, 200, { fen: afterE4, lines: 'none' }), 'Erreur moteur Stockfish (200)'],
    ];
    for (const [answer, message] of failures) {
      server.answer = (_r, res) => answer(res);
      await expect(analysis.requestAnalysis(server.url, afterE4)).rejects.toThrow(message);
    }
  });
});

describe('Chess.com endpoints', () => {
  const profile = { username: 'Hikaru', ratings: { blitz: 3300 }, recentGames: [] };
  const scan = {
    gamesAnalyzed: 5, overallWinRatePct: 60, overallAccuracy: 81.2, trainingPriorities: ['Finales'],
    phaseAccuracy: { opening: 90, middlegame: 80, endgame: 70 }, phaseBlunders: { opening: 0, middlegame: 2, endgame: 1 },
    bestOpenings: [], weakestOpenings: [], timeManagement: { impulsiveBlunders: 1, timeTroubleBlunders: 0 }, criticalBlunders: [],
  };

  it('the profile is asked for the trimmed, encoded name', async () => {
    const { service } = await freshPage();
    server.answer = (_r, res) => json(res, 200, profile);
    await expect(service.fetchChessComProfile(server.url, '  Magnus C/1 ', 25)).resolves.toEqual(profile);
    expect(server.requests[0].url).toBe('/api/chesscom/profile/Magnus%20C%2F1?limit=25');
    expect(server.requests[0].headers['x-pf-client']).toMatch(/^[0-9a-f]{24}$/);
    await service.fetchChessComProfile(server.url, 'hikaru');
    expect(server.requests[1].url).toBe('/api/chesscom/profile/hikaru?limit=20');
  });

  it('profile and scan failures carry the server\'s text or the French fallback', async () => {
    const { service } = await freshPage();
    const profileFallback = 'Profil Chess.com " ghost " introuvable.';
    const scanFallback = 'Échec du scan des parties Chess.com.';
    const cases: Array<[(res: import('node:http').ServerResponse) => void, string, string]> = [
      [(res) => json(res, 404, { error: 'Joueur inconnu' }), 'Joueur inconnu', 'Joueur inconnu'],
      [(res) => json(res, 200, { error: 'Limite atteinte' }), 'Limite atteinte', 'Limite atteinte'],
      [(res) => json(res, 404, {}), profileFallback, scanFallback],
      [(res) => text(res, 502, '<html>Bad gateway</html>'), profileFallback, scanFallback],
      [(res) => json(res, 500, ['error']), profileFallback, scanFallback],
      [(res) => json(res, 200, { username: 42 }), profileFallback, scanFallback],
      [(res) => text(res, 200, ''), profileFallback, scanFallback],
    ];
    for (const [answer, profileMessage, scanMessage] of cases) {
      server.answer = (_r, res) => answer(res);
      await expect(service.fetchChessComProfile(server.url, ' ghost ')).rejects.toThrow(profileMessage);
      await expect(service.scanChessComGames(server.url, ' ghost ')).rejects.toThrow(scanMessage);
    }
    server.answer = (_r, res) => json(res, 200, scan);
    await expect(service.scanChessComGames(server.url, '  hikaru ', 10)).resolves.toEqual(scan);
    const request = server.requests.at(-1)!;
    expect([request.method, request.url, JSON.parse(request.body)]).toEqual(['POST', '/api/chesscom/scan', { username: 'hikaru', maxGames: 10 }]);
  });
});

describe('time limits', () => {
  it('a server that accepts the request and never answers fails with the French time-out text', async () => {
    const { service } = await freshPage();
    server.answer = () => {};  // never answers
    await expect(service.serverFetch(`${server.url}/api/health`, { timeoutMs: 50 })).rejects.toThrow(service.SERVER_TIMEOUT_MESSAGE);
    const controller = new AbortController();
    const pending = service.serverFetch(`${server.url}/api/health`, { timeoutMs: 60000, signal: controller.signal });
    controller.abort();
    await expect(pending).rejects.toMatchObject({ name: 'AbortError' });
  });

  it('the health check is true only for a success with a JSON body', async () => {
    const { service } = await freshPage();
    const cases: Array<[(res: import('node:http').ServerResponse) => void, boolean]> = [
      [(res) => json(res, 200, { status: 'ok' }), true],
      [(res) => text(res, 200, 'ok'), false],
      [(res) => json(res, 500, {}), false],
    ];
    for (const [answer, healthy] of cases) {
      server.answer = (_r, res) => answer(res);
      expect(await service.checkServerHealth(server.url)).toBe(healthy);
    }
    expect(await service.checkServerHealth('http://127.0.0.1:9')).toBe(false);
  });
});

// @vitest-environment jsdom
// The bot's move from the page: the core's choice driven with a real Stockfish behind the
// stand-in desktop shell, the fallback to a stand-in Pawnforge server, and its failures.
import type { ServerResponse } from 'node:http';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { FakeShell, installShell, removeShell } from './support/fake_shell';
import { installRealCore, startFreshPage } from './support/core';
import { json, text, useStandInServer } from './support/http_server';
import { hasStockfish, Stockfish } from './support/stockfish';
import type { BotConfig } from '../core/types';

type Bots = typeof import('../bots/request_bot_move');

const start = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1';
const afterE4 = 'rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1';
const foolsMate = 'rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3';
const mateInOne = '6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1';
const middlegame = 'r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2PP1N2/PP3PPP/RNBQ1RK1 w - - 0 7';

function bot(elo: number, playstyle = 'human_balanced'): BotConfig {
  return { engine: 'maia2', elo, adaptive: false, playstyle };
}

const server = useStandInServer();
beforeEach(() => {
  vi.spyOn(console, 'warn').mockImplementation(() => {});
});
afterEach(() => {
  removeShell();
  vi.restoreAllMocks();
});

async function freshPage(shell?: FakeShell): Promise<Bots> {
  if (shell) installShell(shell);
  await startFreshPage();
  return import('../bots/request_bot_move');
}

const searches = (shell: FakeShell) => shell.calls.filter((c) => c.command === 'engine_analyze').map((c) => c.args);

describe.runIf(hasStockfish)('on the desktop, with the local Stockfish', () => {
  let engine: Stockfish;
  beforeAll(async () => {
    engine = await Stockfish.start(2);
  });
  afterAll(() => engine.stop());

  function shellWithEngine(): FakeShell {
    const shell = new FakeShell();
    shell.engine = async (args) => engine.analyze(String(args.fen), Number(args.depth), Number(args.multipv));
    return shell;
  }

  it('a book move from the start is evaluated once at depth 8; elsewhere one search at the Elo\'s depth with six lines', async () => {
    const shell = shellWithEngine();
    const { requestBotMove } = await freshPage(shell);
    const book = await requestBotMove(server.url, start, [], bot(1200, 'aggressive'));
    expect(book).toMatchObject({ uci: 'e2e4', san: 'e4', source: 'opening_book', flavorLine: 'Je connais bien cette ouverture.' });
    expect(Math.abs(book.evalCpWhite)).toBeLessThan(200);
    expect(searches(shell)).toEqual([{ fen: afterE4, depth: 8, multipv: 1 }]);

    const { uciToSan } = await installRealCore();
    const cases: Array<[number, number]> = [[950, 6], [1650, 9], [2000, 12], [2600, 15]];
    for (const [elo, depth] of cases) {
      shell.calls.length = 0;
      const move = await requestBotMove(server.url, middlegame, [], bot(elo, 'positional'));
      expect(searches(shell)).toEqual([{ fen: middlegame, depth, multipv: 6 }]);
      expect(move.source).toBe('style_engine');
      expect(uciToSan(middlegame, move.uci)).toBe(move.san);
      expect(move.flavorLine).not.toBe('');
    }
    expect(server.requests).toEqual([]);
  });

  it('a mate in one is played at every Elo and style', async () => {
    const { requestBotMove } = await freshPage(shellWithEngine());
    for (const [elo, style] of [[400, 'chaotic'], [1400, 'defensive'], [3000, 'grinder']] as const) {
      const move = await requestBotMove(server.url, mateInOne, [], bot(elo, style));
      expect(move, `${elo} ${style}`).toMatchObject({ uci: 'a1a8', san: 'Ra8#', evalCpWhite: 9990 });
    }
  });

  it('a finished game fails locally without a search and is then asked of the server', async () => {
    const shell = shellWithEngine();
    const { requestBotMove } = await freshPage(shell);
    const answer = { uci: 'e1f2', san: 'Kf2', evalCpWhite: 0, source: 'style_engine', flavorLine: 'Hmm.' };
    server.answer = (_r, res) => json(res, 200, answer);
    const moves = ['f3', 'e5', 'g4', 'Qh4#'];
    await expect(requestBotMove(server.url, foolsMate, moves, bot(1500))).resolves.toEqual(answer);
    expect(searches(shell)).toEqual([]);
    expect(console.warn).toHaveBeenCalledWith('Stockfish local indisponible', expect.objectContaining({ message: 'La partie est déjà terminée.' }));
    const [request] = server.requests;
    expect([request.method, request.url, JSON.parse(request.body)])
      .toEqual(['POST', '/api/engine/bot-move', { fen: foolsMate, movesSan: moves, bot: bot(1500) }]);
  });
});

describe('through the server', () => {
  const good = { uci: 'e7e5', san: 'e5', evalCpWhite: -20, source: 'opening_book', flavorLine: 'Je connais bien cette ouverture.' };

  it('desktop: a missing engine sends the request to the server after one console message', async () => {
    const shell = new FakeShell();
    const { requestBotMove } = await freshPage(shell);
    server.answer = (_r, res) => json(res, 200, good);
    await expect(requestBotMove(`${server.url}/`, afterE4, ['e4'], bot(800, 'tricky'))).resolves.toEqual(good);
    expect(searches(shell)).toHaveLength(1);
    expect(console.warn).toHaveBeenCalledTimes(1);
    expect(server.requests[0].url).toBe('/api/engine/bot-move');
    expect(server.requests[0].headers['x-pf-client']).toMatch(/^[0-9a-f]{24}$/);
  });

  it('web mirror: "Erreur calcul Bot ({status})" on a bad status or an answer the match could not play', async () => {
    const { requestBotMove } = await freshPage();
    const cases: Array<[string, (res: ServerResponse) => void, string]> = [
      ['failure status', (res) => json(res, 500, { error: 'Moteur occupé' }), 'Erreur calcul Bot (500)'],
      ['rate limit', (res) => text(res, 429, 'Too many requests'), 'Erreur calcul Bot (429)'],
      ['200 body not JSON', (res) => text(res, 200, 'e7e5'), 'Erreur calcul Bot (200)'],
      ['no move', (res) => json(res, 200, { flavorLine: 'Hmm.' }), 'Erreur calcul Bot (200)'],
      ['a move that is not UCI', (res) => json(res, 200, { ...good, uci: 'e5' }), 'Erreur calcul Bot (200)'],
      ['no line to say', (res) => json(res, 200, { uci: 'e7e5' }), 'Erreur calcul Bot (200)'],
    ];
    for (const [name, answer, message] of cases) {
      server.answer = (_r, res) => answer(res);
      await expect(requestBotMove(server.url, afterE4, ['e4'], bot(1500)), name).rejects.toThrow(message);
    }
    server.answer = (_r, res) => json(res, 200, good);
    await expect(requestBotMove(server.url, afterE4, ['e4'], bot(1500))).resolves.toEqual(good);
    expect(console.warn).not.toHaveBeenCalled();
  });
});

describe('playstyles', () => {
  it('the lists show the core\'s seven styles; an unknown id reads as the balanced one', async () => {
    vi.resetModules();
    await installRealCore();
    const { playstyles, playstyleOf } = await import('../bots/playstyles');
    expect(playstyles().map((s) => s.id)).toEqual(['human_balanced', 'aggressive', 'defensive', 'tricky', 'positional', 'grinder', 'chaotic']);
    expect(playstyleOf('chaotic').label).toBe('Chaotique');
    expect(playstyleOf('old_style').id).toBe('human_balanced');
  });
});

// @vitest-environment jsdom
// The page's game review: the same record as the command line's for the same game (one algorithm
// in the core, two drivers, both on a real Stockfish), the fallback to a stand-in Pawnforge server
// and the French texts of its failures.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { resolve } from 'node:path';
import type { ServerResponse } from 'node:http';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { FakeShell, installShell, removeShell } from './support/fake_shell';
import { installRealCore, startFreshPage } from './support/core';
import { json, text, useStandInServer } from './support/http_server';
import { binDir, hasStockfish, Stockfish } from './support/stockfish';
import type { LineAnalysis } from '../core/types';

type Review = typeof import('../analysis/game_review');

const operaGame = resolve(binDir, '../../cli/tests/opera_game.pgn');
// Black to move from a set-up position, both castlings, a promotion and a check.
const setUpGame = '[White "Ana"]\n[Black "Bo"]\n[FEN "r3k2r/1P6/8/8/8/8/8/R3K2R b KQkq - 0 1"]\n\n1... O-O 2. O-O-O Rf2 3. b8=Q Rxb8 *\n';

const server = useStandInServer();
let scratch: string;
beforeAll(() => {
  scratch = mkdtempSync(`${tmpdir()}/pawnforge-review-`);
});
afterAll(() => {
  rmSync(scratch, { recursive: true, force: true });
});
beforeEach(() => {
  vi.spyOn(console, 'warn').mockImplementation(() => {});
});
afterEach(() => {
  removeShell();
  vi.restoreAllMocks();
});

async function freshPage(shell?: FakeShell): Promise<Review> {
  if (shell) installShell(shell);
  await startFreshPage();
  return import('../analysis/game_review');
}

/** A well-formed review of `pgn` as a server would send it (the core's record, no engine lines). */
async function serverReview(pgn: string): Promise<unknown> {
  const core = await installRealCore();
  const plan = core.planReview(pgn);
  if ('error' in plan) throw new Error(plan.error);
  return core.assembleReview(plan, plan.fens.map(() => ({ turn: 'white', lines: [] })));
}

describe.runIf(hasStockfish)('one algorithm, two drivers', () => {
  it('the page\'s local review equals `pawnforge-cli review --engines 1` on the same game', async () => {
    const games: Array<[string, string]> = [
      ['opera game', operaGame],
      ['set-up position', `${scratch}/set_up.pgn`],
    ];
    writeFileSync(games[1][1], setUpGame);
    for (const [name, file] of games) {
      // A fresh engine per game, as the command line starts one: its hash table starts empty.
      const engine = await Stockfish.start(1);
      try {
        const shell = new FakeShell();
        shell.engine = async (args) => engine.analyze(String(args.fen), Number(args.depth), Number(args.multipv));
        const { requestGameReview } = await freshPage(shell);
        const page = await requestGameReview(server.url, readFileSync(file, 'utf8'));
        const cli = JSON.parse(execFileSync(`${binDir}/pawnforge-cli`, ['review', file, '--engines', '1'], { encoding: 'utf8' }));
        expect(page, name).toEqual(cli);

        const searches = shell.calls.filter((c) => c.command === 'engine_analyze');
        expect(searches.map((c) => c.args.fen)).toEqual([page.plies[0].fenBefore, ...page.plies.map((p) => p.fenAfter)]);
        expect(new Set(searches.map((c) => `${c.args.depth}/${c.args.multipv}`))).toEqual(new Set(['8/1']));
        expect(server.requests).toEqual([]);
        expect(console.warn).not.toHaveBeenCalled();
      } finally {
        engine.stop();
      }
    }
  });
});

describe('reviewGameLocally', () => {
  it('asks for one position at a time, in order, and fails as a whole when one analysis fails', async () => {
    const { reviewGameLocally } = await freshPage();
    const asked: string[] = [];
    let running = 0;
    let overlapped = false;
    const analyser = async (fen: string, depth: number, multipv: number): Promise<LineAnalysis> => {
      overlapped ||= running > 0;
      running += 1;
      asked.push(`${depth}/${multipv}`);
      await new Promise((r) => setTimeout(r, 1));
      running -= 1;
      if (asked.length === 3) throw new Error("Stockfish s'est arrêté");
      return { turn: fen.includes(' w ') ? 'white' : 'black', lines: [] };
    };
    await expect(reviewGameLocally(analyser, '1. e4 e5 2. Nf3 Nc6 *')).rejects.toThrow("Stockfish s'est arrêté");
    expect(asked).toEqual(['8/1', '8/1', '8/1']);
    expect(overlapped).toBe(false);

    // No move: nothing to analyse, fresh summaries.
    const empty = await reviewGameLocally(analyser, '[White "Ana"]\n\n*');
    expect(asked).toHaveLength(3);
    expect(empty).toMatchObject({ headers: { white: 'Ana', black: 'Noirs' }, opening: null, plies: [] });
    // An illegal start position fails with the core's text.
    await expect(reviewGameLocally(analyser, '[FEN "8/8/8/8/8/8/8/8 w - - 0 1"]\n1. e4 *')).rejects.toThrow('Position illégale');
  });
});

describe('requestGameReview through the server', () => {
  it('desktop: a failing local engine hands the whole review to the server', async () => {
    const shell = new FakeShell();  // its engine is missing
    const { requestGameReview } = await freshPage(shell);
    const pgn = '1. e4 e5 2. Qh5 Nc6 3. Bc4 Nf6 4. Qxf7# 1-0';
    const answer = await serverReview(pgn);
    server.answer = (_r, res) => json(res, 200, answer);
    await expect(requestGameReview(`${server.url}/`, pgn)).resolves.toEqual(answer);
    expect(shell.calls.filter((c) => c.command === 'engine_analyze')).toHaveLength(1);
    expect(console.warn).toHaveBeenCalledTimes(1);
    expect(console.warn).toHaveBeenCalledWith('Stockfish local indisponible', expect.any(Error));
    const [request] = server.requests;
    expect([request.method, request.url, request.headers['content-type'], JSON.parse(request.body)])
      .toEqual(['POST', '/api/engine/game-review', 'application/json', { pgn }]);
    expect(request.headers['x-pf-version']).toBe('0.5.1');
  });

  it('web mirror: failures carry the server\'s text or "Erreur Game Review ({status})"; malformed reviews are refused', async () => {
    const { requestGameReview } = await freshPage();
    const pgn = '1. e4 e5 *';
    const good = (await serverReview(pgn)) as Record<string, unknown>;
    const without = (field: string) => Object.fromEntries(Object.entries(good).filter(([k]) => k !== field));
    const cases: Array<[string, (res: ServerResponse) => void, string]> = [
      ['error field with a failure status', (res) => json(res, 422, { error: 'PGN invalide' }), 'PGN invalide'],
      ['error field with 200', (res) => json(res, 200, { error: 'Partie trop longue' }), 'Partie trop longue'],
      ['failure status without text', (res) => json(res, 503, {}), 'Erreur Game Review (503)'],
      ['empty error text', (res) => json(res, 500, { error: '' }), 'Erreur Game Review (500)'],
      ['HTML error page', (res) => text(res, 502, '<html>Bad gateway</html>'), 'Erreur Game Review (502)'],
      ['200 body not JSON', (res) => text(res, 200, '{"plies": ['), 'Erreur Game Review (200)'],
      ['no plies', (res) => json(res, 200, without('plies')), 'Erreur Game Review (200)'],
      ['no white summary', (res) => json(res, 200, without('whiteSummary')), 'Erreur Game Review (200)'],
      ['no black summary', (res) => json(res, 200, without('blackSummary')), 'Erreur Game Review (200)'],
      ['accuracy as text', (res) => json(res, 200, { ...good, blackSummary: { ...(good.blackSummary as object), accuracy: '90' } }),
        'Erreur Game Review (200)'],
      ['a ply without its position', (res) => json(res, 200, { ...good, plies: [{ ply: 1, san: 'e4' }] }), 'Erreur Game Review (200)'],
    ];
    for (const [name, answer, message] of cases) {
      server.answer = (_r, res) => answer(res);
      await expect(requestGameReview(server.url, pgn), name).rejects.toThrow(message);
    }
    server.answer = (_r, res) => json(res, 200, good);
    await expect(requestGameReview(server.url, pgn)).resolves.toEqual(good);
    expect(console.warn).not.toHaveBeenCalled();
  });
});

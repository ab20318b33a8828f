// The coach against stand-ins of the Pawnforge server, Ollama and an OpenAI-compatible API: each
// mode's path, headers and body, trailing slashes, every failure text; the conversation's facts,
// its check with one retry and the facts fallback, the history cut, and a late answer dropped.
import { beforeAll, describe, expect, it } from 'vitest';
import { installRealCore } from './support/core';
import { json, text, useStandInServer } from './support/http_server';
import type { CoachRequest, PawnforgeCore } from '../core/types';
import type { GameTree } from '../core/types';
import { askCoach, type CoachAnswer, type CoachOptions } from '../coach/ask_coach';
import { answerQuestion, CoachConversation, prepareQuestion, type CoachContext } from '../coach/coach_conversation';

let core: PawnforgeCore;
beforeAll(async () => {
  core = await installRealCore();
});
const server = useStandInServer();

const REQUEST: CoachRequest = { fen: 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1', question: 'Quel est mon plan ?', bestMoveSan: 'e4' };

describe('askCoach', () => {
  it.each([
    ['server_asus', (url: string): CoachOptions => ({ mode: 'server_asus', serverBaseUrl: `${url}/`, headers: { 'X-PF-Client': 'abc' } }), '/api/coach/explain'],
    ['local_ollama', (url: string): CoachOptions => ({ mode: 'local_ollama', localOllamaUrl: `${url}//`, localModel: 'mistral' }), '/api/chat'],
    ['byok_cloud', (url: string): CoachOptions => ({ mode: 'byok_cloud', byokBaseUrl: `${url}/v1/`, byokModel: 'petit', byokApiKey: 'clé' }), '/v1/chat/completions'],
  ])('%s posts to its path without a doubled slash, with its headers and body', async (mode, options, path) => {
    server.answer = (request, response) => {
      if (request.url === '/api/coach/explain') return json(response, 200, { provider: 'server', model: 'm', explanation: 'Joue e4.' });
      if (request.url === '/api/chat') return json(response, 200, { message: { role: 'assistant', content: '  Développe.  ' } });
      return json(response, 200, { choices: [{ message: { content: ' Avance ton pion. ' } }] });
    };
    const answer = await askCoach(REQUEST, options(server.url));
    const sent = server.requests[0];
    expect(sent.url).toBe(path);
    expect(sent.headers['content-type']).toBe('application/json');
    const body = JSON.parse(sent.body);
    if (mode === 'server_asus') {
      expect(body).toEqual(REQUEST);
      expect(sent.headers['x-pf-client']).toBe('abc');
      expect(answer).toEqual({ provider: 'server', model: 'm', explanation: 'Joue e4.' });
    } else if (mode === 'local_ollama') {
      expect(body).toMatchObject({ model: 'mistral', stream: false, think: false });
      expect(body.messages.map((m: { role: string }) => m.role)).toEqual(['system', 'user']);
      expect(body.messages[1].content).toBe((core.buildCoachPrompt(REQUEST) as { user: string }).user);
      expect(answer).toEqual({ provider: 'local_ollama', model: 'mistral', explanation: 'Développe.' });
    } else {
      expect(body).toMatchObject({ model: 'petit', temperature: 0.4 });
      expect(sent.headers.authorization).toBe('Bearer clé');
      expect(answer).toEqual({ provider: 'byok_cloud', model: 'petit', explanation: 'Avance ton pion.' });
    }
  });

  it('sends no Authorization without a key, and answers alone when disabled', async () => {
    server.answer = (_request, response) => json(response, 200, { choices: [{ message: { content: 'ok' } }] });
    await askCoach(REQUEST, { mode: 'byok_cloud', byokBaseUrl: server.url, byokApiKey: '' });
    expect(server.requests[0].headers.authorization).toBeUndefined();
    expect((await askCoach({ ...REQUEST, evalCp: 35 }, { mode: 'disabled' })).explanation).toBe('Mode Pur Moteur actif — Meilleur coup Stockfish : e4 (0.35).');
    expect(await askCoach({ fen: REQUEST.fen }, { mode: 'disabled' })).toEqual({
      provider: 'disabled', model: 'stockfish-only', explanation: 'Mode Pur Moteur actif (Coach LLM désactivé dans les paramètres).',
    });
    expect(server.requests).toHaveLength(1);
  });

  it.each([
    [{ mode: 'server_asus' }, (r: never) => text(r, 503, 'down'), 'Erreur serveur Coach IA (503)'],
    [{ mode: 'local_ollama' }, (r: never) => text(r, 404, 'no model'), 'Ollama local injoignable sur BASE (404)'],
    [{ mode: 'byok_cloud' }, (r: never) => json(r, 401, { error: 'bad key' }), 'Erreur API Cloud (401)'],
  ] as const)('%o fails with its French text', async (mode, answer, message) => {
    server.answer = (_request, response) => answer(response as never);
    const options = { ...mode, serverBaseUrl: server.url, localOllamaUrl: server.url, byokBaseUrl: server.url } as CoachOptions;
    await expect(askCoach(REQUEST, options)).rejects.toThrow(message.replace('BASE', server.url));
  });

  it('ends a hung answer with a French message, and never sends a key in clear to another machine', async () => {
    server.answer = () => undefined; // never answers
    await expect(askCoach(REQUEST, { mode: 'local_ollama', localOllamaUrl: server.url, timeLimitMs: 300 })).rejects.toThrow('Le coach ne répond pas.');
    const before = server.requests.length;
    await expect(askCoach(REQUEST, { mode: 'byok_cloud', byokBaseUrl: 'http://192.0.2.1/v1', byokApiKey: 'secret' })).rejects.toThrow(
      "Clé API non envoyée : l'adresse du modèle Cloud doit commencer par https:// (ou être sur cette machine).",
    );
    expect(server.requests.length).toBe(before);
  });

  it('names an empty answer by its provider', async () => {
    server.answer = (request, response) => json(response, 200, request.url === '/api/chat' ? { message: { content: '   ' } } : { choices: [] });
    expect((await askCoach(REQUEST, { mode: 'local_ollama', localOllamaUrl: server.url })).explanation).toBe("Aucune réponse d'Ollama.");
    expect((await askCoach(REQUEST, { mode: 'byok_cloud', byokBaseUrl: server.url })).explanation).toBe('Aucune réponse du modèle Cloud.');
  });
});

function treeAfter(uci: string[]): GameTree {
  const tree = new core.GameTree();
  for (const move of uci) tree.playUci(move);
  return tree;
}

function boardContext(tree: GameTree): CoachContext {
  const fen = tree.current().fen;
  return {
    reviewed: null,
    tree,
    playerColor: 'black',
    analysis: async () => ({
      fen, turn: 'black', evalCpWhite: 30, mateWhite: null, winPercentWhite: 53, opening: null,
      lines: [{ multipv: 1, evalCpWhite: 30, mateWhite: null, bestUci: 'e7e5', bestSan: 'e5', pvUci: ['e7e5', 'g1f3', 'b8c6', 'f1b5', 'a7a6'], pvSan: [] }],
    }),
  };
}

describe('the conversation', () => {
  it('sends the facts, the pieces, the plan of four moves and the last move in words', async () => {
    const tree = treeAfter(['e2e4']);
    const prepared = await prepareQuestion(boardContext(tree), 'x'.repeat(1200), [{ role: 'coach', text: 'y'.repeat(2000) }]);
    const request = prepared.request;
    expect(request.fen).toBe(tree.current().fen);
    expect(request.boardText).toBe(core.describeBoard(tree.current().fen));
    expect(request.facts?.[0]).toBe(`Évaluation de Stockfish : ${core.evalWords(30, null)}.`);
    expect(request.planText).toHaveLength(4);
    expect(request.lastMoveText).toBe(core.describeMove(core.startingFen, 'e2e4'));
    expect(request.bestMoveSan).toBe('e5');
    expect(request.question).toHaveLength(1000);
    expect(request.history?.[0].text).toHaveLength(1500);
    expect(prepared.allowed.map((move) => move.uci)).toEqual(['e2e4', 'e7e5', 'g1f3', 'b8c6', 'f1b5']);
    tree.delete();
  });

  it('asks once more when the answer names what is not there, then falls back to the facts', async () => {
    const tree = treeAfter(['e2e4']);
    const prepared = await prepareQuestion(boardContext(tree), 'Quel est mon plan ?', []);
    const questions: string[] = [];
    const lying = async (request: CoachRequest): Promise<CoachAnswer> => {
      questions.push(request.question ?? '');
      return { provider: 'x', model: 'y', explanation: 'Ta tour en h5 gagne.' };
    };
    const reply = await answerQuestion(prepared, { mode: 'server_asus' }, lying);
    expect(questions[1]).toBe('Quel est mon plan ?\n(Ta réponse précédente citait des éléments faux : tour h5. Recommence sans eux.)');
    expect(reply.startsWith(`Voici ce qui est sûr dans cette position :\n• ${prepared.facts[0]}`)).toBe(true);
    expect(reply.endsWith(`\n\nStockfish conseille : ${prepared.bestMoveText}.`)).toBe(true);
    let calls = 0;
    const honestSecond = async (): Promise<CoachAnswer> => ({ provider: 'x', model: 'y', explanation: calls++ === 0 ? 'La tour en h5.' : 'Joue le pion en e5.' });
    expect(await answerQuestion(prepared, { mode: 'server_asus' }, honestSecond)).toBe(`Joue le pion en e5.\n\nStockfish conseille : ${prepared.bestMoveText}.`);
    tree.delete();
  });

  it('keeps the last four messages as history and drops an answer to a cleared conversation', async () => {
    const tree = treeAfter(['e2e4']);
    const histories: number[] = [];
    let release: () => void = () => undefined;
    const conversation = new CoachConversation(async (request) => {
      histories.push(request.history?.length ?? 0);
      if (histories.length === 4) await new Promise<void>((resolve) => (release = resolve));
      return { provider: 'x', model: 'y', explanation: 'Bien.' };
    });
    for (let i = 0; i < 3; i += 1) await conversation.askQuestion(`q${i}`, boardContext(tree), { mode: 'server_asus' });
    expect(histories).toEqual([0, 2, 4]);
    const late = conversation.askQuestion('q3', boardContext(tree), { mode: 'server_asus' });
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(conversation.busy.value).toBe(true);
    conversation.clear();
    release();
    await late;
    expect(conversation.messages.value).toEqual([]);
    expect(conversation.busy.value).toBe(false);
    const failing = new CoachConversation(async () => {
      throw new Error('');
    });
    await failing.askQuestion('q', boardContext(tree), { mode: 'server_asus' });
    expect(failing.messages.value.map((m) => m.text)).toEqual(['q', 'Le coach ne répond pas.']);
    tree.delete();
  });
});

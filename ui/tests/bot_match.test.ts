// The bot match on the real core's tree, with a scripted bot and a hand-driven clock: the game's
// end and its saved record, clocks with increment and time-out, a late or unusable bot answer,
// takeback, resignation, rematch and resume.
import { beforeAll, describe, expect, it } from 'vitest';
import { installRealCore } from './support/core';
import type { AppSettings, BotConfig, BotMove, PawnforgeCore, SavedGame } from '../core/types';
import { BotMatchController, ENGINE_ERROR, RESIGN_QUESTION, type MatchEnvironment } from '../bots/bot_match';

let core: PawnforgeCore;
beforeAll(async () => {
  core = await installRealCore();
});

interface BotCall {
  fen: string;
  movesSan: string[];
  bot: BotConfig;
  signal: AbortSignal;
  answer: (move: Partial<BotMove>) => Promise<void>;
  fail: (error: Error) => Promise<void>;
}

/** A match with a clock moved by hand, timers run when the clock passes them, and a bot that answers when told. */
function harness(settingsPatch: Partial<AppSettings> = {}, random = () => 0.25) {
  let now = 1_000_000;
  let nextTimer = 1;
  const timers = new Map<number, { at: number; action: () => void }>();
  const calls: BotCall[] = [];
  const saves: SavedGame[] = [];
  const sounds: string[] = [];
  const questions: string[] = [];
  let confirmAnswer = true;
  const shown: string[] = [];
  const settings = { ...core.defaultSettings(), botDelayMs: 0, ...settingsPatch } as AppSettings;
  const flush = () => new Promise((resolve) => setTimeout(resolve, 0));
  const env: MatchEnvironment = {
    settings: () => settings,
    serverUrl: () => 'http://127.0.0.1:1',
    playerName: () => 'Alice',
    playstyleLabel: (id) => core.playstyleCatalogue().find((s) => s.id === id)?.label ?? id,
    timeControls: () => core.timeControls(),
    newTree: (fen) => {
      const Tree = core.GameTree;
      if (fen === null) return new Tree();
      const created = Tree.create(fen);
      return 'error' in created ? created.error : created;
    },
    requestBotMove: (_server, fen, movesSan, bot, signal) =>
      new Promise<BotMove>((resolve, reject) => {
        calls.push({
          fen, movesSan, bot, signal,
          answer: async (move) => { resolve(move as BotMove); await flush(); },
          fail: async (error) => { reject(error); await flush(); },
        });
      }),
    save: (game) => saves.push(game),
    playMoveSound: (flags) => sounds.push(flags.gameEnd ? 'game_end' : flags.check ? 'check' : 'move'),
    playGameEnd: (win) => sounds.push(win ? 'end_win' : 'end_loss'),
    confirm: (question) => {
      questions.push(question);
      return confirmAnswer;
    },
    showMatch: (orientation) => shown.push(orientation),
    openReview: () => undefined,
    wallNow: () => now,
    random,
    setTimer: (action, ms) => {
      const id = nextTimer++;
      timers.set(id, { at: now + ms, action });
      return id;
    },
    clearTimer: (id) => timers.delete(id as number),
    formatDate: (ms) => new Date(ms).toISOString(),
  };
  const match = new BotMatchController(env);
  return {
    match, calls, saves, sounds, questions, shown, settings,
    setConfirm: (answer: boolean) => (confirmAnswer = answer),
    /** Moves the clock on, running the timers that fall due (or none with `timersRun` false). */
    advance: async (ms: number, timersRun = true) => {
      const end = now + ms;
      for (;;) {
        const due = [...timers.entries()].filter(([, t]) => t.at <= end).sort((a, b) => a[1].at - b[1].at)[0];
        if (!due || !timersRun) break;
        now = due[1].at;
        timers.delete(due[0]);
        due[1].action();
        await flush();
      }
      now = end;
      await flush();
    },
    sans: () => match.tree!.getPathToCurrent().flatMap((n) => (n.san ? [n.san] : [])),
    lastCall: () => calls[calls.length - 1],
  };
}

const STALEMATE_IN_ONE = '7k/8/6Q1/8/8/8/8/K7 w - - 0 1'; // Qf7 stalemates
const BARE_KINGS_AFTER_CAPTURE = 'k7/8/8/8/8/8/5p2/4K3 w - - 0 1'; // Kxf2 leaves two kings

describe('a whole game against the bot', () => {
  it('ends in checkmate with the result text, the end sound and the saved game after every move', async () => {
    const h = harness();
    h.match.startBotGame('black');
    expect(h.shown).toEqual(['black']);
    expect(h.match.thinking).toBe(true);
    expect(h.lastCall().bot).toEqual({ engine: 'maia2', elo: h.settings.botElo, adaptive: false, playstyle: h.settings.botPlaystyle });
    await h.lastCall().answer({ uci: 'f2f3', flavorLine: 'Allons-y.' });
    expect(h.match.botLine).toBe('Allons-y.');
    expect(h.match.speech()).toBe('Allons-y.');
    expect(h.match.playHumanMove('e7e5')).not.toBeNull();
    expect(h.lastCall().movesSan).toEqual(['f3', 'e5']);
    expect(h.match.speech()).toBe('Je réfléchis...');
    await h.lastCall().answer({ uci: 'g2g4', flavorLine: 'Hmm.' });
    expect(h.match.playHumanMove('d8h4')).not.toBeNull();

    expect(h.match.result).toEqual({ text: 'Échec et mat, victoire des Noirs', playerResult: 'win' });
    expect(h.sounds[h.sounds.length - 1]).toBe('game_end');
    expect(h.calls).toHaveLength(2);
    // One save per move, the last one finished.
    expect(h.saves.map((g) => g.inProgress)).toEqual([true, true, true, false]);
    const saved = h.saves[h.saves.length - 1];
    expect(saved).toMatchObject({
      mode: 'bot', resultLabel: 'Échec et mat, victoire des Noirs', playerResult: 'win', playerColor: 'black',
      whiteName: `Bot ${h.match.botName().slice(4)} (${h.settings.botElo})`, blackName: 'Alice', inProgress: false,
    });
    expect(saved.id).toMatch(/^bot_\d+_[0-9a-z]{4}$/);
    expect(saved.pgn).toContain('1. f3 e5 2. g4 Qh4#');
    expect(h.saves[0].resultLabel).toBe('En cours');
    expect(h.saves[0].playerResult).toBeUndefined();
    // Nothing moves after the end.
    expect(h.match.playHumanMove('h4e1')).toBeNull();
  });

  it.each([
    ['stalemate', STALEMATE_IN_ONE, 'g6f7', 'Pat'],
    ['insufficient material', BARE_KINGS_AFTER_CAPTURE, 'e1f2', 'Matériel insuffisant'],
  ])('ends a draw by %s from a given position', (_name, fen, uci, text) => {
    const h = harness();
    h.match.startBotGame('white', { fen });
    h.match.playHumanMove(uci);
    expect(h.match.result).toEqual({ text, playerResult: 'draw' });
    expect(h.sounds).toEqual(['move']);
    expect(h.calls).toHaveLength(0);
    expect(h.saves[0].pgn).toContain(`[FEN "${fen}"]`);
  });

  it('ends drawn at the fifth repetition, with the draw saved', async () => {
    const h = harness();
    h.match.startBotGame('white');
    const shuffle: Array<[string, string]> = [['g1f3', 'g8f6'], ['f3g1', 'f6g8']];
    for (let round = 0; round < 4 && !h.match.result; round += 1) {
      for (const [mine, bots] of shuffle) {
        expect(h.match.playHumanMove(mine)).not.toBeNull();
        await h.lastCall().answer({ uci: bots, flavorLine: '' });
      }
    }
    expect(h.sans()).toHaveLength(16);
    expect(h.match.result).toEqual({ text: 'Nulle par répétition', playerResult: 'draw' });
    expect(h.saves[h.saves.length - 1]).toMatchObject({ inProgress: false, playerResult: 'draw', resultLabel: 'Nulle par répétition' });
    expect(h.calls).toHaveLength(8);
  });

  it.each([
    [0.25, 'white'],
    [0.75, 'black'],
  ])('"Jouer" draws the colour (random %s gives %s)', (draw, colour) => {
    const h = harness({}, () => draw);
    h.match.startBotGame('random');
    expect(h.match.match!.humanColor).toBe(colour);
    expect(h.shown).toEqual([colour]);
  });

  it('never saves a game without a move, and ignores illegal moves', () => {
    const h = harness();
    h.match.startBotGame('white');
    expect(h.match.playHumanMove('e2e5')).toBeNull();
    expect(h.saves).toHaveLength(0);
    expect(h.match.canTakeBack()).toBe(false);
  });

  it('reports an unreadable starting position instead of starting', () => {
    const h = harness();
    h.match.startBotGame('white', { fen: 'not a fen at all' });
    expect(h.match.match).toBeNull();
    expect(h.match.error).toMatch(/^FEN invalide/);
  });
});

describe('clocks', () => {
  it('Blitz 3+2: the first move costs nothing and earns the increment; the bot pays its thinking and the delay', async () => {
    const h = harness({ botTimeIdx: 2, botDelayMs: 700 });
    h.match.startBotGame('white');
    await h.advance(10_000);
    h.match.playHumanMove('e2e4');
    expect(h.match.clocks.whiteMs).toBe(182_000);
    expect(h.match.runningSide()).toBe('black');
    await h.lastCall().answer({ uci: 'e7e5', flavorLine: '' });
    expect(h.sans()).toEqual(['e4']); // the delay is not over
    await h.advance(700);
    expect(h.sans()).toEqual(['e4', 'e5']);
    expect(h.match.clocks.blackMs).toBe(180_000 - 700 + 2_000);
    await h.advance(5_000);
    h.match.playHumanMove('g1f3');
    expect(h.match.clocks.whiteMs).toBe(182_000 - 5_000 + 2_000);
  });

  it('without a clock nothing runs and no time runs out', async () => {
    const h = harness({ botTimeIdx: 0 });
    h.match.startBotGame('white');
    h.match.playHumanMove('e2e4');
    expect(h.match.runningSide()).toBeNull();
    await h.advance(10 * 3600_000);
    expect(h.match.judgeTime()).toBe(false);
    expect(h.match.result).toBeNull();
  });

  it('the bot loses on time while it thinks, even off screen, and its late move is dropped', async () => {
    const h = harness({ botTimeIdx: 1 }); // Bullet 1+0
    h.match.startBotGame('white');
    h.match.playHumanMove('e2e4');
    const call = h.lastCall();
    await h.advance(60_000);
    expect(h.match.result).toEqual({ text: 'Temps écoulé, victoire des Blancs', playerResult: 'win' });
    expect(h.sounds[h.sounds.length - 1]).toBe('end_win');
    expect(call.signal.aborted).toBe(true);
    await call.answer({ uci: 'e7e5', flavorLine: '' });
    expect(h.sans()).toEqual(['e4']);
    expect(h.saves[h.saves.length - 1]).toMatchObject({ inProgress: false, playerResult: 'win', resultLabel: 'Temps écoulé, victoire des Blancs' });
  });

  it('a flag that fell before the move arrived ends the game on time; the increment does not revive it', async () => {
    const h = harness({ botTimeIdx: 2 }); // 3+2
    h.match.startBotGame('white');
    h.match.playHumanMove('e2e4');
    // The page slept: no timer ran while the bot's time went by.
    await h.advance(181_000, false);
    await h.lastCall().answer({ uci: 'e7e5', flavorLine: '' });
    expect(h.sans()).toEqual(['e4']);
    expect(h.match.result?.text).toBe('Temps écoulé, victoire des Blancs');
    // The same for the player's own late move.
    const p = harness({ botTimeIdx: 2 });
    p.match.startBotGame('white');
    p.match.playHumanMove('e2e4');
    await p.lastCall().answer({ uci: 'e7e5', flavorLine: '' });
    await p.advance(183_000, false);
    expect(p.match.playHumanMove('g1f3')).toBeNull();
    expect(p.match.result).toEqual({ text: 'Temps écoulé, victoire des Noirs', playerResult: 'loss' });
    expect(p.sounds[p.sounds.length - 1]).toBe('end_loss');
  });

  it('a flag against a bare king is a draw, not a loss', async () => {
    const h = harness({ botTimeIdx: 1 }); // Bullet 1+0
    h.match.startBotGame('white', { fen: '4k3/8/8/8/8/8/3Q4/4K3 w - - 0 1' });
    h.match.playHumanMove('e1f1');
    await h.lastCall().answer({ uci: 'e8f8', flavorLine: '' });
    await h.advance(60_000);
    expect(h.match.result).toEqual({ text: 'Temps écoulé, match nul', playerResult: 'draw' });
    expect(h.saves[h.saves.length - 1]).toMatchObject({ inProgress: false, playerResult: 'draw' });
  });

  it('a time-out call from a clock display is checked against the clock state', async () => {
    const h = harness({ botTimeIdx: 2 });
    h.match.startBotGame('white');
    h.match.playHumanMove('e2e4');
    await h.lastCall().answer({ uci: 'e7e5', flavorLine: '' });
    expect(h.match.judgeTime()).toBe(false);
    expect(h.match.result).toBeNull();
  });
});

describe("the bot's answer", () => {
  it.each([
    ['a failed request', (call: BotCall) => call.fail(new Error('Erreur calcul Bot (502)'))],
    ['an answer without a move', (call: BotCall) => call.answer({ flavorLine: 'x' })],
    ['a move the position does not allow', (call: BotCall) => call.answer({ uci: 'e2e4', flavorLine: 'x' })],
  ])('%s shows the engine error, leaves the bot to move and is asked again', async (_name, reply) => {
    const h = harness();
    h.match.startBotGame('white');
    h.match.playHumanMove('e2e4');
    await reply(h.lastCall());
    expect(h.match.error).toBe(ENGINE_ERROR);
    expect(h.match.thinking).toBe(false);
    expect(h.sans()).toEqual(['e4']);
    expect(h.match.turn()).toBe('black');
    h.match.ensureBotTurn();
    expect(h.calls).toHaveLength(2);
    expect(h.match.error).toBeNull();
    await h.lastCall().answer({ uci: 'e7e5', flavorLine: '' });
    expect(h.sans()).toEqual(['e4', 'e5']);
  });

  it('one request at a time', () => {
    const h = harness();
    h.match.startBotGame('black');
    h.match.ensureBotTurn();
    h.match.ensureBotTurn();
    expect(h.calls).toHaveLength(1);
  });
});

describe('takeback, resignation, rematch', () => {
  it('while the bot thinks, takes back the one move and drops the late answer', async () => {
    const h = harness();
    h.match.startBotGame('white');
    h.match.playHumanMove('e2e4');
    await h.lastCall().answer({ uci: 'e7e5', flavorLine: '' });
    h.match.playHumanMove('g1f3');
    const stale = h.lastCall();
    h.match.takeBack();
    expect(stale.signal.aborted).toBe(true);
    expect(h.sans()).toEqual(['e4', 'e5']);
    await stale.answer({ uci: 'b8c6', flavorLine: '' });
    expect(h.sans()).toEqual(['e4', 'e5']);
    // Two plies back to the player's turn, the later moves gone from the game.
    h.match.takeBack();
    expect(h.sans()).toEqual([]);
    expect(h.match.tree!.current().children).toEqual([]);
    expect(h.saves[h.saves.length - 1].pgn).not.toContain('e4');
    expect(h.match.canTakeBack()).toBe(false);
  });

  it("as Black, taking back the bot's first move returns to the start and the bot moves again", async () => {
    const h = harness();
    h.match.startBotGame('black');
    await h.lastCall().answer({ uci: 'd2d4', flavorLine: '' });
    h.match.takeBack();
    expect(h.sans()).toEqual([]);
    expect(h.calls).toHaveLength(2);
    await h.lastCall().answer({ uci: 'c2c4', flavorLine: '' });
    expect(h.sans()).toEqual(['c4']);
  });

  it('resigns only when confirmed; a rematch takes the other colour and a new id', async () => {
    const h = harness();
    h.match.startBotGame('white');
    h.match.playHumanMove('e2e4');
    h.setConfirm(false);
    h.match.resign();
    expect(h.questions).toEqual([RESIGN_QUESTION]);
    expect(h.match.result).toBeNull();
    h.setConfirm(true);
    h.match.resign();
    expect(h.match.result).toEqual({ text: 'Abandon', playerResult: 'loss' });
    expect(h.sounds[h.sounds.length - 1]).toBe('end_loss');
    const first = h.match.match!.id;
    await h.advance(1);
    h.match.rematch();
    expect(h.match.match!.humanColor).toBe('black');
    expect(h.match.match!.id).not.toBe(first);
    expect(h.match.result).toBeNull();
    expect(h.sans()).toEqual([]);
  });

  it('resigns without a question when confirmation is off', () => {
    const h = harness({ confirmResign: false });
    h.match.startBotGame('white');
    h.match.resign();
    expect(h.questions).toEqual([]);
    expect(h.match.result?.text).toBe('Abandon');
  });
});

describe('resuming', () => {
  it('restores a saved game from a set-up position, without a clock, with its id, colour and bot', async () => {
    const saved = harness({ botTimeIdx: 3 });
    saved.match.startBotGame('black', { fen: 'r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1' });
    await saved.lastCall().answer({ uci: 'e1g1', flavorLine: '' });
    saved.match.playHumanMove('e8c8');
    const game = saved.saves[saved.saves.length - 1];

    const h = harness({ botElo: 2000, botTimeIdx: 3 });
    h.match.resumeBotGame(game);
    expect(h.match.match).toMatchObject({ id: game.id, startedAt: game.timestamp, humanColor: 'black', timeIdx: 0, elo: game.bot!.elo });
    expect(h.match.tree!.root().fen).toBe('r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1');
    expect(h.sans()).toEqual(['O-O', 'O-O-O']);
    expect(h.match.clocks.whiteMs).toBeNull();
    expect(h.calls).toHaveLength(1); // the bot is to move
    expect(h.shown).toEqual(['black']);
  });

  it('the live game returns unchanged, clocks included', async () => {
    const h = harness({ botTimeIdx: 2 });
    h.match.startBotGame('white');
    h.match.playHumanMove('e2e4');
    await h.lastCall().answer({ uci: 'e7e5', flavorLine: '' });
    const clocks = { ...h.match.clocks };
    const tree = h.match.tree;
    h.match.resumeBotGame(h.saves[h.saves.length - 1]);
    expect(h.match.tree).toBe(tree);
    expect(h.match.clocks).toEqual(clocks);
    expect(h.shown).toEqual(['white', 'white']);
  });
});

// A game against a bot: the page's driver of the core's match steps. The core plays the moves,
// runs the clocks and judges the end (its texts included); this file owns the timers, the bot's
// requests, the saving and what the screens redraw.
//
// The bot keeps thinking while the player looks at another screen and its move is applied when
// it arrives; a time-out is judged from the clock state by the match's own timer, not only by a
// clock shown on screen.
import { signal } from '@preact/signals';
import { core, unwrap } from '../core/core';
import type { AppSettings, BotConfig, BotMove, ClockState, Color, GameNode, GameTree, MatchState, PlayerResult, SavedGame, TimeControl } from '../core/types';
import type { MoveSoundFlags } from '../library/sound/move_sound';

export const ENGINE_ERROR = 'Le moteur ne répond pas. Vérifie la connexion au serveur.';
export const RESIGN_QUESTION = 'Abandonner la partie ?';
export const IN_PROGRESS_LABEL = 'En cours';
export const THINKING_LINE = 'Je réfléchis...';

export type SideChoice = Color | 'random';

/** The core's tree with the operations the match uses beyond the board's. */
export type MatchTree = GameTree;

export interface BotMatch {
  id: string;
  startedAt: number;
  humanColor: Color;
  elo: number;
  playstyle: string;
  timeIdx: number;
}

export interface MatchResult {
  text: string;
  playerResult: PlayerResult;
}

/** What the match needs from the application around it. */
export interface MatchEnvironment {
  settings(): AppSettings;
  serverUrl(): string;
  playerName(): string;
  playstyleLabel(id: string): string;
  timeControls(): readonly TimeControl[];
  /** A tree on `fen` (the initial position when null), or the core's error text. */
  newTree(fen: string | null): MatchTree | string;
  requestBotMove(serverUrl: string, fen: string, movesSan: string[], bot: BotConfig, signal: AbortSignal): Promise<BotMove>;
  save(game: SavedGame): void;
  playMoveSound(flags: MoveSoundFlags): void;
  playGameEnd(win: boolean): void;
  confirm(question: string): boolean;
  /** Shows the match screen with the board turned to `orientation`. */
  showMatch(orientation: Color): void;
  /** A new game replaced the board's game: what was remembered about the old one is cleared. */
  gameStarted?(): void;
  openReview(game: SavedGame): void;
  /** Milliseconds on the clock the match's clocks count on (the clock displays use the same). */
  wallNow(): number;
  random(): number;
  setTimer(action: () => void, ms: number): unknown;
  clearTimer(handle: unknown): void;
  formatDate(ms: number): string;
}

const other = (side: Color): Color => (side === 'white' ? 'black' : 'white');
const NO_CLOCKS: ClockState = { whiteMs: null, blackMs: null, syncedAt: 0 };

export function matchId(now: number, random: () => number): string {
  let suffix = '';
  for (let i = 0; i < 4; i += 1) suffix += Math.floor(random() * 36).toString(36);
  return `bot_${now}_${suffix}`;
}

function waitFor(ms: number, setTimer: MatchEnvironment['setTimer'], clearTimer: MatchEnvironment['clearTimer'], abort: AbortSignal): Promise<void> {
  if (ms <= 0) return Promise.resolve();
  return new Promise((resolve) => {
    const handle = setTimer(resolve, ms);
    abort.addEventListener('abort', () => {
      clearTimer(handle);
      resolve();
    });
  });
}

export class BotMatchController {
  match: BotMatch | null = null;
  tree: MatchTree | null = null;
  /** The core's state of the game: clocks, increment and, once over, its end. */
  state: MatchState | null = null;
  thinking = false;
  error: string | null = null;
  botLine: string | null = null;
  /** Counts every change, so views that read it redraw. */
  readonly version = signal(0);

  /** The start as a date text, made once per match (the locale's formatter is slow to build). */
  private playedAt = '';
  /** The match has been written to the library at least once. */
  private saved = false;
  private pending: AbortController | null = null;
  private flagTimer: unknown = null;

  constructor(private readonly env: MatchEnvironment) {}

  // ---- what the screens read ----

  get clocks(): ClockState {
    return this.state?.clocks ?? NO_CLOCKS;
  }

  /** The result text and what it means for the player, once the game is over. */
  get result(): MatchResult | null {
    const end = this.state?.end;
    if (!end || !this.match) return null;
    return { text: end.text, playerResult: core().playerResult(end, this.match.humanColor) ?? 'draw' };
  }

  /** The side to move in the match's current position. */
  turn(): Color | null {
    return this.tree ? this.tree.getStatus().turn : null;
  }

  /** The side whose clock runs: after the first move, until the result, the side to move. */
  runningSide(): Color | null {
    if (!this.tree || !this.state) return null;
    return core().matchRunningSide(this.tree, this.state);
  }

  isPlayersTurn(): boolean {
    return !!this.match && !this.result && this.turn() === this.match.humanColor;
  }

  canTakeBack(): boolean {
    return !!this.tree && !this.result && this.tree.current().parentId !== null;
  }

  botName(): string {
    return this.match ? `Bot ${this.env.playstyleLabel(this.match.playstyle)}` : '';
  }

  /** The bot's speech line: its thinking notice while it thinks, else its last line. */
  speech(): string | null {
    return this.thinking ? THINKING_LINE : this.botLine;
  }

  // ---- starting and resuming ----

  startBotGame(choice: SideChoice, options: { fen?: string | null; resume?: SavedGame | null } = {}): void {
    const env = this.env;
    const settings = env.settings();
    const resumed = options.resume ?? null;
    const humanColor: Color = resumed?.playerColor ?? (choice === 'random' ? (env.random() < 0.5 ? 'white' : 'black') : choice);
    const created = env.newTree(resumed ? null : (options.fen ?? null));
    if (typeof created === 'string') {
      this.error = created;
      this.bump();
      return;
    }
    if (resumed) {
      const loaded = created.loadPgnMoves(resumed.pgn);
      if (typeof loaded !== 'number') {
        created.delete();
        this.error = loaded.error;
        this.bump();
        return;
      }
      created.goToEnd();
    }
    this.cancelBotTurn();
    this.tree?.delete();
    const wallNow = env.wallNow();
    this.match = {
      id: resumed?.id ?? matchId(wallNow, env.random),
      startedAt: resumed?.timestamp ?? wallNow,
      humanColor,
      elo: resumed?.bot?.elo ?? settings.botElo,
      playstyle: resumed?.bot?.playstyle ?? settings.botPlaystyle,
      timeIdx: resumed ? 0 : settings.botTimeIdx,
    };
    this.tree = created;
    this.playedAt = resumed?.playedAt || env.formatDate(this.match.startedAt);
    const control = env.timeControls()[this.match.timeIdx];
    const start = core().startMatch(control?.initialSeconds ?? 0, control?.incrementSeconds ?? 0, wallNow);
    // A game set up from a finished position is over before it starts.
    const end = core().judgePosition(created);
    this.state = end ? { ...start, end } : start;
    this.saved = resumed !== null;
    this.error = null;
    this.botLine = null;
    this.thinking = false;
    env.gameStarted?.();
    env.showMatch(humanColor);
    this.afterChange();
  }

  resumeBotGame(game: SavedGame): void {
    if (this.match && this.match.id === game.id && !this.result) {
      this.env.showMatch(this.match.humanColor);
      this.ensureBotTurn();
      return;
    }
    this.startBotGame(game.playerColor ?? 'white', { resume: game });
  }

  rematch(): void {
    if (!this.match) return;
    this.startBotGame(other(this.match.humanColor));
  }

  openReview(): void {
    const game = this.savedGame();
    if (game) this.env.openReview(game);
  }

  // ---- moves ----

  playHumanMove(uci: string): GameNode | null {
    if (!this.match || !this.tree || this.result) return null;
    if (this.turn() !== this.match.humanColor) return null;
    return this.playMove(uci);
  }

  /** Starts the bot's move when it is the bot's turn and none is on its way. */
  ensureBotTurn(): void {
    const match = this.match;
    const tree = this.tree;
    if (!match || !tree || this.result || this.pending) return;
    if (tree.getStatus().turn === match.humanColor) return;
    const env = this.env;
    const abort = new AbortController();
    this.pending = abort;
    this.thinking = true;
    this.error = null;
    this.bump();
    const fen = tree.current().fen;
    const movesSan = tree.getPathToCurrent().flatMap((node) => (node.san ? [node.san] : []));
    const bot: BotConfig = { engine: 'maia2', elo: match.elo, adaptive: false, playstyle: match.playstyle };
    const settle = <T>(promise: Promise<T>) => promise.then((value) => ({ ok: true as const, value }), (error: unknown) => ({ ok: false as const, error }));
    const answer = settle(env.requestBotMove(env.serverUrl(), fen, movesSan, bot, abort.signal));
    const wait = waitFor(env.settings().botDelayMs, env.setTimer, env.clearTimer, abort.signal);
    void Promise.all([answer, wait]).then(([outcome]) => {
      if (this.pending !== abort || abort.signal.aborted) return;
      this.pending = null;
      this.thinking = false;
      if (!this.match || this.result) return this.bump();
      // A flag that fell while the bot thought ends the game; the late move is not played.
      if (this.judgeTime()) return;
      const node = outcome.ok && typeof outcome.value?.uci === 'string' ? this.playMove(outcome.value.uci, outcome.value.flavorLine) : null;
      if (!node) {
        // A failure, an answer without a move or a move the position does not allow: the bot
        // stays to move and the player is told, rather than the game waiting forever.
        if (!outcome.ok) console.warn(ENGINE_ERROR, outcome.error);
        this.error = ENGINE_ERROR;
        return this.bump();
      }
    });
  }

  // ---- ending and taking back ----

  resign(): void {
    if (!this.match || !this.tree || !this.state || this.result) return;
    if (this.env.settings().confirmResign && !this.env.confirm(RESIGN_QUESTION)) return;
    this.state = unwrap(core().resignMatch(this.tree, this.state, this.match.humanColor, this.env.wallNow()));
    this.ended();
    this.env.playGameEnd(false);
  }

  /**
   * The clock display or the match's timer says a flag fell: the game ends on time when the clock
   * state agrees. Answers whether the game ended.
   */
  judgeTime(): boolean {
    if (!this.match || !this.tree || !this.state || this.result) return false;
    this.state = unwrap(core().judgeMatchClock(this.tree, this.state, this.env.wallNow()));
    const result = this.result as MatchResult | null;
    if (!result) return false;
    this.ended();
    this.env.playGameEnd(result.playerResult === 'win');
    return true;
  }

  takeBack(): void {
    const match = this.match;
    const tree = this.tree;
    if (!match || !tree || !this.state || !this.canTakeBack()) return;
    this.cancelBotTurn();
    this.state = unwrap(core().takeBackMatch(tree, this.state, match.humanColor, this.env.wallNow()));
    this.error = null;
    this.save();
    this.afterChange();
  }

  /** The saved form of the match as it stands, or null before any match. */
  savedGame(): SavedGame | null {
    const match = this.match;
    const tree = this.tree;
    if (!match || !tree) return null;
    const human = this.env.playerName();
    const bot = `Bot ${this.env.playstyleLabel(match.playstyle)} (${match.elo})`;
    const opening = tree.identifyOpening();
    const game: SavedGame = {
      id: match.id,
      timestamp: match.startedAt,
      playedAt: this.playedAt,
      mode: 'bot',
      whiteName: match.humanColor === 'white' ? human : bot,
      blackName: match.humanColor === 'white' ? bot : human,
      resultLabel: this.result?.text ?? IN_PROGRESS_LABEL,
      playerColor: match.humanColor,
      inProgress: !this.result,
      bot: { elo: match.elo, playstyle: match.playstyle },
      pgn: tree.toPgn(),
    };
    if (this.result) game.playerResult = this.result.playerResult;
    if (opening?.name) game.openingName = opening.name;
    return game;
  }

  /** Drops the match's timers and pending request (the page is going away, or a test ends). */
  dispose(): void {
    this.cancelBotTurn();
    this.clearFlagTimer();
  }

  // ---- inside ----

  /**
   * The side to move plays `uci` through the core (which judges a fallen flag first), then the
   * sound, the bot's line, the save and the redraw. The played node, or null.
   */
  private playMove(uci: string, botLine?: unknown): GameNode | null {
    const tree = this.tree as MatchTree;
    const step = unwrap(core().playMatchMove(tree, this.state as MatchState, uci, this.env.wallNow()));
    const flagFell = step.node === null && step.state.end !== null && this.state?.end === null;
    this.state = step.state;
    if (flagFell) {
      this.ended();
      this.env.playGameEnd(this.result?.playerResult === 'win');
      return null;
    }
    const node = step.node;
    if (!node) return null;
    if (botLine !== undefined) this.botLine = typeof botLine === 'string' && botLine !== '' ? botLine : null;
    const end = step.state.end;
    this.env.playMoveSound({ gameEnd: end?.reason === 'checkmate', check: node.isCheck, capture: node.isCapture, castle: node.isCastle });
    if (end) {
      this.ended();
    } else {
      // The bot's request leaves before the save, which then runs while the engine searches.
      this.afterChange();
      this.save();
    }
    return node;
  }

  /** The game has just ended: nothing more is asked of the bot; the result is saved and drawn. */
  private ended(): void {
    this.cancelBotTurn();
    this.thinking = false;
    this.save();
    this.afterChange();
  }

  private save(): void {
    const tree = this.tree;
    // A game without any move is never saved, unless an earlier save holds moves since taken back.
    if (!tree || (!this.saved && tree.current().parentId === null)) return;
    const game = this.savedGame();
    if (!game) return;
    try {
      this.saved = true;
      this.env.save(game);
    } catch (error) {
      console.warn('Écriture impossible : partie', error);
    }
  }

  private afterChange(): void {
    this.armFlagTimer();
    this.bump();
    this.ensureBotTurn();
  }

  private cancelBotTurn(): void {
    if (this.pending) {
      this.pending.abort();
      this.pending = null;
    }
    this.thinking = false;
  }

  private clearFlagTimer(): void {
    if (this.flagTimer !== null) this.env.clearTimer(this.flagTimer);
    this.flagTimer = null;
  }

  /** The match's own watch over the running clock, whatever screen is shown. */
  private armFlagTimer(): void {
    this.clearFlagTimer();
    if (!this.tree || !this.state) return;
    const left = core().matchUntilFlag(this.tree, this.state, this.env.wallNow());
    if (left === null) return;
    this.flagTimer = this.env.setTimer(() => {
      this.flagTimer = null;
      if (!this.judgeTime()) this.armFlagTimer();
    }, left);
  }

  private bump(): void {
    this.version.value += 1;
  }
}

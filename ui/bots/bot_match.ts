// A game against a bot: its tree, both clocks, the bot's turns, the result, takeback, resignation,
// rematch and resume, and the saved game after every change. The rules (legal moves, the end of
// the game, the opening, the PGN) are the core's tree; the clock arithmetic is match_clock.
//
// The bot keeps thinking while the player looks at another screen and its move is applied when
// it arrives; a time-out is judged from the clock state by the match's own timer, not only by a
// clock shown on screen.
import { signal } from '@preact/signals';
import type { AppSettings, BotConfig, BotMove, Color, GameNode, GameTree, PlayerResult, SavedGame, TimeControl } from '../core/types';
import type { MoveSoundFlags } from '../library/sound/move_sound';
import { clocksAfterMove, flagFallen, hasClock, initialClocks, remainingNow, stoppedClocks, type ClockState } from './match_clock';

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
  wallNow(): number;
  monoNow(): number;
  random(): number;
  setTimer(action: () => void, ms: number): unknown;
  clearTimer(handle: unknown): void;
  formatDate(ms: number): string;
}

const sideName = (side: Color) => (side === 'white' ? 'Blancs' : 'Noirs');
const other = (side: Color): Color => (side === 'white' ? 'black' : 'white');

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
  clocks: ClockState = { whiteMs: null, blackMs: null, syncedAt: 0 };
  result: MatchResult | null = null;
  thinking = false;
  error: string | null = null;
  botLine: string | null = null;
  /** Counts every change, so views that read it redraw. */
  readonly version = signal(0);

  private lastMoveAt: number | null = null;
  /** The start as a date text, made once per match (the locale's formatter is slow to build). */
  private playedAt = '';
  /** The match has been written to the library at least once. */
  private saved = false;
  private pending: AbortController | null = null;
  private flagTimer: unknown = null;

  constructor(private readonly env: MatchEnvironment) {}

  // ---- what the screens read ----

  /** The side to move in the match's current position. */
  turn(): Color | null {
    return this.tree ? this.tree.getStatus().turn : null;
  }

  /** The side whose clock runs: after the first move, until the result, the side to move. */
  runningSide(): Color | null {
    if (!this.tree || this.result || !hasClock(this.clocks)) return null;
    if (this.tree.current().parentId === null) return null;
    return this.turn();
  }

  isPlayersTurn(): boolean {
    return !!this.match && !this.result && this.turn() === this.match.humanColor && !this.tree?.getStatus().isGameOver;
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
    this.clocks = initialClocks(control?.initialSeconds ?? 0, wallNow);
    this.lastMoveAt = null;
    this.saved = resumed !== null;
    this.result = null;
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
    const mover = this.turn();
    if (mover !== this.match.humanColor) return null;
    if (this.judgeTime()) return null;
    const node = this.tree.playUci(uci);
    if (!node) return null;
    this.afterMove(mover, node);
    return node;
  }

  /** Starts the bot's move when it is the bot's turn and none is on its way. */
  ensureBotTurn(): void {
    const match = this.match;
    const tree = this.tree;
    if (!match || !tree || this.result || this.pending) return;
    const status = tree.getStatus();
    if (status.isGameOver || status.turn === match.humanColor) return;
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
      const node = outcome.ok && typeof outcome.value?.uci === 'string' ? this.tree?.playUci(outcome.value.uci) ?? null : null;
      if (!node) {
        // A failure, an answer without a move or a move the position does not allow: the bot
        // stays to move and the player is told, rather than the game waiting forever.
        if (!outcome.ok) console.warn(ENGINE_ERROR, outcome.error);
        this.error = ENGINE_ERROR;
        return this.bump();
      }
      const line = outcome.ok ? outcome.value.flavorLine : null;
      this.botLine = typeof line === 'string' && line !== '' ? line : null;
      this.afterMove(status.turn, node);
    });
  }

  // ---- ending and taking back ----

  resign(): void {
    if (!this.match || this.result) return;
    if (this.env.settings().confirmResign && !this.env.confirm(RESIGN_QUESTION)) return;
    this.endGame({ text: 'Abandon', playerResult: 'loss' });
    this.env.playGameEnd(false);
  }

  /**
   * The clock display or the match's timer says a flag fell: the game ends on time when the clock
   * state agrees. Answers whether the game ended.
   */
  judgeTime(): boolean {
    if (!this.match || this.result) return false;
    const running = this.runningSide();
    if (running === null || !flagFallen(this.clocks, running, this.env.wallNow())) return false;
    const playerLost = running === this.match.humanColor;
    this.endGame({ text: `Temps écoulé, victoire des ${sideName(other(running))}`, playerResult: playerLost ? 'loss' : 'win' });
    this.env.playGameEnd(!playerLost);
    return true;
  }

  takeBack(): void {
    const match = this.match;
    const tree = this.tree;
    if (!match || !tree || this.result || tree.current().parentId === null) return;
    this.cancelBotTurn();
    // The side that was running is charged up to now; the restored position's clock runs on.
    const wallNow = this.env.wallNow();
    this.clocks = { ...stoppedClocks(this.clocks, this.runningSide(), wallNow), syncedAt: wallNow };
    tree.goBack();
    if (tree.getStatus().turn !== match.humanColor && tree.current().parentId !== null) tree.goBack();
    tree.setChildren(tree.current().id, []);
    // Back at the start no clock runs, and the next first move costs nothing again.
    this.lastMoveAt = tree.current().parentId === null ? null : this.env.monoNow();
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

  private afterMove(mover: Color, node: GameNode): void {
    const env = this.env;
    const tree = this.tree as MatchTree;
    const match = this.match as BotMatch;
    if (hasClock(this.clocks)) {
      const mono = env.monoNow();
      const elapsed = this.lastMoveAt === null ? 0 : mono - this.lastMoveAt;
      this.lastMoveAt = mono;
      const increment = env.timeControls()[match.timeIdx]?.incrementSeconds ?? 0;
      this.clocks = clocksAfterMove(this.clocks, mover, elapsed, increment, env.wallNow());
    } else {
      this.lastMoveAt = env.monoNow();
    }
    const status = tree.getStatus();
    env.playMoveSound({ gameEnd: status.isCheckmate, check: status.isCheck, capture: node.isCapture, castle: node.isCastle });
    if (status.isCheckmate) {
      this.endGame({ text: `Échec et mat, victoire des ${sideName(mover)}`, playerResult: mover === match.humanColor ? 'win' : 'loss' });
    } else if (status.isGameOver) {
      this.endGame({ text: status.isStalemate ? 'Pat' : 'Matériel insuffisant', playerResult: 'draw' });
    } else {
      // The bot's request leaves before the save, which then runs while the engine searches.
      this.afterChange();
      this.save();
    }
  }

  private endGame(result: MatchResult): void {
    const wallNow = this.env.wallNow();
    // The clocks stop where they were, so the bars show the time left at the end.
    this.clocks = stoppedClocks(this.clocks, this.runningSide(), wallNow);
    this.result = result;
    this.lastMoveAt = null;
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
    const running = this.runningSide();
    if (running === null) return;
    const left = remainingNow(this.clocks, running, true, this.env.wallNow()) ?? 0;
    this.flagTimer = this.env.setTimer(() => {
      this.flagTimer = null;
      if (!this.judgeTime()) this.armFlagTimer();
    }, left);
  }

  private bump(): void {
    this.version.value += 1;
  }
}

// The chess core module (C++ compiled to WebAssembly) as the page sees it: every record it hands
// over or reads (camelCase, White's point of view), every function and its two classes. This is
// the module's one description; `core()` hands the module out with this type.
export type Color = 'white' | 'black';
export type Role = 'pawn' | 'knight' | 'bishop' | 'rook' | 'queen' | 'king';

export interface CoreFailure {
  error: string;
}

export type OrFailure<T> = T | CoreFailure;

// ---- Positions, game trees, PGN and openings ----

/** For each origin square, its legal target squares (castling: rook square and king's target). */
export type Destinations = Record<string, string[]>;

export interface MaterialBalance {
  capturedByWhite: Role[];
  capturedByBlack: Role[];
  netWhite: number;
}

export interface PositionStatus {
  turn: Color;
  isCheck: boolean;
  isCheckmate: boolean;
  isStalemate: boolean;
  isInsufficientMaterial: boolean;
  isGameOver: boolean;
}

export interface OpeningName {
  eco: string;
  name: string;
}

export interface PgnGame {
  tags: Record<string, string>;
  moves: string[];
}

export interface GameNode {
  id: string;
  parentId: string | null;
  ply: number;
  san: string | null;
  uci: string | null;
  fen: string;
  isCapture: boolean;
  isCheck: boolean;
  isCastle: boolean;
  children: string[];
}

/** The core's game tree (a wasm object: its owner calls `delete` when dropping it). */
export interface GameTree {
  readonly rootId: string;
  readonly currentId: string;
  readonly nextSeq: number;
  readonly nodes: Record<string, GameNode>;
  root(): GameNode;
  current(): GameNode;
  getNode(id: string): GameNode | null;
  selectNode(id: string): boolean;
  goToStart(): GameNode;
  goBack(): GameNode;
  goForward(childIndex?: number): GameNode;
  goToEnd(): GameNode;
  setChildren(id: string, children: string[]): boolean;
  getLegalDests(): Destinations;
  getStatus(): PositionStatus;
  getPathToCurrent(): GameNode[];
  getMainlineNodes(): GameNode[];
  playUci(uci: string): GameNode | null;
  playSan(san: string): GameNode | null;
  loadPgnMoves(pgn: string): OrFailure<number>;
  toPgn(): string;
  identifyOpening(): OpeningName | null;
  delete(): void;
}

export interface GameTreeClass {
  new (): GameTree;
  create(fen: string): OrFailure<GameTree>;
}

// ---- Evaluations, engine lines and analyses ----

export interface Evaluation {
  evalCpWhite: number;
  mateWhite: number | null;
  winPercentWhite: number;
}

export interface EngineLine {
  multipv: number;
  evalCpWhite: number;
  mateWhite: number | null;
  bestUci: string;
  bestSan: string;
  pvUci: string[];
  pvSan: string[];
}

export interface LineAnalysis {
  turn: Color;
  lines: EngineLine[];
}

export interface AnalysisRequest {
  fen: string;
  depth: number;
  multipv: number;
  movesSan?: string[];
}

export interface AnalysisResult extends Evaluation {
  fen: string;
  turn: Color;
  opening: OpeningName | null;
  lines: EngineLine[];
}

export type MoveClassification =
  | 'brilliant' | 'great' | 'best' | 'good' | 'inaccuracy' | 'mistake' | 'blunder' | 'missed_win';

export interface ClassificationStyle {
  key: string;
  label: string;
  border: string;
  background: string;
  dot: string;
}

/** One played move to judge: the mover's evaluations before and after, the engine's best move. */
export interface PlayedMove {
  mover: Color;
  before: Evaluation;
  after: Evaluation;
  uci: string;
  san: string;
  bestUci?: string;
  bestSan?: string;
}

export interface MoveJudgement {
  classification: MoveClassification;
  accuracy: number;
  isEngineBest: boolean;
  after: Evaluation;
}

export interface ReviewCommentInput {
  classification: string;
  isEngineBest?: boolean;
  bestText?: string;
  evalBeforeWhiteCp?: number | null;
  mateBefore?: number | null;
  evalAfterWhiteCp?: number | null;
  mateAfter?: number | null;
}

// ---- Game review ----

export interface ReviewHeaders {
  white: string;
  black: string;
  whiteElo?: string;
  blackElo?: string;
  result?: string;
  date?: string;
}

export interface SideSummary {
  accuracy: number;
  best: number;
  good: number;
  inaccuracy: number;
  mistake: number;
  blunder: number;
}

export interface ReviewedMove {
  ply: number;
  mover: Color;
  san: string;
  uci: string;
  fenBefore: string;
  fenAfter: string;
  evalCpWhite: number;
  mateWhite: number | null;
  winPercentWhite: number;
  accuracy: number;
  classification: MoveClassification;
  bestSan: string;
  bestUci: string;
  playedText: string;
  bestText: string;
  commentFr: string;
}

export interface GameReview {
  headers: ReviewHeaders;
  opening: OpeningName | null;
  whiteSummary: SideSummary;
  blackSummary: SideSummary;
  plies: ReviewedMove[];
}

/** The positions a review analyses: the start position, then the one after each kept ply. */
export interface ReviewPlan {
  headers: ReviewHeaders;
  opening: OpeningName | null;
  plies: Array<{ san: string; uci: string }>;
  fens: string[];
}

// ---- Bots ----

export interface StyleWeights {
  kingAttack: number;
  solidity: number;
  tacticalTension: number;
  simplification: number;
}

export interface Playstyle {
  id: string;
  label: string;
  emoji: string;
  tagline: string;
  contempt: number;
  weights: StyleWeights;
}

export interface BotConfig {
  engine: 'maia2' | 'stockfish17';
  elo: number;
  adaptive: boolean;
  /** A playstyle id; an unknown one plays as `human_balanced`. */
  playstyle: string;
}

export interface BotMoveRequest {
  fen: string;
  movesSan: string[];
  bot: BotConfig;
}

export interface BotMove {
  uci: string;
  san: string;
  evalCpWhite: number;
  source: 'opening_book' | 'style_engine';
  flavorLine: string;
}

/** The one engine search a bot move needs, and the book move it evaluates when there is one. */
export interface BotPlan {
  fen: string;
  depth: number;
  multipv: number;
  bookUci: string | null;
  bookSan: string | null;
}

/** Numbers in [0, 1). */
export type UniformSource = () => number;

// ---- Settings, saved games, profile ----

export type AiMode = 'server_asus' | 'local_ollama' | 'byok_cloud' | 'disabled';

export interface ChessComAccount {
  username: string;
  avatar?: string;
  ratings?: { bullet?: number; blitz?: number; rapid?: number };
  syncedAt?: number;
  [field: string]: unknown;
}

export interface AppSettings {
  name: string;
  avatar: string;
  avatarColor: string;
  bio: string;
  favoriteOpening: string;
  shareChessCom: boolean;
  chesscom: ChessComAccount | null;
  boardTheme: string;
  coordinates: boolean;
  showDests: boolean;
  highlightLastMove: boolean;
  animationMs: number;
  notation: 'fr' | 'en';
  botElo: number;
  botPlaystyle: string;
  botTimeIdx: number;
  mpTimeIdx: number;
  botDelayMs: number;
  showEvalInMatch: boolean;
  autoQueen: boolean;
  confirmResign: boolean;
  showBotChat: boolean;
  showEngineArrows: boolean;
  muted: boolean;
  volume: number;
  serverUrl: string | null;
  aiMode: AiMode;
  localOllamaUrl: string;
  localModel: string;
  byokBaseUrl: string;
  byokModel: string;
  [field: string]: unknown;
}

export interface TimeControl {
  label: string;
  initialSeconds: number;
  incrementSeconds: number;
}

export type GameMode = 'bot' | 'multiplayer' | 'chesscom' | 'imported';
export type PlayerResult = 'win' | 'loss' | 'draw';

export interface SavedGame {
  id: string;
  timestamp: number;
  playedAt: string;
  mode: GameMode;
  whiteName: string;
  blackName: string;
  resultLabel: string;
  playerResult?: PlayerResult;
  playerColor?: Color;
  inProgress?: boolean;
  openingName?: string;
  accuracy?: { white: number; black: number };
  bot?: { elo: number; playstyle: string };
  pgn: string;
}

export interface PlayerStats {
  games: number;
  wins: number;
  draws: number;
  losses: number;
}

export interface PlayerProfile {
  avatar: string;
  color: string;
  bio: string;
  favoriteOpening: string;
  stats: PlayerStats;
  chesscom?: { username: string; bullet?: number; blitz?: number; rapid?: number };
}

export interface LibraryWrite {
  games: SavedGame[];
  dropped: number;
}

/** Where one saved record lands: the entry of the same id removed first, then positions dropped (largest first). */
export interface LibraryPlacement {
  replaced: number | null;
  index: number;
  dropped: number[];
}

/**
 * The library's order kept beside the page's list (a wasm object). Positions are indexes into
 * the page's list; the page applies each answer to its list exactly.
 */
export interface LibraryOrder {
  /**
   * Positions of the stored entries kept, in library order, from the list's columns: each entry's
   * id (any value), timestamp (NaN when it has none) and flags (1: in progress, 2: its pgn is a text).
   */
  load(ids: unknown[], timestamps: Float64Array, flags: Uint8Array, limit: number): number[];
  /** One record saved, given as its JSON text. */
  upsert(recordText: string, limit: number): OrFailure<LibraryPlacement>;
  /** The list after saving several records (texts): their indexes, then their count + old positions. */
  upsertMany(recordTexts: string[], limit: number): OrFailure<number[]>;
  remove(id: string): number | null;
  /** Positions dropped (largest first) to come down to `target`, sparing `savedIds`. */
  trim(target: number, savedIds: string[]): number[];
  clear(): void;
  size(): number;
  delete(): void;
}

// ---- Server records kept as they come ----

export interface RecentGame {
  id: string;
  white: string;
  black: string;
  whiteRating?: number;
  blackRating?: number;
  resultText: string;
  timeClass: string;
  playerWon?: boolean | null;
  playerColor: Color;
  endTime: number;
  pgn: string;
}

export interface ChessComProfile {
  username: string;
  avatar?: string;
  title?: string;
  country?: string;
  ratings?: { bullet?: number; blitz?: number; rapid?: number };
  recentGames: RecentGame[];
  [field: string]: unknown;
}

/** A figure for each phase of the game (full moves 1–10, 11–26, 27 on). */
export interface PhaseFigures {
  opening: number;
  middlegame: number;
  endgame: number;
}

export interface OpeningFigures {
  eco: string;
  name: string;
  games: number;
  winRatePct: number;
}

/** One of the player's worst moves, to practise from the position before it. */
export interface CriticalBlunder {
  gameLabel: string;
  moveNumber: number;
  playedSan: string;
  evalDropPawns: number;
  fenBefore: string;
  bestUci: string;
  playerColor: Color;
}

export interface ScanReport {
  gamesAnalyzed: number;
  overallWinRatePct: number;
  overallAccuracy: number;
  coachSynthesis?: string;
  trainingPriorities: string[];
  phaseAccuracy: PhaseFigures;
  phaseBlunders: PhaseFigures;
  bestOpenings: OpeningFigures[];
  weakestOpenings: OpeningFigures[];
  timeManagement: { impulsiveBlunders: number; timeTroubleBlunders: number };
  criticalBlunders: CriticalBlunder[];
  [field: string]: unknown;
}

// ---- The module ----

/** Remaining milliseconds per side (both null without a clock) and when they were last set. */
export interface ClockState {
  whiteMs: number | null;
  blackMs: number | null;
  syncedAt: number;
}

/** How a game ended; `winner` is "draw" for a draw and `text` the French result text. */
export interface GameEnd {
  reason: 'checkmate' | 'stalemate' | 'insufficient' | 'repetition' | 'seventy_five_moves' | 'timeout' | 'timeout_draw' | 'resign';
  winner: Color | 'draw';
  text: string;
}

/** A timed game's state as the core's match steps keep it. */
export interface MatchState {
  clocks: ClockState;
  incrementSeconds: number;
  end: GameEnd | null;
}

/** A move the coach put before the model, which its answer may name. */
export interface AllowedMove {
  fenBefore: string;
  uci: string;
}

export interface ChatMessage {
  role: 'player' | 'coach';
  text: string;
}

/** The context of one question to the coach. */
export interface CoachRequest {
  fen: string;
  lastMoveSan?: string;
  bestMoveSan?: string;
  pvSan?: string[];
  openingName?: string;
  evalCp?: number;
  classification?: string;
  question?: string;
  boardText?: string;
  facts?: string[];
  planText?: string[];
  bestMoveText?: string;
  lastMoveText?: string;
  playerColor?: Color;
  history?: ChatMessage[];
  hintLevel?: 1 | 2 | 3;
}

export interface PawnforgeCore {
  // Positions
  readonly startingFen: string;
  normalizeFen(fen: string): OrFailure<string>;
  validateFen(fen: string): string | null;
  legalDestinations(fen: string): OrFailure<Destinations>;
  legalMoves(fen: string): OrFailure<string[]>;
  positionStatus(fen: string): OrFailure<PositionStatus>;
  materialBalance(fen: string): OrFailure<MaterialBalance>;
  isPromotionMove(fen: string, from: string, to: string): boolean;
  sanToUci(fen: string, san: string): string | null;
  uciToSan(fen: string, uci: string): string | null;
  perft(fen: string, depth: number): OrFailure<number>;
  readonly GameTree: GameTreeClass;

  // PGN and openings
  readPgnGames(text: string): PgnGame[];
  pgnReplayCount(text: string): { games: number; plies: number };
  identifyOpening(movesSan: string[], rootFen?: string): OpeningName | null;

  // Evaluations and verdicts
  winPercent(centipawnsWhite: number): number;
  neutralEvaluation(): Evaluation;
  uciToSanLine(fen: string, movesUci: string[]): OrFailure<string[]>;
  parseUciInfoLines(fen: string, rawLines: unknown[]): OrFailure<LineAnalysis>;
  assembleAnalysis(request: AnalysisRequest, analysis: LineAnalysis): OrFailure<AnalysisResult>;
  displayedEvaluation(
    currentFen: string,
    reviewedMove: (Evaluation & { fen: string }) | null,
    latestAnalysis: (Evaluation & { fen: string }) | null,
    lastShown: Evaluation,
  ): OrFailure<Evaluation>;
  classifyMove(moverBefore: number, moverAfter: number): MoveClassification;
  moveAccuracy(moverBefore: number, moverAfter: number): number;
  judgeMove(move: PlayedMove): OrFailure<MoveJudgement>;
  newSideSummary(): SideSummary;
  sideSummary(moves: Array<{ classification: string; accuracy: number }>): OrFailure<SideSummary>;
  classificationStyle(classification: string): ClassificationStyle;

  // French words
  evalWords(centipawnsWhite: number, mateWhite: number | null): string;
  describeMove(fen: string, uci: string): string;
  reviewComment(input: ReviewCommentInput): string;
  toFrenchNotation(san: string): string;
  capitalise(text: string): string;

  // Bots and reviews
  playstyleCatalogue(): Playstyle[];
  planBotMove(request: BotMoveRequest, random: UniformSource): OrFailure<BotPlan>;
  finishBotMove(request: BotMoveRequest, plan: BotPlan, answer: LineAnalysis, random: UniformSource): OrFailure<BotMove>;
  readonly reviewDepth: number;
  readPgnHeaders(pgn: string): ReviewHeaders;
  planReview(pgn: string): OrFailure<ReviewPlan>;
  assembleReview(plan: ReviewPlan, analyses: LineAnalysis[]): OrFailure<GameReview>;

  // Settings, library, profile, backups
  defaultSettings(): AppSettings;
  mergeSettings(base: unknown, patch: unknown): AppSettings;
  defaultSettingsKeepingProfile(current: AppSettings): AppSettings;
  timeControls(): TimeControl[];
  isCompleteHttpAddress(text: string): boolean;
  upsertGames(stored: unknown, given: SavedGame[], limit: number): LibraryWrite;
  trimLibrary(games: SavedGame[], target: number, savedIds: string[]): LibraryWrite;
  shrunkLibrarySize(size: number): number;
  savedGameFault(entry: unknown): string;
  readonly LibraryOrder: { new (): LibraryOrder };
  computeStats(games: SavedGame[]): PlayerStats;
  successRate(stats: PlayerStats): number | null;
  buildPublicProfile(settings: AppSettings, games: SavedGame[]): PlayerProfile;
  readBackup(text: string): OrFailure<{ settings: Record<string, unknown>; games: SavedGame[] }>;
  backupDocument(settings: AppSettings, games: SavedGame[]): string;
  appVersion(): string;

  // Readers of what the page receives or keeps: the record in its normalised form, or {error}
  readAnalysisResult(value: unknown): OrFailure<AnalysisResult>;
  readBotMove(value: unknown): OrFailure<BotMove>;
  readGameReview(value: unknown): OrFailure<GameReview>;
  readChessComProfile(value: unknown): OrFailure<ChessComProfile>;
  readScanReport(value: unknown): OrFailure<ScanReport>;
  readSavedGame(value: unknown): OrFailure<SavedGame>;
  readSettings(value: unknown): AppSettings;
  readClientId(value: unknown): string | null;
  /** The library entry of a recent Chess.com game, or null when the library cannot take it. */
  chessComEntry(game: RecentGame, playedAt: string): SavedGame | null;

  // Timed games: the steps of a match on the page's tree (changed in place), the state as JSON
  startMatch(initialSeconds: number, incrementSeconds: number, now: number): MatchState;
  /** The side to move plays `uci`; `node` is null when the move was not played (see `state.end`). */
  playMatchMove(tree: GameTree, state: MatchState, uci: string, now: number): OrFailure<{ node: GameNode | null; state: MatchState }>;
  judgeMatchClock(tree: GameTree, state: MatchState, now: number): OrFailure<MatchState>;
  takeBackMatch(tree: GameTree, state: MatchState, player: Color, now: number): OrFailure<MatchState>;
  resignMatch(tree: GameTree, state: MatchState, player: Color, now: number): OrFailure<MatchState>;
  matchRunningSide(tree: GameTree, state: MatchState): Color | null;
  matchUntilFlag(tree: GameTree, state: MatchState, now: number): number | null;
  clockRemainingAt(baseMs: number, baseAt: number, running: boolean, now: number): number;
  /** The end the tree's current position reaches (mate, stalemate, insufficient material, the automatic draws), or null. */
  judgePosition(tree: GameTree): GameEnd | null;
  playerResult(end: GameEnd, player: Color): PlayerResult | null;

  // The coach: verified facts, the pieces, the answer's check, the prompt and the reply's parts
  positionFacts(fen: string, player: Color): string[];
  describeBoard(fen: string): string;
  findUngroundedMentions(answer: string, fen: string, allowed: AllowedMove[] | null): string[];
  buildCoachPrompt(request: CoachRequest): OrFailure<{ system: string; user: string }>;
  /** Centipawns as pawns with two decimals ("0.35"). */
  pawnsText(evalCp: number): string;
  coachRetryQuestion(question: string, mentions: string[]): string;
  coachFactsReply(facts: string[]): string;
  /** The reply followed by "Stockfish conseille : {best}." when there is a best move. */
  withEngineAdvice(reply: string, best: string | null): string;
}

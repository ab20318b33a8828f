// The records the chess core hands to the page (camelCase, White's point of view).
export type Color = 'white' | 'black';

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

export interface OpeningName {
  eco: string;
  name: string;
}

export interface AnalysisResult extends Evaluation {
  fen: string;
  turn: Color;
  opening: OpeningName | null;
  lines: EngineLine[];
}

export interface PositionStatus {
  turn: Color;
  isCheck: boolean;
  isCheckmate: boolean;
  isStalemate: boolean;
  isInsufficientMaterial: boolean;
  isGameOver: boolean;
}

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

export interface CoreFailure {
  error: string;
}

export type OrFailure<T> = T | CoreFailure;

/** The core's game tree as the match steps receive it (the page's GameTree object). */
export type MatchTreeHandle = object;

/** The operations of the chess core module the page uses. */
export interface PawnforgeCore {
  startMatch(initialSeconds: number, incrementSeconds: number, now: number): MatchState;
  /** The side to move plays `uci`; `node` is null when the move was not played (see `state.end`). */
  playMatchMove<Node>(tree: MatchTreeHandle, state: MatchState, uci: string, now: number): OrFailure<{ node: Node | null; state: MatchState }>;
  judgeMatchClock(tree: MatchTreeHandle, state: MatchState, now: number): OrFailure<MatchState>;
  takeBackMatch(tree: MatchTreeHandle, state: MatchState, player: Color, now: number): OrFailure<MatchState>;
  resignMatch(tree: MatchTreeHandle, state: MatchState, player: Color, now: number): OrFailure<MatchState>;
  matchRunningSide(tree: MatchTreeHandle, state: MatchState): Color | null;
  matchUntilFlag(tree: MatchTreeHandle, state: MatchState, now: number): number | null;
  clockRemainingAt(baseMs: number, baseAt: number, running: boolean, now: number): number;
  judgePosition(tree: MatchTreeHandle): GameEnd | null;
  playerResult(end: GameEnd, player: Color): 'win' | 'loss' | 'draw' | null;
  /** At most 14 verified French sentences about the position, seen from `player`'s side. */
  positionFacts(fen: string, player: Color): string[];
  /** Every piece of the position in French ("Blancs : roi e1, …. Trait aux Blancs."). */
  describeBoard(fen: string): string;
  /** The piece and move mentions of `answer` that the position and the allowed moves do not support. */
  findUngroundedMentions(answer: string, fen: string, allowed: AllowedMove[]): string[];
  buildCoachPrompt(request: CoachRequest): OrFailure<{ system: string; user: string }>;
  /** Centipawns as pawns with two decimals ("0.35"). */
  pawnsText(evalCp: number): string;
  /** The question asked again after an answer that named what is not there. */
  coachRetryQuestion(question: string, mentions: string[]): string;
  /** The reply made of the verified facts alone. */
  coachFactsReply(facts: string[]): string;
  /** The reply followed by "Stockfish conseille : {best}." when there is a best move. */
  withEngineAdvice(reply: string, best: string | null): string;
  startingFen: string;
  normalizeFen(fen: string): OrFailure<string>;
  validateFen(fen: string): string | null;
  /** The UCI text of a SAN move legal in `fen`, else null. */
  sanToUci(fen: string, san: string): OrFailure<string | null>;
  /** The SAN of a legal UCI move, else null. */
  uciToSan(fen: string, uci: string): OrFailure<string | null>;
  positionStatus(fen: string): OrFailure<PositionStatus>;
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
  evalWords(centipawnsWhite: number, mateWhite: number | null): string;
  describeMove(fen: string, uci: string): string;
  toFrenchNotation(san: string): string;
  capitalise(text: string): string;
}

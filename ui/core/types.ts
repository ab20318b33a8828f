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

export interface CoreFailure {
  error: string;
}

export type OrFailure<T> = T | CoreFailure;

/** The operations of the chess core module the page uses. */
export interface PawnforgeCore {
  startingFen: string;
  normalizeFen(fen: string): OrFailure<string>;
  validateFen(fen: string): string | null;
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

// The game review records and the core operations that compute them (added to the core module's
// type).
import type { Color, OpeningName, OrFailure } from '../core/types';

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

export type MoveClassification =
  | 'brilliant' | 'great' | 'best' | 'good' | 'inaccuracy' | 'mistake' | 'blunder' | 'missed_win';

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

/** How a verdict is drawn: its label and CSS colours. */
export interface ClassificationStyle {
  key: string;
  label: string;
  border: string;
  background: string;
  dot: string;
}

declare module '../core/types' {
  interface PawnforgeCore {
    classificationStyle(classification: string): ClassificationStyle;
    readonly reviewDepth: number;
    readPgnHeaders(pgn: string): ReviewHeaders;
    planReview(pgn: string): OrFailure<ReviewPlan>;
    assembleReview(plan: ReviewPlan, analyses: LineAnalysis[]): OrFailure<GameReview>;
  }
}

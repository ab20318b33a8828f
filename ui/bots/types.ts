// The bot records the page exchanges with the core and the server, and the core operations that
// compute them (added to the core module's type).
import type { OrFailure } from '../core/types';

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

declare module '../core/types' {
  interface PawnforgeCore {
    playstyleCatalogue(): Playstyle[];
    planBotMove(request: BotMoveRequest, random: UniformSource): OrFailure<BotPlan>;
    finishBotMove(request: BotMoveRequest, plan: BotPlan, answer: LineAnalysis, random: UniformSource): OrFailure<BotMove>;
  }
}

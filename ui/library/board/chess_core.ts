// The chess core's operations the board and the board screens call, typed. The core answers
// plain records; nothing here decides a rule.
import { core } from '../../core/core';
import type { Color, OpeningName, OrFailure, PositionStatus } from '../../core/types';

export type Role = 'pawn' | 'knight' | 'bishop' | 'rook' | 'queen' | 'king';
/** For each origin square, its legal target squares (castling: rook square and king's target). */
export type Destinations = Record<string, string[]>;

export interface MaterialBalance {
  capturedByWhite: Role[];
  capturedByBlack: Role[];
  netWhite: number;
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
  current(): GameNode;
  root(): GameNode;
  playUci(uci: string): GameNode | null;
  getLegalDests(): Destinations;
  getStatus(): PositionStatus;
  getPathToCurrent(): GameNode[];
  identifyOpening(): OpeningName | null;
  getNode(id: string): GameNode | null;
  selectNode(id: string): boolean;
  goBack(): unknown;
  goToStart(): unknown;
  goForward(childIndex?: number): GameNode;
  goToEnd(): GameNode;
  getMainlineNodes(): GameNode[];
  loadPgnMoves(pgn: string): number | { error: string };
  toPgn(): string;
  delete(): void;
}

interface BoardCore {
  legalDestinations(fen: string): OrFailure<Destinations>;
  isPromotionMove(fen: string, from: string, to: string): boolean;
  materialBalance(fen: string): OrFailure<MaterialBalance>;
  positionStatus(fen: string): OrFailure<PositionStatus>;
  toFrenchNotation(san: string): string;
  GameTree: { new (): GameTree; create(fen: string): OrFailure<GameTree> };
}

export function boardCore(): BoardCore {
  return core() as unknown as BoardCore;
}

export function opposite(color: Color): Color {
  return color === 'white' ? 'black' : 'white';
}

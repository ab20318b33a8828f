// The room protocol's records as the page reads and sends them.
import type { PlayerProfile } from '../core/types';

export type SeatColor = 'white' | 'black';
export type RoomStatus = 'waiting' | 'active' | 'finished';

export interface RoomState {
  type: 'room_state';
  roomCode: string;
  gameId: string | number;
  status: RoomStatus;
  movesUci: string[];
  movesSan: string[];
  players: { white: string | null; black: string | null };
  profiles?: { white?: PlayerProfile | null; black?: PlayerProfile | null } | null;
  yourColor: SeatColor | 'spectator';
  winner?: SeatColor | 'draw' | null;
  reason?: string | null;
  rematchVotes: { white: boolean; black: boolean };
  clocks: { whiteMs: number | null; blackMs: number | null; activeColor?: SeatColor | null };
}

/** A state with the local time of its arrival (ms since the epoch). */
export interface ReceivedRoomState extends RoomState {
  receivedAt: number;
}

export type RoomAction =
  | { type: 'create_room'; initialSeconds: number; incrementSeconds: number; preferredColor: 'white' | 'black' | 'random' }
  | { type: 'join_room'; roomCode: string };

export type RoomMessage =
  | RoomAction
  | { type: 'make_move'; roomCode: string; uci: string }
  | { type: 'resign'; roomCode: string }
  | { type: 'rematch'; roomCode: string };

/** Close code of a room the server refuses for good: never reopened. */
export const CLOSE_ROOM_REFUSED = 4403;
export const RECONNECT_DELAY_MS = 2000;
export const MAX_RETRIES = 15;
export const COPY_MARK_MS = 2200;

// One sound per move, by precedence: game end, check, castling, capture, plain move.
import { soundPlayer, type SoundPlayer } from './sound_player';

export interface MoveSoundFlags {
  gameEnd: boolean;
  check: boolean;
  capture: boolean;
  castle: boolean;
}

export type MoveSound = 'game_end' | 'check' | 'castle' | 'capture' | 'move';

export function chooseMoveSound({ gameEnd, check, capture, castle }: MoveSoundFlags): MoveSound {
  if (gameEnd) return 'game_end';
  if (check) return 'check';
  if (castle) return 'castle';
  if (capture) return 'capture';
  return 'move';
}

export function playMoveSound(flags: MoveSoundFlags, player: SoundPlayer = soundPlayer): void {
  switch (chooseMoveSound(flags)) {
    case 'game_end':
      return player.playGameEnd(true);
    case 'check':
      return player.playCheck();
    case 'castle':
      return player.playCastle();
    case 'capture':
      return player.playCapture();
    default:
      return player.playMove();
  }
}

/** The flags of a move an online room reports as SAN. */
export function sanSoundFlags(san: string, checkmate: boolean): MoveSoundFlags {
  return { gameEnd: checkmate, check: san.includes('+'), capture: san.includes('x'), castle: san.startsWith('O-O') };
}

// The application's one room client, wired to the shell's state, the server address, the
// library and the sounds.
import { core } from '../../core/core';
import type { ReadonlySignal, Signal } from '@preact/signals';
import { roomSocketUrl } from '../../bridge/runtime';
import { APP_VERSION, getClientId } from '../../bridge/service';
import type { Color } from '../../core/types';
import type { GameTree } from '../../core/types';
import type { SavedGamesLibrary } from '../../library/saved_games';
import { timeControls } from '../../library/settings';
import { playMoveSound, sanSoundFlags } from '../../library/sound/move_sound';
import type { AppSettings, PlayerProfile, SavedGame } from '../../core/types';
import { onlineSavedGame, rebuildTree } from '../../online/room_game';
import { copyText } from '../../bridge/clipboard';
import { RoomClient, type SocketLike } from '../../online/room_client';
import type { ScreenId } from '../screens';

export interface RoomShellLinks {
  settings: ReadonlySignal<AppSettings>;
  serverUrl: ReadonlySignal<string>;
  sessionId: ReadonlySignal<string>;
  playerName: ReadonlySignal<string>;
  profile: ReadonlySignal<PlayerProfile>;
  orientation: Signal<Color>;
  screen: Signal<ScreenId>;
  library: SavedGamesLibrary;
  save: (game: SavedGame) => void;
}

export function newRoomTree(): GameTree & { toPgn(): string } {
  return new (core().GameTree)() as GameTree & { toPgn(): string };
}

export function createRoomClient(shell: RoomShellLinks): RoomClient {
  return new RoomClient({
    socketUrl: () => roomSocketUrl(shell.serverUrl.value),
    openSocket: (url) => new WebSocket(url) as unknown as SocketLike,
    sessionId: () => shell.sessionId.value,
    clientId: getClientId,
    appVersion: APP_VERSION,
    playerName: () => shell.playerName.value,
    profile: () => shell.profile.value,
    timeControl: () => {
      const control = timeControls()[shell.settings.value.mpTimeIdx] ?? timeControls()[2];
      return { initialSeconds: control.initialSeconds, incrementSeconds: control.incrementSeconds };
    },
    now: () => Date.now(),
    setTimer: (action, ms) => setTimeout(action, ms),
    clearTimer: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
    showRoomScreen: () => (shell.screen.value = 'multiplayer_match'),
    orient: (side) => (shell.orientation.value = side),
    saveGame: (state) => {
      const tree = rebuildTree(newRoomTree, state.movesUci) as GameTree & { toPgn(): string };
      try {
        const stored = shell.library.find(`mp_${state.gameId}`);
        const game = onlineSavedGame(state, tree, stored, Date.now(), (ms) => new Date(ms).toLocaleString('fr-FR'));
        if (game) shell.save(game);
      } finally {
        tree.delete();
      }
    },
    moveSound: (san, checkmate) => playMoveSound(sanSoundFlags(san, checkmate)),
    copyText,
    pageAddress: () => `${location.origin}${location.pathname}`,
  });
}

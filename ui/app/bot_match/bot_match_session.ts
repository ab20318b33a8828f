// The application's one bot match: the controller wired to the shell's state, the engine
// services, the library and the sounds.
import { batch, type ReadonlySignal, type Signal } from '@preact/signals';
import { BotMatchController, type MatchTree } from '../../bots/bot_match';
import { playstyleOf } from '../../bots/playstyles';
import { requestBotMove } from '../../bots/request_bot_move';
import type { AppSettings, Color, SavedGame } from '../../core/types';
import { core } from '../../core/core';
import { latestAnalysis, shownEvaluation } from '../board_screen/board_state';
import { timeControls } from '../../library/settings';
import { playMoveSound } from '../../library/sound/move_sound';
import { soundPlayer } from '../../library/sound/sound_player';
import type { ScreenId } from '../screens';

export interface ShellLinks {
  settings: ReadonlySignal<AppSettings>;
  serverUrl: ReadonlySignal<string>;
  playerName: ReadonlySignal<string>;
  orientation: Signal<Color>;
  screen: Signal<ScreenId>;
  save: (game: SavedGame) => void;
  openForReview: (game: SavedGame) => void;
  /** A new or resumed game starts a new conversation with the coach. */
  clearConversation: () => void;
}

function newTree(fen: string | null): MatchTree | string {
  const Tree = core().GameTree;
  if (fen === null) return new Tree();
  const created = Tree.create(fen);
  return 'error' in created ? created.error : created;
}

export function createBotMatch(shell: ShellLinks): BotMatchController {
  return new BotMatchController({
    settings: () => shell.settings.value,
    serverUrl: () => shell.serverUrl.value,
    playerName: () => shell.playerName.value,
    playstyleLabel: (id) => playstyleOf(id).label,
    timeControls,
    newTree,
    requestBotMove,
    save: (game) => shell.save(game),
    playMoveSound: (flags) => playMoveSound(flags),
    playGameEnd: (win) => soundPlayer.playGameEnd(win),
    confirm: (question) => globalThis.confirm(question),
    showMatch: (side) =>
      batch(() => {
        shell.orientation.value = side;
        shell.screen.value = 'bot_match';
      }),
    openReview: (game) => shell.openForReview(game),
    gameStarted: () =>
      batch(() => {
        latestAnalysis.value = null;
        shownEvaluation.value = core().neutralEvaluation();
        shell.clearConversation();
      }),
    wallNow: () => Date.now(),
    random: Math.random,
    setTimer: (action, ms) => setTimeout(action, ms),
    clearTimer: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
    formatDate: (ms) => new Date(ms).toLocaleString('fr-FR'),
  });
}

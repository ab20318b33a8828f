// The root view: the header and exactly one screen.
import { X } from 'lucide-preact';
import { storageNotice } from '../bridge/storage';
import { restoreBackup, saveBackup } from '../library/backup';
import { GamesListScreen } from '../library/GamesListScreen';
import { ProfilePage } from '../library/ProfilePage';
import { timeControls } from '../library/settings';
import { SettingsScreen } from '../library/SettingsScreen';
import type { SavedGame } from '../core/types';
import { AnalysisScreen } from './analysis/AnalysisScreen';
import { BoardShellContext, type BoardShell } from './board_screen/board_shell';
import { BotMatchScreen } from './bot_match/BotMatchScreen';
import { Header } from './Header';
import { HomeScreen } from './HomeScreen';
import { RoomScreen } from './room/RoomScreen';
import {
  applyLibraryChange, askCoachQuestion, byokApiKey, coach, deleteGame, games, library, libraryNotice, openForReview, orientation,
  openPgnForReview, playerName, practisePosition, replaceGames, resumeBotGame, screen, serverUrl, settings, startBotGame, syncChessComGames, updateSettings,
} from './shell';
import { core } from '../core/core';
import { DiagnosticScreen } from '../diagnostic/DiagnosticScreen';
import './app.css';

export const DELETE_QUESTION = 'Supprimer cette partie ?';

const ask = (question: string) => globalThis.confirm(question);

function Notices() {
  const notices = [storageNotice.value, libraryNotice.value].filter((n): n is string => !!n);
  if (notices.length === 0) return null;
  return (
    <div class="notices">
      {storageNotice.value && (
        <p class="notice" data-storage-notice>
          {storageNotice.value}
        </p>
      )}
      {libraryNotice.value && (
        <p class="notice warn" data-library-notice>
          {libraryNotice.value}
          <button class="icon-button" title="Fermer" aria-label="Fermer" onClick={() => (libraryNotice.value = null)}>
            <X size={16} />
          </button>
        </p>
      )}
    </div>
  );
}

function settingsData() {
  return {
    saveBackup: () => saveBackup(library),
    restoreBackup: async (text: string) => {
      const restored = restoreBackup(text, library);
      updateSettings(restored.settings);
      applyLibraryChange({ games: restored.games, notice: restored.notice });
      return `Sauvegarde restaurée (${restored.games.length} parties).`;
    },
    clearGames: () => {
      replaceGames(library.clearGames().games);
      return 'Parties supprimées.';
    },
    resetSettings: () => {
      updateSettings(core().defaultSettingsKeepingProfile(settings.value));
      return 'Réglages par défaut rétablis (profil conservé).';
    },
  };
}

function CurrentScreen() {
  const onDelete = (game: SavedGame) => {
    if (ask(DELETE_QUESTION)) deleteGame(game.id);
  };
  switch (screen.value) {
    case 'settings':
      return (
        <SettingsScreen
          settings={settings.value}
          timePresets={timeControls().map((c) => c.label)}
          serverUrl={serverUrl.value}
          byokApiKey={byokApiKey.value}
          update={updateSettings}
          setByokApiKey={(key) => (byokApiKey.value = key)}
          data={settingsData()}
          confirm={ask}
        />
      );
    case 'profile':
      return <ProfilePage settings={settings.value} games={games.value} update={updateSettings} onSync={syncChessComGames} />;
    case 'games':
      return <GamesListScreen games={games.value} onReview={openForReview} onResume={resumeBotGame} onDelete={onDelete} />;
    case 'analysis': {
      const s = settings.value;
      return (
        <AnalysisScreen
          orientation={orientation.value}
          serverUrl={serverUrl.value}
          showEngineArrows={s.showEngineArrows}
          notation={s.notation}
          board={s}
          onFlip={() => (orientation.value = orientation.value === 'white' ? 'black' : 'white')}
          onPlayFromHere={(fen, side) => startBotGame(side, fen)}
          coach={{ messages: coach.messages.value, loading: coach.busy.value, onAsk: askCoachQuestion }}
        />
      );
    }
    case 'chesscom_scanner':
      return (
        <DiagnosticScreen
          serverUrl={serverUrl.value}
          initialUsername={settings.value.chesscom?.username ?? ''}
          onOpenGameReview={openPgnForReview}
          onPracticeBlunder={practisePosition}
        />
      );
    case 'bot_match':
      return <BotMatchScreen />;
    case 'multiplayer_match':
      return <RoomScreen />;
    default:
      return <HomeScreen />;
  }
}

const boardShell: BoardShell = { orientation, settings, serverUrl, playerName };

export function App() {
  return (
    <BoardShellContext.Provider value={boardShell}>
      <div class="app-shell" data-screen={screen.value}>
        <Header />
        <main class="app-main">
          <Notices />
          <CurrentScreen />
        </main>
      </div>
    </BoardShellContext.Provider>
  );
}

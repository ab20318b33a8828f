// The game against a bot on the shared board screen: the match's tree on the board, both bars with
// their clocks, and the bot game panel (error, takeback, resignation; after the end the result,
// the review and the rematch).
import { Flag, Lightbulb, RotateCcw, Search, Swords } from 'lucide-preact';
import { CoachChatPanel } from '../../coach/CoachChatPanel';
import { useEffect, useState } from 'preact/hooks';
import type { Color } from '../../core/types';
import { AvatarBadge } from '../../library/AvatarBadge';
import { ProfileCard } from '../../library/ProfileCard';
import { timeControls } from '../../library/settings';
import { BoardScreen, type BarInputs, type BoardSource } from '../board_screen/BoardScreen';
import { materialOf, sideMaterial } from '../board_screen/material';
import type { ShownGame } from '../board_screen/shown_game';
import { onDemandAnalysis } from '../analysis/analysis_session';
import { askCoachQuestion, botMatch, coach, playerName, publicProfile, settings } from '../shell';
import { giveHint, hintButtonLabel, hintFor } from './hints';
import './bot_match.css';

export const SAVED_NOTICE = 'Partie enregistrée dans « Mes parties ».';
export const FIRST_MOVE_TEXT = 'Joue ton premier coup !';
export const BOT_SUGGESTIONS = ['Quel est mon plan ?', 'Pourquoi ce coup du bot ?', 'Suis-je en danger ?'];
const MATCH_ANALYSIS_DEPTH = 10;

function matchBars(game: ShownGame, openProfile: () => void): Record<Color, BarInputs> {
  const m = botMatch();
  const match = m.match!;
  const s = settings.value;
  const balance = materialOf(game.fen);
  const running = m.runningSide();
  const clockOf = (side: Color) => {
    const base = side === 'white' ? m.clocks.whiteMs : m.clocks.blackMs;
    if (base === null) return null;
    return { baseMs: base, baseAt: m.clocks.syncedAt, running: running === side, onTimeout: () => void m.judgeTime() };
  };
  const bar = (side: Color): BarInputs => {
    const common = { toMove: !game.finished && !m.result && game.status.turn === side, material: sideMaterial(balance, side), clock: clockOf(side) };
    if (side === match.humanColor) {
      return {
        ...common,
        name: playerName.value,
        avatar: { kind: 'custom', node: <AvatarBadge avatar={s.avatar} color={s.avatarColor} /> },
        onOpenProfile: openProfile,
      };
    }
    return {
      ...common,
      name: m.botName(),
      badge: `${match.elo} Elo`,
      avatar: { kind: 'robot' },
      speech: s.showBotChat ? m.speech() : null,
    };
  };
  return { white: bar('white'), black: bar('black') };
}

function CoachCard() {
  return (
    <div class="coach-card" data-coach-card>
      <h3 class="block-title">Demander au coach</h3>
      <CoachChatPanel messages={coach.messages.value} loading={coach.busy.value} suggestions={BOT_SUGGESTIONS} onAsk={askCoachQuestion} />
    </div>
  );
}

function BotGamePanel() {
  const m = botMatch();
  // Read here too: a component that reads signals is redrawn by them, not by its parent.
  void m.version.value;
  const tree = m.tree!;
  const fen = tree.current().fen;
  const shownHint = hintFor(fen);
  if (m.result) {
    return (
      <div class="bot-panel" data-match-state="ended">
        <p class="match-result" data-match-result>
          {m.result.text}
        </p>
        <p class="dim">{SAVED_NOTICE}</p>
        <div class="button-row">
          <button class="button" onClick={() => m.openReview()}>
            <Search size={16} /> Voir le bilan
          </button>
          <button class="button primary" onClick={() => m.rematch()}>
            <Swords size={16} /> Revanche
          </button>
        </div>
        <CoachCard />
      </div>
    );
  }
  return (
    <div class="bot-panel" data-match-state={m.thinking ? 'thinking' : 'running'}>
      {m.error && (
        <p class="hint error" data-match-error role="alert">
          {m.error}
        </p>
      )}
      <div class="button-row">
        <button
          class="button"
          disabled={!m.isPlayersTurn()}
          data-hint-button
          onClick={() => void giveHint(fen, () => onDemandAnalysis(tree), () => botMatch().tree?.current().fen ?? '')}
        >
          <Lightbulb size={16} /> {hintButtonLabel(fen)}
        </button>
        <button class="button" disabled={!m.canTakeBack()} onClick={() => m.takeBack()}>
          <RotateCcw size={16} /> Reprendre
        </button>
      </div>
      {shownHint && (
        <p class="hint-text" data-hint-text>
          {shownHint.text}
        </p>
      )}
      <div class="button-row">
        <button class="button danger" onClick={() => m.resign()}>
          <Flag size={16} /> Abandonner
        </button>
      </div>
      <CoachCard />
    </div>
  );
}

export function BotMatchScreen() {
  void botMatch().version.value;
  const [profileOpen, setProfileOpen] = useState(false);
  // Shown again: a bot turn that failed is asked again.
  useEffect(() => botMatch().ensureBotTurn(), []);
  const m = botMatch();
  if (!m.match || !m.tree) {
    return (
      <BoardScreen screen="bot_match" title="Contre un bot">
        <p class="dim">Choisis une force, un style et une couleur sur l'accueil pour lancer une partie.</p>
        {m.error && <p class="hint error">{m.error}</p>}
      </BoardScreen>
    );
  }
  const s = settings.value;
  const playersTurn = m.isPlayersTurn();
  const source: BoardSource = {
    tree: m.tree,
    movable: playersTurn ? m.match.humanColor : 'none',
    onMove: (uci) => void m.playHumanMove(uci),
    shapes: hintFor(m.tree.current().fen)?.shapes ?? [],
    bars: (game) => matchBars(game, () => setProfileOpen(true)),
    showEval: s.showEvalInMatch,
    // The position is analysed on the player's turns only for the evaluation bar: a search
    // still running when the player moves would hold up the bot's own search on the same engine.
    analysisDepth: playersTurn && s.showEvalInMatch ? MATCH_ANALYSIS_DEPTH : null,
    emptyMovesText: FIRST_MOVE_TEXT,
  };
  const control = timeControls()[m.match.timeIdx];
  return (
    <>
      <BoardScreen screen="bot_match" title="Contre un bot" source={source}>
        <p class="dim match-line" data-match-id={m.match.id}>
          {m.botName()} · {m.match.elo} Elo · {control?.label}
        </p>
        <BotGamePanel />
      </BoardScreen>
      {profileOpen && <ProfileCard name={playerName.value} profile={publicProfile.value} onClose={() => setProfileOpen(false)} />}
    </>
  );
}

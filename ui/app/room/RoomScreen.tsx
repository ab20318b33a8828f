// The online room on the shared board screen: the board follows the server's states, the bars
// carry the seats' names, profiles and the server's clocks, and the room panel holds the code,
// the copy buttons, the move list, resignation, the result and the rematch.
import { Check, Copy, Flag, Search, Swords } from 'lucide-preact';
import type { ComponentChildren } from 'preact';
import { useEffect, useMemo, useState } from 'preact/hooks';
import type { Color } from '../../core/types';
import { AvatarBadge } from '../../library/AvatarBadge';
import type { GameTree } from '../../core/types';
import { ProfileCard } from '../../library/ProfileCard';
import type { PlayerProfile } from '../../core/types';
import { rebuildTree, rematchButton, resultLine } from '../../online/room_game';
import type { ReceivedRoomState } from '../../online/room_types';
import { BoardScreen, type BarInputs, type BoardSource } from '../board_screen/BoardScreen';
import { materialOf, sideMaterial } from '../board_screen/material';
import type { ShownGame } from '../board_screen/shown_game';
import { library, openForReview, roomClient, roomCode, settings } from '../shell';
import { newRoomTree } from './room_session';
import './room.css';

export const RESIGN_QUESTION = 'Abandonner la partie ?';
export const CONNECTING = 'Connexion à la salle...';

type Card = { name: string; profile: PlayerProfile } | null;

function roomBars(state: ReceivedRoomState, game: ShownGame, open: (card: Card) => void): Record<Color, BarInputs> {
  const balance = materialOf(game.fen);
  const active = state.status === 'active';
  const bar = (side: Color): BarInputs => {
    const name = state.players[side];
    const profile = state.profiles?.[side] ?? null;
    const base = side === 'white' ? state.clocks.whiteMs : state.clocks.blackMs;
    return {
      name: name ?? "En attente d'un joueur...",
      badge: state.yourColor === side ? 'Toi' : null,
      avatar: profile
        ? { kind: 'custom', node: <AvatarBadge avatar={profile.avatar} color={profile.color} /> }
        : { kind: 'custom', node: <AvatarBadge avatar="knight" color="slate" /> },
      onOpenProfile: name && profile ? () => open({ name, profile }) : null,
      toMove: active && game.status.turn === side,
      material: sideMaterial(balance, side),
      // The server ends a game on time; this clock only shows it.
      clock: base === null ? null : { baseMs: base, baseAt: state.receivedAt, running: active && state.clocks.activeColor === side },
    };
  };
  return { white: bar('white'), black: bar('black') };
}

function RoomPanel({ state, moves }: { state: ReceivedRoomState | null; moves: ComponentChildren }) {
  const client = roomClient();
  const error = client.error.value;
  const copied = client.copied.value;
  return (
    <div class="room-panel" data-room-code={state?.roomCode ?? roomCode.value ?? ''}>
      {error && (
        <p class="hint error" data-room-error role="alert">
          {error}
        </p>
      )}
      {state ? (
        <>
          <div class="room-code-line">
            <span class="dim">Code de la salle</span>
            <code class="room-code" data-room-code-text>
              {state.roomCode}
            </code>
          </div>
          <div class="button-row">
            {(['code', 'link'] as const).map((kind) => (
              <button key={kind} class="button" data-copy={kind} onClick={() => void client.copyRoomInvite(kind)}>
                {copied === kind ? <Check size={16} /> : <Copy size={16} />}
                {copied === kind ? 'Copié !' : kind === 'code' ? 'Copier le code' : 'Copier le lien'}
              </button>
            ))}
          </div>
          <p class="dim room-hint">Clique sur l'avatar d'un joueur pour voir son profil.</p>
          <div class="room-moves">{moves}</div>
          {state.status === 'active' && state.yourColor !== 'spectator' && (
            <button
              class="button danger wide"
              data-room-resign
              onClick={() => {
                if (settings.value.confirmResign && !globalThis.confirm(RESIGN_QUESTION)) return;
                client.resign();
              }}
            >
              <Flag size={16} /> Abandonner
            </button>
          )}
          {state.status === 'finished' && <FinishedPart state={state} />}
        </>
      ) : (
        !error && <p class="dim">{CONNECTING}</p>
      )}
    </div>
  );
}

function FinishedPart({ state }: { state: ReceivedRoomState }) {
  const client = roomClient();
  const rematch = rematchButton(state);
  const review = () => {
    const entry = library.find(`mp_${state.gameId}`);
    if (entry) return openForReview(entry);
    openForReview({
      id: `mp_${state.gameId}`, timestamp: Date.now(), playedAt: '', mode: 'multiplayer',
      whiteName: state.players.white ?? 'Blancs', blackName: state.players.black ?? 'Noirs',
      resultLabel: 'Terminée', pgn: state.movesSan.join(' '),
    });
  };
  return (
    <>
      <p class="match-result" data-room-result>
        {resultLine(state)}
      </p>
      {state.yourColor !== 'spectator' && (
        <button class="button primary wide" data-room-rematch disabled={rematch.disabled} onClick={() => client.rematch()}>
          <Swords size={16} /> {rematch.label}
        </button>
      )}
      <button class="button wide" data-room-review onClick={review}>
        <Search size={16} /> Voir le bilan
      </button>
    </>
  );
}

export function RoomScreen() {
  const client = roomClient();
  const state = client.state.value;
  const [card, setCard] = useState<Card>(null);
  const moves = state?.movesUci.join(' ') ?? '';
  const tree = useMemo<GameTree>(() => rebuildTree(newRoomTree, state?.movesUci ?? []), [moves]);
  useEffect(() => () => tree.delete(), [tree]);
  const seat = state?.yourColor;
  const turn = tree.getStatus().turn;
  const source: BoardSource = {
    tree,
    movable: state && state.status === 'active' && seat === turn ? turn : 'none',
    onMove: (uci) => client.makeMove(uci),
    bars: state ? (game) => roomBars(state, game, setCard) : undefined,
    emptyMovesText: state?.status === 'waiting' ? 'En attente de ton ami...' : 'Les Blancs commencent !',
  };
  const title = state ? `Salle ${state.roomCode}` : roomCode.value ? `Salle ${roomCode.value}` : 'Nouvelle salle';
  return (
    <>
      <BoardScreen screen="multiplayer_match" title={title} source={source}>
        {(moves) => <RoomPanel state={state} moves={moves} />}
      </BoardScreen>
      {card && <ProfileCard name={card.name} profile={card.profile} onClose={() => setCard(null)} />}
    </>
  );
}

// The room client with a scripted socket and hand-driven timers: what it sends, what it keeps
// of each state, its sounds and saves, reconnection with its limit, the 4403 close, the copies;
// and the library entry of an online game built on the real core's tree.
import { core } from '../core/core';
import { beforeAll, describe, expect, it } from 'vitest';
import { installRealCore } from './support/core';
import { RoomClient, CONNECT_FAILED, CONNECTION_LOST, COPY_BLOCKED, type RoomEnvironment, type SocketLike } from '../online/room_client';
import { onlineSavedGame, rebuildTree, rematchButton, resultLine } from '../online/room_game';
import type { ReceivedRoomState, RoomState } from '../online/room_types';
import type { GameTree } from '../core/types';

class FakeSocket implements SocketLike {
  readyState = 0;
  sent: Record<string, unknown>[] = [];
  onopen: ((event: unknown) => void) | null = null;
  onmessage: ((event: { data: unknown }) => void) | null = null;
  onclose: ((event: { code: number }) => void) | null = null;
  onerror: ((event: unknown) => void) | null = null;
  constructor(readonly url: string) {}
  send(text: string) {
    this.sent.push(JSON.parse(text));
  }
  close() {}
  open() {
    this.readyState = 1;
    this.onopen?.({});
  }
  deliver(message: unknown) {
    this.onmessage?.({ data: typeof message === 'string' ? message : JSON.stringify(message) });
  }
  drop(code = 1006) {
    this.readyState = 3;
    this.onclose?.({ code });
  }
}

function state(patch: Partial<RoomState> = {}): RoomState {
  return {
    type: 'room_state', roomCode: 'PF-ABC234', gameId: 'g1', status: 'active', movesUci: [], movesSan: [],
    players: { white: 'Alice', black: 'Bob' }, profiles: null, yourColor: 'white', winner: null, reason: null,
    rematchVotes: { white: false, black: false }, clocks: { whiteMs: 180000, blackMs: 180000, activeColor: null },
    ...patch,
  };
}

function setup(initialSeconds = 180) {
  const sockets: FakeSocket[] = [];
  const timers: { action: () => void; ms: number }[] = [];
  const sounds: [string, boolean][] = [];
  const saved: ReceivedRoomState[] = [];
  const oriented: string[] = [];
  const copies: string[] = [];
  let copyWorks = true;
  const env: RoomEnvironment = {
    socketUrl: () => 'ws://127.0.0.1:4100/ws',
    openSocket: (url) => {
      const socket = new FakeSocket(url);
      sockets.push(socket);
      return socket;
    },
    sessionId: () => 'window-1',
    clientId: () => 'abcdefabcdefabcdefabcdef',
    appVersion: '0.5.1',
    playerName: () => 'Alice',
    profile: () => ({ avatar: 'knight', color: 'amber', bio: '', favoriteOpening: '', stats: { games: 0, wins: 0, draws: 0, losses: 0 } }),
    timeControl: () => ({ initialSeconds, incrementSeconds: 2 }),
    now: () => 1000,
    setTimer: (action, ms) => timers.push({ action, ms }),
    clearTimer: () => undefined,
    showRoomScreen: () => undefined,
    orient: (side) => oriented.push(side),
    saveGame: (s) => saved.push(s),
    moveSound: (san, mate) => sounds.push([san, mate]),
    copyText: async (text) => {
      copies.push(text);
      return copyWorks;
    },
    pageAddress: () => 'http://127.0.0.1:4100/',
  };
  const client = new RoomClient(env);
  const runTimers = () => timers.splice(0).forEach((t) => t.action());
  return { client, sockets, timers, sounds, saved, oriented, copies, runTimers, blockCopies: () => (copyWorks = false) };
}

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

describe('room client', () => {
  it('joins a typed code trimmed and in capitals, with the identity in front', async () => {
    const t = setup();
    const joining = t.client.joinRoom('  pf-abc234 ');
    t.sockets[0].open();
    await joining;
    expect(t.sockets[0].sent[0]).toMatchObject({
      sessionId: 'window-1', clientId: 'abcdefabcdefabcdefabcdef', appVersion: '0.5.1', playerName: 'Alice', type: 'join_room', roomCode: 'PF-ABC234',
    });
    expect(Object.keys(t.sockets[0].sent[0])[0]).toBe('sessionId');
    await t.client.joinRoom('   ');
    expect(t.sockets).toHaveLength(1);
  });

  it('creates a room of 600 s when the time control has none, and reuses an open socket', async () => {
    const t = setup(0);
    const creating = t.client.createRoom();
    t.sockets[0].open();
    await creating;
    expect(t.sockets[0].sent[0]).toMatchObject({ type: 'create_room', initialSeconds: 600, incrementSeconds: 2, preferredColor: 'random' });
    await t.client.joinRoom('PF-XYZ789');
    expect(t.sockets).toHaveLength(1);
    expect(t.sockets[0].sent[1]).toMatchObject({ type: 'join_room', roomCode: 'PF-XYZ789' });
  });

  it('keeps each state, sounds each new move once, saves the player\'s games only', async () => {
    const t = setup();
    const joining = t.client.joinRoom('PF-ABC234');
    t.sockets[0].open();
    await joining;
    t.sockets[0].deliver('pas du json');
    t.sockets[0].deliver(state());
    expect(t.client.state.value?.receivedAt).toBe(1000);
    expect(t.oriented).toEqual(['white']);
    expect(t.saved).toHaveLength(0);
    const moved = state({ movesUci: ['e2e4', 'e7e5', 'g1f3', 'b8c6', 'f1b5', 'g8f6', 'e1g1'], movesSan: ['e4', 'e5', 'Nf3', 'Nc6', 'Bb5', 'Nf6', 'O-O'] });
    t.sockets[0].deliver(moved);
    t.sockets[0].deliver(moved);
    expect(t.sounds).toEqual([['O-O', false]]);
    expect(t.saved).toHaveLength(2);
    t.sockets[0].deliver({ type: 'error', message: 'Ce n\'est pas ton tour.' });
    expect(t.client.error.value).toBe('Ce n\'est pas ton tour.');
    t.sockets[0].deliver(state({ yourColor: 'spectator', movesUci: [...moved.movesUci, 'f8e7'], movesSan: [...moved.movesSan, 'Be7'] }));
    expect(t.client.error.value).toBeNull();
    expect(t.saved).toHaveLength(2);
    expect(t.sounds.at(-1)).toEqual(['Be7', false]);
    // A checkmating move sounds as the game's end.
    const u = setup();
    const again = u.client.joinRoom('PF-ABC234');
    u.sockets[0].open();
    await again;
    u.sockets[0].deliver(state({ movesUci: ['f2f3', 'e7e5', 'g2g4'], movesSan: ['f3', 'e5', 'g4'] }));
    u.sockets[0].deliver(state({ status: 'finished', winner: 'black', reason: 'checkmate', movesUci: ['f2f3', 'e7e5', 'g2g4', 'd8h4'], movesSan: ['f3', 'e5', 'g4', 'Qh4#'] }));
    expect(u.sounds).toEqual([['Qh4#', true]]);
  });

  it('reconnects every 2000 ms after a close, gives up after the 16th in a row, and a state resets the count', async () => {
    const t = setup();
    const joining = t.client.joinRoom('PF-ABC234');
    t.sockets[0].open();
    await joining;
    t.sockets[0].deliver(state());
    t.sockets[0].drop();
    expect(t.client.error.value).toBe(CONNECTION_LOST);
    expect(t.timers[0].ms).toBe(2000);
    t.runTimers();
    t.sockets[1].open();
    await flush();
    expect(t.sockets[1].sent[0]).toMatchObject({ type: 'join_room', roomCode: 'PF-ABC234', clientId: 'abcdefabcdefabcdefabcdef' });
    t.sockets[1].deliver(state());
    // Fifteen failed attempts in a row are retried; the sixteenth close gives up.
    for (let i = 0; i < 16; i++) {
      t.sockets.at(-1)!.drop();
      t.runTimers();
      await flush();
    }
    expect(t.client.error.value).toBe(CONNECT_FAILED);
    expect(t.sockets).toHaveLength(2 + 15);
  });

  it('a close with 4403 forgets the room and shows nothing; a finished room is not rejoined', async () => {
    const t = setup();
    const joining = t.client.joinRoom('PF-ABC234');
    t.sockets[0].open();
    await joining;
    t.sockets[0].deliver({ type: 'error', message: 'Salle introuvable : PF-ABC234. Vérifie le code.' });
    t.sockets[0].drop(4403);
    expect(t.timers).toHaveLength(0);
    expect(t.client.error.value).toBe('Salle introuvable : PF-ABC234. Vérifie le code.');

    const u = setup();
    const again = u.client.joinRoom('PF-ABC234');
    u.sockets[0].open();
    await again;
    u.sockets[0].deliver(state({ status: 'finished', winner: 'draw', reason: 'repetition' }));
    u.sockets[0].drop();
    expect(u.timers).toHaveLength(0);
    expect(u.client.error.value).toBeNull();
  });

  it('copies the code or the page link, and says when the browser refuses', async () => {
    const t = setup();
    const joining = t.client.joinRoom('PF-ABC234');
    t.sockets[0].open();
    await joining;
    t.sockets[0].deliver(state());
    await t.client.copyRoomInvite('link');
    expect(t.copies).toEqual(['http://127.0.0.1:4100/?room=PF-ABC234']);
    expect(t.client.copied.value).toBe('link');
    expect(t.timers.at(-1)!.ms).toBe(2200);
    t.runTimers();
    expect(t.client.copied.value).toBeNull();
    t.blockCopies();
    await t.client.copyRoomInvite('code');
    expect(t.client.error.value).toBe(COPY_BLOCKED);
  });
});

describe('online game record', () => {
  beforeAll(async () => {
    await installRealCore();
  });
  const newTree = () => new (core().GameTree)() as GameTree & { toPgn(): string };

  it('reads "Non terminée" until the finishing state, then its end word and the result', () => {
    const moves = { movesUci: ['e2e4', 'e7e5'], movesSan: ['e4', 'e5'] };
    const running: ReceivedRoomState = { ...state({ ...moves, yourColor: 'black' }), receivedAt: 5 };
    const tree = rebuildTree(newTree, running.movesUci) as GameTree & { toPgn(): string };
    const first = onlineSavedGame(running, tree, undefined, 5, () => 'le 5')!;
    expect(first).toMatchObject({ id: 'mp_g1', mode: 'multiplayer', resultLabel: 'Non terminée', inProgress: true, playerColor: 'black', timestamp: 5, playedAt: 'le 5' });
    expect(first.playerResult).toBeUndefined();
    expect(first.pgn).toContain('1. e4 e5');
    const ended: ReceivedRoomState = { ...running, status: 'finished', winner: 'white', reason: 'resign' };
    const last = onlineSavedGame(ended, tree, { ...first, accuracy: { white: 90, black: 80 } }, 99, () => 'plus tard')!;
    expect(last).toMatchObject({ resultLabel: 'abandon', playerResult: 'loss', inProgress: false, timestamp: 5, playedAt: 'le 5', accuracy: { white: 90, black: 80 } });
    expect(onlineSavedGame({ ...ended, reason: 'repetition', winner: 'draw' }, tree, undefined, 1, String)!).toMatchObject({ resultLabel: 'Terminée', playerResult: 'draw' });
    expect(onlineSavedGame({ ...ended, yourColor: 'spectator' }, tree, undefined, 1, String)).toBeNull();
    tree.delete();
  });

  it('writes the result line and the rematch button from the state', () => {
    expect(resultLine(state({ status: 'finished', winner: 'black', reason: 'resign' }))).toBe('Victoire des Noirs (abandon)');
    expect(resultLine(state({ status: 'finished', winner: 'white', reason: 'timeout_draw' }))).toBe('Victoire des Blancs (fin)');
    expect(resultLine(state({ status: 'finished', winner: 'draw', reason: 'stalemate' }))).toBe('Match nul');
    expect(rematchButton(state({ rematchVotes: { white: true, black: false } }))).toEqual({ label: "En attente de l'adversaire (1/2)", disabled: true });
    expect(rematchButton(state({ rematchVotes: { white: false, black: true } }))).toEqual({ label: 'Accepter la revanche', disabled: false });
    expect(rematchButton(state())).toEqual({ label: 'Proposer une revanche', disabled: false });
  });
});

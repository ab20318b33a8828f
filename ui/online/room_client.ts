// The room client: one WebSocket to the room server, the last state it sent, the room error, the
// remembered room for reconnection (every 2000 ms after a close, at most 15 times in a row), and
// the copy of the code or the link. The environment (socket, timers, clipboard, identity, the
// library and the sounds) is passed in, so the same client runs in the page and in tests.
import { batch, signal } from '@preact/signals';
import type { PlayerProfile } from '../core/types';
import {
  CLOSE_ROOM_REFUSED, COPY_MARK_MS, MAX_RETRIES, RECONNECT_DELAY_MS,
  type ReceivedRoomState, type RoomAction, type RoomMessage, type RoomState,
} from './room_types';

export interface SocketLike {
  readonly readyState: number;
  send(text: string): void;
  close(): void;
  onopen: ((event: unknown) => void) | null;
  onmessage: ((event: { data: unknown }) => void) | null;
  onclose: ((event: { code: number }) => void) | null;
  onerror: ((event: unknown) => void) | null;
}

export interface RoomEnvironment {
  socketUrl: () => string;
  openSocket: (url: string) => SocketLike;
  sessionId: () => string;
  clientId: () => string;
  appVersion: string;
  playerName: () => string;
  profile: () => PlayerProfile;
  /** The initial and increment seconds of the chosen time control. */
  timeControl: () => { initialSeconds: number; incrementSeconds: number };
  now: () => number;
  setTimer: (action: () => void, ms: number) => unknown;
  clearTimer: (handle: unknown) => void;
  showRoomScreen: () => void;
  /** The state names the player's seat: turn the board to it. */
  orient: (side: 'white' | 'black') => void;
  /** A new state to file in the library (the player's own games only). */
  saveGame: (state: ReceivedRoomState) => void;
  /** A new move arrived: its SAN and whether the game ended by checkmate. */
  moveSound: (san: string, checkmate: boolean) => void;
  copyText: (text: string) => Promise<boolean>;
  /** The page's origin and path, for the link. */
  pageAddress: () => string;
}

const OPEN = 1;
export const CONNECT_FAILED = 'Connexion au serveur impossible.';
export const CONNECTION_LOST = 'Connexion perdue, reconnexion...';
export const COPY_BLOCKED = 'Copie bloquée par le navigateur : sélectionne le code à la main.';

export class RoomClient {
  readonly state = signal<ReceivedRoomState | null>(null);
  readonly error = signal<string | null>(null);
  readonly copied = signal<'code' | 'link' | null>(null);
  private socket: SocketLike | null = null;
  private opening: Promise<SocketLike> | null = null;
  private rememberedCode: string | null = null;
  private retries = 0;
  private copyTimer: unknown = null;

  constructor(private readonly env: RoomEnvironment) {}

  /** The open socket, or a new one once it opens; fails with "Connexion au serveur impossible." */
  connectRoom(): Promise<SocketLike> {
    if (this.socket && this.socket.readyState === OPEN) return Promise.resolve(this.socket);
    if (this.socket && this.opening) return this.opening;
    let socket: SocketLike;
    try {
      socket = this.env.openSocket(this.env.socketUrl());
    } catch {
      return Promise.reject(new Error(CONNECT_FAILED));
    }
    this.socket = socket;
    this.opening = new Promise<SocketLike>((resolve, reject) => {
      let settled = false;
      socket.onopen = () => {
        settled = true;
        if (this.socket === socket) this.opening = null;
        resolve(socket);
      };
      socket.onmessage = (event) => {
        if (this.socket === socket) this.receive(event.data);
      };
      socket.onerror = () => undefined;
      socket.onclose = (event) => {
        if (!settled) {
          settled = true;
          reject(new Error(CONNECT_FAILED));
        }
        this.closed(socket, event.code);
      };
    });
    return this.opening;
  }

  /** Sends the message with `sessionId` in front when the socket is open; otherwise drops it. */
  sendRoomMessage(message: RoomMessage): void {
    const socket = this.socket;
    if (!socket || socket.readyState !== OPEN) return;
    socket.send(JSON.stringify({ sessionId: this.env.sessionId(), ...message }));
  }

  async startRoomAction(action: RoomAction): Promise<void> {
    batch(() => {
      this.error.value = null;
      this.state.value = null;
    });
    this.rememberedCode = null;
    this.retries = 0;
    this.env.showRoomScreen();
    try {
      const socket = await this.connectRoom();
      socket.send(JSON.stringify({ ...this.identity(), ...action }));
    } catch (failure) {
      this.error.value = (failure instanceof Error && failure.message) || 'Connexion impossible.';
    }
  }

  createRoom(): Promise<void> {
    const control = this.env.timeControl();
    return this.startRoomAction({
      type: 'create_room',
      initialSeconds: control.initialSeconds === 0 ? 600 : control.initialSeconds,
      incrementSeconds: control.incrementSeconds,
      preferredColor: 'random',
    });
  }

  /** Joins the typed code, trimmed and in capitals; nothing when it is empty. */
  joinRoom(typed: string): Promise<void> {
    const roomCode = typed.trim().toUpperCase();
    if (roomCode === '') return Promise.resolve();
    return this.startRoomAction({ type: 'join_room', roomCode });
  }

  /** Copies the code or the link "{origin}{path}?room={code}". */
  async copyRoomInvite(kind: 'code' | 'link'): Promise<void> {
    const code = this.state.value?.roomCode;
    if (!code) return;
    const text = kind === 'code' ? code : `${this.env.pageAddress()}?room=${code}`;
    if (await this.env.copyText(text)) {
      this.copied.value = kind;
      if (this.copyTimer !== null) this.env.clearTimer(this.copyTimer);
      this.copyTimer = this.env.setTimer(() => {
        this.copied.value = null;
        this.copyTimer = null;
      }, COPY_MARK_MS);
    } else {
      this.error.value = COPY_BLOCKED;
    }
  }

  makeMove(uci: string): void {
    const state = this.state.value;
    if (state) this.sendRoomMessage({ type: 'make_move', roomCode: state.roomCode, uci });
  }

  resign(): void {
    const state = this.state.value;
    if (state) this.sendRoomMessage({ type: 'resign', roomCode: state.roomCode });
  }

  rematch(): void {
    const state = this.state.value;
    if (state) this.sendRoomMessage({ type: 'rematch', roomCode: state.roomCode });
  }

  private identity() {
    return {
      sessionId: this.env.sessionId(),
      clientId: this.env.clientId(),
      appVersion: this.env.appVersion,
      playerName: this.env.playerName(),
      profile: this.env.profile(),
    };
  }

  private receive(data: unknown): void {
    let message: { type?: unknown; message?: unknown };
    try {
      message = JSON.parse(String(data));
    } catch {
      return;
    }
    if (!message || typeof message !== 'object') return;
    if (message.type === 'error') {
      this.error.value = typeof message.message === 'string' ? message.message : null;
      return;
    }
    if (message.type !== 'room_state') return;
    const next = message as unknown as RoomState;
    this.retries = 0;
    this.rememberedCode = next.status === 'finished' ? null : next.roomCode;
    const previous = this.state.value;
    if (previous && next.movesUci.length > previous.movesUci.length) {
      const san = next.movesSan[next.movesSan.length - 1] ?? '';
      this.env.moveSound(san, next.reason === 'checkmate');
    }
    const received: ReceivedRoomState = { ...next, receivedAt: this.env.now() };
    batch(() => {
      this.state.value = received;
      this.error.value = null;
    });
    if (next.yourColor === 'spectator') return;
    this.env.orient(next.yourColor);
    if (next.movesSan.length > 0) this.env.saveGame(received);
  }

  private closed(socket: SocketLike, code: number): void {
    if (socket !== this.socket) return;
    this.socket = null;
    this.opening = null;
    if (code === CLOSE_ROOM_REFUSED) this.rememberedCode = null;
    const code0 = this.rememberedCode;
    if (code0 === null) return;
    this.retries += 1;
    if (this.retries > MAX_RETRIES) {
      this.error.value = CONNECT_FAILED;
      return;
    }
    this.error.value = CONNECTION_LOST;
    this.env.setTimer(() => {
      if (this.rememberedCode !== code0 || this.socket !== null) return;
      this.connectRoom()
        .then((again) => again.send(JSON.stringify({ ...this.identity(), type: 'join_room', roomCode: code0 })))
        // The failed socket's own close counts as the next retry.
        .catch(() => undefined);
    }, RECONNECT_DELAY_MS);
  }
}

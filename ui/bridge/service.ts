// The one client for engine work and the Pawnforge server: the installation's identity, every
// server request, the local-first rule and position analyses.
import { core, isFailure, unwrap } from '../core/core';
import type { ChessComProfile, LineAnalysis, OrFailure, ScanReport } from '../core/types';
import { abortError, isAbortError, localEngineQueue } from './engine_queue';
import { endpoint, invokeCommand, isDesktop } from './runtime';
import { readStored, writeStored } from './storage';

/** The application version, sent to the server and shown in the settings. */
export const APP_VERSION: string = __PAWNFORGE_VERSION__;
export const CLIENT_ID_KEY = 'pawnforge_client_v1';

/** Time limits of server requests, in milliseconds. */
export const SERVER_TIME_LIMITS = {
  health: 8000,
  analysis: 60000,
  profile: 30000,
  scan: 300000,
} as const;

export const SERVER_TIMEOUT_MESSAGE = 'Le serveur Pawnforge ne répond pas (délai dépassé).';

let clientId: string | null = null;

/** The installation's identifier: 24 lower-case hex digits from 12 cryptographic random bytes. */
export function getClientId(): string {
  if (clientId) return clientId;
  const stored = core().readClientId(readStored<unknown>(CLIENT_ID_KEY));
  if (stored !== null) {
    clientId = stored;
    return stored;
  }
  const bytes = globalThis.crypto.getRandomValues(new Uint8Array(12));
  clientId = Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');
  writeStored(CLIENT_ID_KEY, clientId);
  return clientId;
}

/** The identification headers every Pawnforge server request carries. */
export function clientHeaders(): Record<string, string> {
  return { 'X-PF-Client': getClientId(), 'X-PF-Version': APP_VERSION };
}

export interface ServerRequestInit extends RequestInit {
  /** Gives up after this many milliseconds with a French time-out message. */
  timeoutMs?: number;
}

/**
 * A request to the Pawnforge server: the caller's options and headers with the identification
 * headers added last (replacing caller headers of the same name). Honours the caller's abort
 * signal; `timeoutMs` bounds the whole exchange.
 */
export async function serverFetch(url: string, init: ServerRequestInit = {}): Promise<Response> {
  const { timeoutMs, signal: callerSignal, ...options } = init;
  const headers = new Headers(options.headers);
  for (const [name, value] of Object.entries(clientHeaders())) headers.set(name, value);
  if (timeoutMs === undefined) return fetch(url, { ...options, headers, signal: callerSignal });

  const controller = new AbortController();
  let timedOut = false;
  const timer = setTimeout(() => {
    timedOut = true;
    controller.abort(abortError());
  }, timeoutMs);
  const forwardAbort = () => controller.abort(callerSignal?.reason ?? abortError());
  if (callerSignal?.aborted) forwardAbort();
  else callerSignal?.addEventListener('abort', forwardAbort, { once: true });
  try {
    return await fetch(url, { ...options, headers, signal: controller.signal });
  } catch (error) {
    if (timedOut) throw new Error(SERVER_TIMEOUT_MESSAGE);
    throw error;
  } finally {
    clearTimeout(timer);
    callerSignal?.removeEventListener('abort', forwardAbort);
  }
}

/** The body as a JSON object, or null when it is not JSON or not an object. */
export async function readJsonObject(response: Response): Promise<Record<string, unknown> | null> {
  try {
    const value: unknown = JSON.parse(await response.text());
    return typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as Record<string, unknown>) : null;
  } catch {
    return null;
  }
}

/**
 * Local first: on the desktop the local attempt, and the server when it fails (one console
 * message); in the web mirror the server only. A caller's abort is not a local failure.
 */
export async function localFirst<T>(local: () => Promise<T>, server: () => Promise<T>): Promise<T> {
  if (!isDesktop) return server();
  try {
    return await local();
  } catch (error) {
    if (isAbortError(error)) throw error;
    console.warn('Stockfish local indisponible', error);
    return server();
  }
}

/** Any engine, local or remote, answering one search as engine lines. */
export type LineAnalyser = (fen: string, depth: number, multipv: number) => Promise<LineAnalysis>;

/**
 * The local engine as a LineAnalyser. The FEN is read by the core first (an unusable one fails
 * here, so the server is asked) and the engine receives the core's own FEN text.
 */
export async function localLineAnalyser(fen: string, depth: number, multipv: number, signal?: AbortSignal): Promise<LineAnalysis> {
  const normalized = unwrap(core().normalizeFen(fen));
  const lines = await localEngineQueue.run(signal, () =>
    invokeCommand<unknown>('engine_analyze', { fen: normalized, depth, multipv }),
  );
  if (!Array.isArray(lines)) throw new Error('Réponse du moteur illisible');
  return unwrap(core().parseUciInfoLines(normalized, lines));
}

/** How a server answer reports a failure, and what a usable body is. */
export interface ServerAnswerRules<T> {
  /** The French text when the answer is a failure without its own text, or unusable. */
  failure: string;
  /** The core's reader of the body: the record, or a failure when the body is unusable. */
  read: (body: unknown) => OrFailure<T>;
  /**
   * Whether the body's `error` text is the failure's text (and fails even a success status);
   * otherwise a failure status fails at once, without reading the body.
   */
  errorField: boolean;
}

/** The one reader of server answers: the checked body, or a failure with a French text. */
export async function readServerAnswer<T>(response: Response, rules: ServerAnswerRules<T>): Promise<T> {
  if (!rules.errorField && !response.ok) throw new Error(rules.failure);
  // A body that is not a JSON object gives the French text, never a parser message.
  const body = await readJsonObject(response);
  if (rules.errorField && (!response.ok || (body?.error ?? null) !== null)) {
    const error = body?.error;
    throw new Error(typeof error === 'string' && error !== '' ? error : rules.failure);
  }
  // A body the caller could not use fails like a server error, never as a result.
  const record = rules.read(body);
  if (isFailure(record)) throw new Error(rules.failure);
  return record;
}

/** One piece of engine work: its computation with a line analyser, and its server endpoint. */
export interface EngineWork<T> {
  local: (analyser: LineAnalyser) => Promise<T>;
  path: string;
  body: unknown;
  timeoutMs: number;
  /** The answer's rules, given the response's status. */
  answer: (status: number) => ServerAnswerRules<T>;
}

/**
 * Engine work, local first: on the desktop the computation with the local engine, else (or when
 * it fails) the same request to the server's endpoint. The signal keeps a request the caller gave
 * up on from reaching the engine, and cancels the server request.
 */
export function requestEngineWork<T>(serverUrl: string, work: EngineWork<T>, signal?: AbortSignal): Promise<T> {
  return localFirst(
    () => work.local((fen, depth, multipv) => localLineAnalyser(fen, depth, multipv, signal)),
    async () => {
      const response = await serverFetch(endpoint(serverUrl, work.path), {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify(work.body),
        signal,
        timeoutMs: work.timeoutMs,
      });
      return readServerAnswer<T>(response, work.answer(response.status));
    },
  );
}

/** A Chess.com player's profile and recent games, through the server. */
export async function fetchChessComProfile(serverUrl: string, username: string, limit = 20): Promise<ChessComProfile> {
  const path = `/api/chesscom/profile/${encodeURIComponent(username.trim())}?limit=${encodeURIComponent(String(limit))}`;
  const response = await serverFetch(endpoint(serverUrl, path), { timeoutMs: SERVER_TIME_LIMITS.profile });
  return readServerAnswer<ChessComProfile>(response, {
    failure: `Profil Chess.com "${username}" introuvable.`, read: (body) => core().readChessComProfile(body), errorField: true,
  });
}

/** The server's scan of a Chess.com player's recent games. */
export async function scanChessComGames(serverUrl: string, username: string, maxGames = 25): Promise<ScanReport> {
  const response = await serverFetch(endpoint(serverUrl, '/api/chesscom/scan'), {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ username: username.trim(), maxGames }),
    timeoutMs: SERVER_TIME_LIMITS.scan,
  });
  return readServerAnswer<ScanReport>(response, {
    failure: 'Échec du scan des parties Chess.com.', read: (body) => core().readScanReport(body), errorField: true,
  });
}

/** Whether the server answers its health check with a success and a JSON body, within 8 s. */
export async function checkServerHealth(serverUrl: string): Promise<boolean> {
  try {
    const response = await serverFetch(endpoint(serverUrl, '/api/health'), { timeoutMs: SERVER_TIME_LIMITS.health });
    if (!response.ok) return false;
    JSON.parse(await response.text());
    return true;
  } catch {
    return false;
  }
}

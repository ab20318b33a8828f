// The one client for engine work and the Pawnforge server: the installation's identity, every
// server request, the local-first rule and position analyses.
import { analysePosition } from '../analysis/analyse_position';
import { core, isFailure, unwrap } from '../core/core';
import type { AnalysisRequest, AnalysisResult, ChessComProfile, LineAnalysis, OrFailure, ScanReport } from '../core/types';
import { abortError, isAbortError, localEngineQueue } from './engine_queue';
import { endpoint, invokeCommand, isDesktop } from './runtime';
import { readStored, writeStored } from './storage';

export const APP_VERSION = '0.5.1';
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

/** A full analysis of one position: local engine first, else the server. */
export function requestAnalysis(
  serverUrl: string,
  fen: string,
  movesSan: string[] = [],
  depth = 13,
  multipv = 3,
  signal?: AbortSignal,
): Promise<AnalysisResult> {
  const request: AnalysisRequest = { fen, depth, multipv, movesSan };
  return localFirst(
    // The signal only keeps a request the caller gave up on from reaching the engine.
    () => analysePosition((f, d, m) => localLineAnalyser(f, d, m, signal), request),
    async () => {
      const response = await serverFetch(endpoint(serverUrl, '/api/engine/analyze'), {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify(request),
        signal,
        timeoutMs: SERVER_TIME_LIMITS.analysis,
      });
      const failure = `Erreur moteur Stockfish (${response.status})`;
      if (!response.ok) throw new Error(failure);
      const result = core().readAnalysisResult(await readJsonObject(response));
      if (isFailure(result)) throw new Error(failure);
      return result;
    },
  );
}

function errorText(body: Record<string, unknown> | null): string | null {
  const error = body?.error;
  if (error === undefined || error === null) return null;
  return typeof error === 'string' && error !== '' ? error : null;
}

/** Fails with the server's `error` text, else the fallback; otherwise the body as the core's reader reads it. */
async function serverAnswer<T>(response: Response, fallback: string, read: (body: unknown) => OrFailure<T>): Promise<T> {
  const body = await readJsonObject(response);
  if (!response.ok || (body && 'error' in body && body.error != null)) throw new Error(errorText(body) ?? fallback);
  const record = read(body);
  if (isFailure(record)) throw new Error(fallback);
  return record;
}

/** A Chess.com player's profile and recent games, through the server. */
export async function fetchChessComProfile(serverUrl: string, username: string, limit = 20): Promise<ChessComProfile> {
  const path = `/api/chesscom/profile/${encodeURIComponent(username.trim())}?limit=${encodeURIComponent(String(limit))}`;
  const response = await serverFetch(endpoint(serverUrl, path), { timeoutMs: SERVER_TIME_LIMITS.profile });
  return serverAnswer(response, `Profil Chess.com "${username}" introuvable.`, (body) => core().readChessComProfile(body));
}

/** The server's scan of a Chess.com player's recent games. */
export async function scanChessComGames(serverUrl: string, username: string, maxGames = 25): Promise<ScanReport> {
  const response = await serverFetch(endpoint(serverUrl, '/api/chesscom/scan'), {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ username: username.trim(), maxGames }),
    timeoutMs: SERVER_TIME_LIMITS.scan,
  });
  return serverAnswer(response, 'Échec du scan des parties Chess.com.', (body) => core().readScanReport(body));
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

// One question to whoever writes the coach's answers: the Pawnforge server, a local Ollama, an
// OpenAI-compatible cloud API with the user's key, or nobody (the engine's move alone). The
// prompt is the core's; only the transport lives here.
import { core, unwrap } from '../core/core';
import type { CoachRequest } from '../core/types';
import type { AiMode } from '../core/types';

export interface CoachOptions {
  mode: AiMode | string;
  serverBaseUrl?: string;
  /** Extra headers for the Pawnforge server (the client identification). */
  headers?: Record<string, string>;
  localOllamaUrl?: string;
  localModel?: string;
  byokBaseUrl?: string;
  byokModel?: string;
  byokApiKey?: string;
  /** How long one answer may take; COACH_TIME_LIMIT_MS unless given (tests). */
  timeLimitMs?: number;
}

export interface CoachAnswer {
  provider: string;
  model: string;
  explanation: string;
}

export const DEFAULT_SERVER_BASE = 'http://127.0.0.1:4100';
export const DEFAULT_OLLAMA_BASE = 'http://127.0.0.1:11434';
export const DEFAULT_OLLAMA_MODEL = 'qwen3.5:9b';
export const DEFAULT_CLOUD_BASE = 'https://api.openai.com/v1';
export const DEFAULT_CLOUD_MODEL = 'gpt-4o-mini';
/**
 * A model that never answers would keep the conversation busy for good: after this long the
 * question fails like any other, with the coach's silence as its message.
 */
export const COACH_TIME_LIMIT_MS = 120_000;
export const COACH_SILENT = 'Le coach ne répond pas.';
export const KEY_NEEDS_HTTPS = "Clé API non envoyée : l'adresse du modèle Cloud doit commencer par https:// (ou être sur cette machine).";

const withoutSlash = (base: string) => base.replace(/\/+$/, '');
const given = (text: string | undefined) => (text && text.trim() !== '' ? text.trim() : undefined);

/** A plain-http address outside this machine, where a key would travel in clear. */
function insecureRemote(base: string): boolean {
  try {
    const url = new URL(base);
    if (url.protocol !== 'http:') return false;
    const host = url.hostname.replace(/^\[|\]$/g, '');
    return !(host === 'localhost' || host === '::1' || /^127\./.test(host));
  } catch {
    return false;
  }
}

async function post(url: string, headers: Record<string, string>, body: unknown, timeLimitMs: number, signal?: AbortSignal): Promise<Response> {
  const limit = AbortSignal.timeout(timeLimitMs);
  const combined = signal ? AbortSignal.any([signal, limit]) : limit;
  try {
    return await fetch(url, { method: 'POST', headers: { 'Content-Type': 'application/json', ...headers }, body: JSON.stringify(body), signal: combined });
  } catch (error) {
    if (limit.aborted) throw new Error(COACH_SILENT);
    throw error;
  }
}

async function jsonOf(response: Response): Promise<Record<string, unknown> | null> {
  try {
    const body: unknown = await response.json();
    return typeof body === 'object' && body !== null ? (body as Record<string, unknown>) : null;
  } catch {
    return null;
  }
}

const limitOf = (options: CoachOptions) => options.timeLimitMs ?? COACH_TIME_LIMIT_MS;

function trimmedText(value: unknown): string | null {
  return typeof value === 'string' && value.trim() !== '' ? value.trim() : null;
}

function messages(request: CoachRequest) {
  const prompt = unwrap(core().buildCoachPrompt(request));
  return [
    { role: 'system', content: prompt.system },
    { role: 'user', content: prompt.user },
  ];
}

/** The answer to one question, or a French failure. */
export async function askCoach(request: CoachRequest, options: CoachOptions, signal?: AbortSignal): Promise<CoachAnswer> {
  if (options.mode === 'disabled') {
    const best = request.bestMoveSan;
    const evaluation = typeof request.evalCp === 'number' ? ` (${core().pawnsText(request.evalCp)})` : '';
    return {
      provider: 'disabled',
      model: 'stockfish-only',
      explanation: best
        ? `Mode Pur Moteur actif — Meilleur coup Stockfish : ${best}${evaluation}.`
        : 'Mode Pur Moteur actif (Coach LLM désactivé dans les paramètres).',
    };
  }

  if (options.mode === 'server_asus') {
    const base = withoutSlash(given(options.serverBaseUrl) ?? DEFAULT_SERVER_BASE);
    const response = await post(`${base}/api/coach/explain`, options.headers ?? {}, request, limitOf(options), signal);
    if (!response.ok) throw new Error(`Erreur serveur Coach IA (${response.status})`);
    const body = await jsonOf(response);
    if (!body || typeof body.explanation !== 'string') throw new Error(`Erreur serveur Coach IA (${response.status})`);
    return body as unknown as CoachAnswer;
  }

  if (options.mode === 'local_ollama') {
    const base = withoutSlash(given(options.localOllamaUrl) ?? DEFAULT_OLLAMA_BASE);
    const model = given(options.localModel) ?? DEFAULT_OLLAMA_MODEL;
    const response = await post(`${base}/api/chat`, {}, { model, stream: false, think: false, messages: messages(request) }, limitOf(options), signal);
    if (!response.ok) throw new Error(`Ollama local injoignable sur ${base} (${response.status})`);
    const body = await jsonOf(response);
    const message = body?.message as Record<string, unknown> | undefined;
    return { provider: 'local_ollama', model, explanation: trimmedText(message?.content) ?? "Aucune réponse d'Ollama." };
  }

  const base = withoutSlash(given(options.byokBaseUrl) ?? DEFAULT_CLOUD_BASE);
  const model = given(options.byokModel) ?? DEFAULT_CLOUD_MODEL;
  const key = given(options.byokApiKey);
  if (key && insecureRemote(base)) throw new Error(KEY_NEEDS_HTTPS);
  const sent = { model, temperature: 0.4, messages: messages(request) };
  const response = await post(`${base}/chat/completions`, key ? { Authorization: `Bearer ${key}` } : {}, sent, limitOf(options), signal);
  if (!response.ok) throw new Error(`Erreur API Cloud (${response.status})`);
  const body = await jsonOf(response);
  const choices = Array.isArray(body?.choices) ? (body.choices as Array<Record<string, unknown>>) : [];
  const message = choices[0]?.message as Record<string, unknown> | undefined;
  return { provider: 'byok_cloud', model, explanation: trimmedText(message?.content) ?? 'Aucune réponse du modèle Cloud.' };
}

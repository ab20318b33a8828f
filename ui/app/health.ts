// Server health: asked at once and every 8 s; each check gives up after 8 s, and only the answer
// to the newest check counts (an address change or a newer check makes older answers stale).
import { signal } from '@preact/signals';
import { endpoint } from '../bridge/runtime';
import { readJsonObject, serverFetch, SERVER_TIME_LIMITS } from '../bridge/service';

export const HEALTH_INTERVAL_MS = 8000;

/** The last JSON reply of the health endpoint, or null (the header then says "Hors-ligne"). */
export const serverHealth = signal<Record<string, unknown> | null>(null);

let generation = 0;
let timer: ReturnType<typeof setInterval> | null = null;
let polledUrl: string | null = null;

async function checkOnce(serverUrl: string): Promise<void> {
  const mine = ++generation;
  let reply: Record<string, unknown> | null = null;
  try {
    const response = await serverFetch(endpoint(serverUrl, '/api/health'), { timeoutMs: SERVER_TIME_LIMITS.health, cache: 'no-store' });
    reply = response.ok ? await readJsonObject(response) : null;
  } catch {
    reply = null;
  }
  if (mine === generation) serverHealth.value = reply;
}

/** Starts (or restarts, for a new address) the polling. */
export function pollHealth(serverUrl: string): void {
  if (serverUrl === polledUrl && timer !== null) return;
  stopHealthPolling();
  polledUrl = serverUrl;
  void checkOnce(serverUrl);
  timer = setInterval(() => void checkOnce(serverUrl), HEALTH_INTERVAL_MS);
}

export function stopHealthPolling(): void {
  if (timer !== null) clearInterval(timer);
  timer = null;
  polledUrl = null;
  generation += 1;
}

// State of the probe's page: the analysis of the start position and the server's health.
import { signal } from '@preact/signals';
import { core } from '../../../core/core';
import type { AnalysisResult, Evaluation } from '../../../core/types';
import { defaultServerUrl } from '../../../bridge/runtime';
import { requestAnalysis } from '../../../analysis/analyse_position';
import { checkServerHealth } from '../../../bridge/service';
import { readStored } from '../../../bridge/storage';

export type AnalysisState = 'idle' | 'running' | 'done' | 'failed';

export const START_DEPTH = 13;
export const START_LINES = 3;

export const analysis = signal<AnalysisResult | null>(null);
export const analysisState = signal<AnalysisState>('idle');
export const analysisError = signal<string | null>(null);
export const shownEvaluation = signal<Evaluation>({ evalCpWhite: 0, mateWhite: null, winPercentWhite: 50 });
export const serverOnline = signal<boolean | null>(null);

/** The effective server: the settings' `serverUrl` when set, else the default. */
export function serverUrl(): string {
  const settings = readStored<{ serverUrl?: unknown }>('pawnforge_settings_v1');
  return typeof settings?.serverUrl === 'string' && settings.serverUrl !== '' ? settings.serverUrl : defaultServerUrl();
}

export const SERVER_UNREACHABLE = 'Le serveur Pawnforge est injoignable. Vérifie ta connexion ou l’adresse du serveur.';

/** The French text of a failure; the platform's network errors are not French. */
export function describeFailure(error: unknown): string {
  if (error instanceof TypeError) return SERVER_UNREACHABLE;
  return error instanceof Error ? error.message : String(error);
}

let generation = 0;

export async function analyseStartPosition(): Promise<void> {
  const fen = core().startingFen;
  const mine = ++generation;
  analysisState.value = 'running';
  analysisError.value = null;
  try {
    const result = await requestAnalysis(serverUrl(), fen, [], START_DEPTH, START_LINES);
    if (mine !== generation || result.fen !== fen) return;  // a newer request owns the screen
    analysis.value = result;
    const shown = core().displayedEvaluation(fen, null, result, shownEvaluation.value);
    if (!('error' in shown)) shownEvaluation.value = shown;
    analysisState.value = 'done';
  } catch (error) {
    if (mine !== generation) return;
    analysisError.value = describeFailure(error);
    analysisState.value = 'failed';
  }
}

export async function refreshServerHealth(): Promise<void> {
  serverOnline.value = await checkServerHealth(serverUrl());
}

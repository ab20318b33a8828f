// AppSettings in storage: read once at start, checked field by field by the core, written whole
// at every edit.
import { core } from '../core/core';
import { defaultServerUrl } from '../bridge/runtime';
import { readStored, writeStored } from '../bridge/storage';
import type { AppSettings, TimeControl } from '../core/types';

export const SETTINGS_KEY = 'pawnforge_settings_v1';
export const DEFAULT_NAME = 'Joueur';
export const BOT_DELAYS: readonly { value: number; label: string }[] = [
  { value: 0, label: 'Immédiate' },
  { value: 700, label: 'Naturelle' },
  { value: 1600, label: 'Posée' },
];

export function defaultSettings(): AppSettings {
  return core().defaultSettings();
}

/** The stored record over the defaults; a field that is not valid reads as its default. */
export function loadSettings(): AppSettings {
  return core().readSettings(readStored(SETTINGS_KEY));
}

export function saveSettings(settings: AppSettings): boolean {
  return writeStored(SETTINGS_KEY, settings);
}

/** `patch` over `current`; a field whose value is not valid keeps its current value. */
export function mergeSettings(current: AppSettings, patch: Partial<AppSettings>): AppSettings {
  return core().mergeSettings(current, patch);
}

let controls: readonly TimeControl[] | null = null;

export function timeControls(): readonly TimeControl[] {
  controls ??= Object.freeze(core().timeControls());
  return controls;
}

export function displayName(settings: AppSettings): string {
  return settings.name.trim() || DEFAULT_NAME;
}

/** The server every call uses: the stored address, else the runtime's default. */
export function effectiveServerUrl(settings: AppSettings): string {
  return settings.serverUrl ?? defaultServerUrl();
}

export function isCompleteHttpAddress(text: string): boolean {
  return core().isCompleteHttpAddress(text);
}

// "Paramètres": five tabs of controls, each change written at once through `update`.
import { useRef, useState } from 'preact/hooks';
import { Download, Save, Trash2, Upload } from 'lucide-preact';
import { endpoint, isDesktop, shellVersion } from '../bridge/runtime';
import { playstyles } from '../bots/playstyles';
import { BOARD_THEMES } from './board/themes';
import { Choice, Slider, Switch } from './controls';
import { BOT_DELAYS, defaultSettings, isCompleteHttpAddress } from './settings';
import type { AppSettings } from '../core/types';
import { core } from '../core/core';

const TABS = ['Échiquier', 'Partie', 'Son', 'Coach IA', 'Données'] as const;
type Tab = (typeof TABS)[number];

export const INCOMPLETE_ADDRESS = 'Adresse incomplète : écris-la en entier, par exemple http://127.0.0.1:4100.';

interface Props {
  settings: AppSettings;
  timePresets: readonly string[];
  serverUrl: string;
  byokApiKey: string;
  update: (patch: Partial<AppSettings>) => void;
  setByokApiKey: (key: string) => void;
  /** The library operations of the "Données" tab; each answers the message to show. */
  data: {
    saveBackup: () => Promise<string>;
    restoreBackup: (text: string) => Promise<string>;
    clearGames: () => string;
    resetSettings: () => string;
  };
  confirm: (question: string) => boolean;
}

/** An address field that adopts its text only once it is a complete http(s) address. */
function AddressField({ label, value, shownDefault, onAdopt, nullable }: { label: string; value: string; shownDefault: string; onAdopt: (v: string | null) => void; nullable: boolean }) {
  const [text, setText] = useState<string | null>(null);
  const shown = text ?? value;
  const complete = isCompleteHttpAddress(shown.trim());
  const commit = () => {
    const typed = shown.trim();
    if (typed === '' && nullable) {
      onAdopt(null);
      setText(null);
    } else if (isCompleteHttpAddress(typed)) {
      onAdopt(typed);
      setText(null);
    }
  };
  return (
    <label class="control column">
      <span class="control-text">{label}</span>
      <input
        class={`field mono ${complete || shown.trim() === '' ? '' : 'invalid'}`}
        value={shown}
        placeholder={shownDefault}
        spellcheck={false}
        onInput={(e) => {
          const next = e.currentTarget.value;
          // Emptied: back to the default at once; otherwise adopted on Enter or when leaving.
          if (next.trim() === '' && nullable) {
            onAdopt(null);
            setText(null);
          } else {
            setText(next);
          }
        }}
        onBlur={commit}
        onKeyDown={(e) => e.key === 'Enter' && commit()}
      />
      {!complete && shown.trim() !== '' && <small class="hint error">{INCOMPLETE_ADDRESS}</small>}
    </label>
  );
}

export function SettingsScreen({ settings, timePresets, serverUrl, byokApiKey, update, setByokApiKey, data, confirm }: Props) {
  const [tab, setTab] = useState<Tab>('Échiquier');
  const [message, setMessage] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const fileInput = useRef<HTMLInputElement>(null);
  const defaults = defaultSettings();

  const run = async (action: () => Promise<string> | string, failure = 'Fichier illisible.') => {
    setBusy(true);
    try {
      setMessage(await action());
    } catch (error) {
      setMessage(error instanceof Error && error.message ? error.message : failure);
    } finally {
      setBusy(false);
    }
  };

  return (
    <section class="screen settings-screen">
      <header class="screen-head">
        <h1>Paramètres</h1>
        <p class="subtitle">Enregistrés automatiquement sur cet appareil.</p>
      </header>
      <div class="segmented tabs-row" role="tablist">
        {TABS.map((name) => (
          <button key={name} role="tab" aria-selected={tab === name} class={`chip-button ${tab === name ? 'selected' : ''}`} onClick={() => setTab(name)}>
            {name}
          </button>
        ))}
      </div>
      <div class="card settings-card" data-tab={tab}>
        {tab === 'Échiquier' && (
          <>
            <div class="control column">
              <span class="control-text">Couleurs du plateau</span>
              <div class="theme-grid">
                {BOARD_THEMES.map((theme) => (
                  <button key={theme.id} class={`theme-button ${settings.boardTheme === theme.id ? 'selected' : ''}`} data-theme={theme.id} onClick={() => update({ boardTheme: theme.id })}>
                    <span class="swatch" style={{ background: `linear-gradient(135deg, ${theme.light} 50%, ${theme.dark} 50%)` }} />
                    {theme.label}
                  </button>
                ))}
              </div>
            </div>
            <Switch label="Coordonnées (a-h, 1-8)" checked={settings.coordinates} onChange={(v) => update({ coordinates: v })} />
            <Switch label="Montrer les coups possibles" checked={settings.showDests} onChange={(v) => update({ showDests: v })} />
            <Switch label="Surligner le dernier coup" checked={settings.highlightLastMove} onChange={(v) => update({ highlightLastMove: v })} />
            <Slider label="Animation des pièces" min={0} max={400} step={50} value={settings.animationMs} valueText={settings.animationMs === 0 ? 'aucune' : `${settings.animationMs} ms`} onChange={(v) => update({ animationMs: v })} />
            <Choice label="Notation des coups" value={settings.notation} onChange={(v) => update({ notation: v as AppSettings['notation'] })}>
              <option value="fr">Française (Cf3, Fxc6)</option>
              <option value="en">Anglaise (Nf3, Bxc6)</option>
            </Choice>
            <Switch label="Flèche du meilleur coup pendant l'analyse libre" checked={settings.showEngineArrows} onChange={(v) => update({ showEngineArrows: v })} />
          </>
        )}
        {tab === 'Partie' && (
          <>
            <Slider label="Force du bot par défaut" min={400} max={3000} step={100} value={settings.botElo} valueText={`${settings.botElo} Elo`} onChange={(v) => update({ botElo: v })} />
            <Choice label="Style du bot par défaut" value={settings.botPlaystyle} onChange={(v) => update({ botPlaystyle: v })}>
              {playstyles().map((style) => (
                <option key={style.id} value={style.id}>
                  {style.label}
                </option>
              ))}
            </Choice>
            <Choice label="Cadence contre un bot" value={String(settings.botTimeIdx)} onChange={(v) => update({ botTimeIdx: Number(v) })}>
              {timePresets.map((label, index) => (
                <option key={label} value={String(index)}>
                  {label}
                </option>
              ))}
            </Choice>
            <Choice label="Vitesse de réponse du bot" value={String(settings.botDelayMs)} onChange={(v) => update({ botDelayMs: Number(v) })}>
              {BOT_DELAYS.map((delay) => (
                <option key={delay.value} value={String(delay.value)}>
                  {delay.label}
                </option>
              ))}
            </Choice>
            <Switch label="Barre d'évaluation pendant la partie" hint="Elle se met à jour une fois que le bot a répondu" checked={settings.showEvalInMatch} onChange={(v) => update({ showEvalInMatch: v })} />
            <Switch label="Le bot commente ses coups" checked={settings.showBotChat} onChange={(v) => update({ showBotChat: v })} />
            <Switch label="Promotion automatique en dame" checked={settings.autoQueen} onChange={(v) => update({ autoQueen: v })} />
            <Switch label="Confirmer avant d'abandonner" checked={settings.confirmResign} onChange={(v) => update({ confirmResign: v })} />
          </>
        )}
        {tab === 'Son' && (
          <>
            <Switch label="Sons activés" checked={!settings.muted} onChange={(v) => update({ muted: !v })} />
            <Slider label="Volume" min={0} max={1} step={0.05} value={settings.volume} valueText={`${Math.round(settings.volume * 100)} %`} onChange={(v) => update({ volume: v })} />
          </>
        )}
        {tab === 'Coach IA' && (
          <>
            <AddressField label="Serveur Pawnforge" value={serverUrl} shownDefault={serverUrl} nullable onAdopt={(v) => update({ serverUrl: v })} />
            <Choice label="Qui répond quand tu poses une question ?" value={settings.aiMode} onChange={(v) => update({ aiMode: v as AppSettings['aiMode'] })}>
              <option value="server_asus">Le serveur Pawnforge (recommandé)</option>
              <option value="local_ollama">Ollama installé sur ce PC</option>
              <option value="byok_cloud">Ma clé API (OpenAI, Groq, OpenRouter...)</option>
              <option value="disabled">Personne, uniquement Stockfish</option>
            </Choice>
            {settings.aiMode === 'local_ollama' && (
              <>
                <AddressField label="Adresse d'Ollama" value={settings.localOllamaUrl} shownDefault={defaults.localOllamaUrl} nullable={false} onAdopt={(v) => v && update({ localOllamaUrl: v })} />
                <label class="control column">
                  <span class="control-text">Modèle</span>
                  <input class="field mono" value={settings.localModel} onInput={(e) => update({ localModel: e.currentTarget.value })} />
                </label>
              </>
            )}
            {settings.aiMode === 'byok_cloud' && (
              <>
                <AddressField label="Adresse de l'API" value={settings.byokBaseUrl} shownDefault={defaults.byokBaseUrl} nullable={false} onAdopt={(v) => v && update({ byokBaseUrl: v })} />
                <label class="control column">
                  <span class="control-text">Modèle</span>
                  <input class="field mono" value={settings.byokModel} onInput={(e) => update({ byokModel: e.currentTarget.value })} />
                </label>
                <label class="control column">
                  <span class="control-text">Clé API (jamais enregistrée, à ressaisir à chaque ouverture)</span>
                  <input class="field mono" type="password" autocomplete="off" value={byokApiKey} onInput={(e) => setByokApiKey(e.currentTarget.value)} />
                </label>
              </>
            )}
          </>
        )}
        {tab === 'Données' && (
          <>
            <p class="prose">
              Parties, profil et réglages sont enregistrés sur cet appareil. La sauvegarde te permet de les garder dans un fichier ou de les transférer sur un autre PC.
              {isDesktop && ' Elle va dans Documents, dossier Pawnforge/Sauvegardes.'}
            </p>
            <div class="button-row">
              <button class="button primary" disabled={busy} data-action="backup" onClick={() => run(data.saveBackup)}>
                {isDesktop ? <Save size={16} /> : <Download size={16} />}
                {isDesktop ? 'Sauvegarder maintenant' : 'Télécharger ma sauvegarde'}
              </button>
              <button class="button" disabled={busy} data-action="restore" onClick={() => fileInput.current?.click()}>
                <Upload size={16} /> Restaurer une sauvegarde
              </button>
              <input
                ref={fileInput}
                type="file"
                accept=".json"
                hidden
                data-backup-file
                onChange={(e) => {
                  const input = e.currentTarget;
                  const file = input.files?.[0];
                  input.value = '';
                  if (file) void run(async () => data.restoreBackup(await file.text()));
                }}
              />
            </div>
            <hr class="separator" />
            <div class="button-row">
              <button class="button" onClick={() => run(data.resetSettings)}>
                Réglages par défaut
              </button>
              <button
                class="button danger"
                onClick={() => {
                  if (confirm('Supprimer toutes les parties enregistrées ? C\'est définitif.')) void run(data.clearGames);
                }}
              >
                <Trash2 size={16} /> Supprimer toutes mes parties
              </button>
            </div>
            <p class="fine-print">
              Version {shellVersion() ?? core().appVersion()}. Confidentialité et licences : {endpoint(serverUrl, '/legal')}
            </p>
          </>
        )}
        {message && (
          <p class="action-message" data-settings-message>
            {message}
          </p>
        )}
      </div>
    </section>
  );
}

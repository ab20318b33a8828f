// @vitest-environment jsdom
// The Diagnostic screen against a stubbed server: what is asked (trimmed, encoded names, the
// chosen number of games), what is shown (player, report, bars, blunders in words, 12 games), the
// failures as the user reads them, and the last report kept for the next visit.
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { render } from 'preact';
import { act } from 'preact/test-utils';
import { installRealCore } from './support/core';
import type { CriticalBlunder, RecentGame, ScanReport } from '../core/types';

type Screen = typeof import('../diagnostic/DiagnosticScreen');
let screenModule: Screen;

beforeAll(async () => {
  await installRealCore();
  screenModule = await import('../diagnostic/DiagnosticScreen');
});

const SERVER = 'http://127.0.0.1:4100';
const SCAN_KEY = 'pawnforge_last_scan_v1';
const ITALIAN_BEFORE_NXE5 = 'r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3';

function recentGame(i: number, playerWon: boolean | null): RecentGame {
  return {
    id: String(1000 + i), white: 'Zoe', black: `rival${i}`, whiteRating: 1500, blackRating: 1400 + i, resultText: playerWon === null ? '½-½' : playerWon ? '1-0' : '0-1',
    timeClass: 'blitz', playerWon, playerColor: 'white', endTime: 1765500000 - i * 600, pgn: `[Event "g${i}"]\n\n1. e4 e5 *`,
  };
}

const outcomes = [true, false, null];
const profile = {
  username: 'Zoe', title: 'FM', country: 'fr', ratings: { bullet: 1200, rapid: 1650 },
  recentGames: Array.from({ length: 30 }, (_, i) => recentGame(i, outcomes[i % 3])),
};

const blunder: CriticalBlunder = {
  gameLabel: 'contre rival3 (blitz)', moveNumber: 3, playedSan: 'Nxe5', evalDropPawns: 3.2, fenBefore: ITALIAN_BEFORE_NXE5, bestUci: 'f1b5', playerColor: 'white',
};

function report(overrides: Partial<ScanReport> = {}): ScanReport {
  return {
    gamesAnalyzed: 10, skippedVariants: 1, overallWinRatePct: 55, overallAccuracy: 78.4,
    coachSynthesis: 'Tu joues bien les ouvertures.', trainingPriorities: ['Calcule les captures.', 'Gère ta pendule.', 'Révise les finales.'],
    phaseAccuracy: { opening: 80, middlegame: 68, endgame: 67.9 }, phaseBlunders: { opening: 0, middlegame: 2, endgame: 5 },
    bestOpenings: [{ eco: 'C50', name: 'Partie italienne', games: 4, winRatePct: 75 }],
    weakestOpenings: [{ eco: 'B01', name: 'Défense scandinave', games: 3, winRatePct: 16.7 }],
    timeManagement: { impulsiveBlunders: 2, timeTroubleBlunders: 3 },
    criticalBlunders: [blunder],
    ...overrides,
  };
}

interface Request {
  url: string;
  body: unknown;
}
type Answer = () => Response | Promise<Response>;
let requests: Request[];
let answers: Record<'profile' | 'scan', Answer>;

const json = (value: unknown, status = 200) => () => new Response(JSON.stringify(value), { status });

beforeEach(() => {
  localStorage.clear();
  requests = [];
  answers = { profile: json(profile), scan: json(report()) };
  vi.stubGlobal('fetch', async (url: string, init: RequestInit = {}) => {
    requests.push({ url, body: init.body ? JSON.parse(String(init.body)) : null });
    return answers[url.includes('/scan') ? 'scan' : 'profile']();
  });
});

afterEach(() => {
  vi.unstubAllGlobals();
  document.body.innerHTML = '';
});

interface Shown {
  root: HTMLElement;
  reviewed: string[];
  practised: CriticalBlunder[];
}

function mount(initialUsername = '', practise?: (b: CriticalBlunder) => void): Shown {
  const root = document.createElement('div');
  document.body.append(root);
  const shown: Shown = { root, reviewed: [], practised: [] };
  act(() =>
    render(
      <screenModule.DiagnosticScreen
        serverUrl={SERVER}
        initialUsername={initialUsername}
        onOpenGameReview={(pgn) => shown.reviewed.push(pgn)}
        onPracticeBlunder={practise ?? ((b) => shown.practised.push(b))}
      />,
      root,
    ),
  );
  return shown;
}

const button = (root: HTMLElement, text: string) => [...root.querySelectorAll('button')].find((b) => b.textContent?.includes(text));
const text = (root: HTMLElement, selector: string) => root.querySelector(selector)?.textContent ?? null;
const settle = () => act(async () => {
  await new Promise((resolve) => setTimeout(resolve, 0));
});

function typeName(root: HTMLElement, name: string) {
  const field = root.querySelector('input')!;
  act(() => {
    field.value = name;
    field.dispatchEvent(new Event('input', { bubbles: true }));
  });
}

async function click(root: HTMLElement, label: string) {
  act(() => button(root, label)!.click());
  await settle();
}

async function loadProfile(root: HTMLElement, name = 'Zoe') {
  typeName(root, name);
  await click(root, 'Charger le Profil');
}

describe('loading a player', () => {
  it('asks for the trimmed, encoded name; shows the player, the ratings and 12 of 30 games', async () => {
    const { root, reviewed } = mount('  zoe pawn ');
    expect(root.querySelector('input')!.value).toBe('  zoe pawn ');
    expect(root.querySelector('input')!.placeholder).toMatch(/^Pseudo Chess\.com \(.+, .+, ton pseudo\.\.\.\)$/);
    let finish!: () => void;
    answers.profile = () => new Promise((resolve) => (finish = () => resolve(json(profile)())));
    act(() => button(root, 'Charger le Profil & Parties')!.click());
    expect(button(root, 'Chargement...')!.disabled).toBe(true);
    finish();
    await settle();
    expect(requests.map((r) => r.url)).toEqual([`${SERVER}/api/chesscom/profile/zoe%20pawn?limit=25`]);
    expect(button(root, 'Charger le Profil & Parties')!.disabled).toBe(false);

    expect(text(root, '.dc-name')).toBe('FMZoe(FR)');
    expect([...root.querySelectorAll('.dc-chip')].map((c) => c.textContent)).toEqual(['Bullet: 1200', 'Blitz: —', 'Rapide: 1650']);
    expect(root.querySelector('[data-default-avatar]')).not.toBeNull();
    expect(text(root, '[data-recent-games] h2')).toBe('Dernières Parties de Zoe (Clique pour lancer le Bilan Game Review sans copier-coller)');
    const rows = [...root.querySelectorAll('[data-recent-game]')];
    expect(rows).toHaveLength(12);
    expect(rows[1].querySelector('.game-players')!.textContent).toBe('Zoe (1500)contrerival1 (1401)');
    expect(rows.slice(0, 3).map((r) => r.querySelector('[data-outcome]')!.getAttribute('data-outcome'))).toEqual(['win', 'loss', 'draw']);
    act(() => (rows[4].querySelector('button') as HTMLButtonElement).click());
    expect(reviewed).toEqual([profile.recentGames[4].pgn]);
  });

  it('does nothing for an empty name, by button or Enter', async () => {
    const { root } = mount();
    typeName(root, '   ');
    await click(root, 'Charger le Profil');
    act(() => {
      root.querySelector('input')!.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
    });
    await settle();
    expect(requests).toEqual([]);
    expect(root.querySelector('[data-diagnostic-error]')).toBeNull();
  });
});

describe('the scan', () => {
  it('selector, button and request name the same number, from 25; the loaded spelling is asked for', async () => {
    const { root } = mount();
    await loadProfile(root, ' zoe ');
    const select = root.querySelector<HTMLSelectElement>('[data-scan-size]')!;
    expect(select.value).toBe('25');
    expect([...select.options].map((o) => o.textContent)).toEqual(['10 dernières parties (~3s)', '25 dernières parties (~7s)', '50 dernières parties (~15s)']);
    expect(text(root, '[data-run-scan]')).toBe('Lancer le Diagnostic (25 parties)');
    await click(root, 'Lancer le Diagnostic');
    expect(requests[1]).toEqual({ url: `${SERVER}/api/chesscom/scan`, body: { username: 'Zoe', maxGames: 25 } });

    act(() => {
      select.value = '10';
      select.dispatchEvent(new Event('change', { bubbles: true }));
    });
    expect(text(root, '[data-run-scan]')).toBe('Lancer le Diagnostic (10 parties)');
    let finish!: () => void;
    answers.scan = () => new Promise((resolve) => (finish = () => resolve(json(report())())));
    act(() => button(root, 'Lancer le Diagnostic')!.click());
    expect(root.querySelector<HTMLButtonElement>('[data-run-scan]')!.textContent).toBe('Analyse Stockfish de 10 parties en cours...');
    expect(root.querySelector<HTMLButtonElement>('[data-run-scan]')!.disabled).toBe(true);
    // Loading a profile is independent: its button stays usable during the scan.
    expect(button(root, 'Charger le Profil')!.disabled).toBe(false);
    finish();
    await settle();
    expect(requests[2].body).toEqual({ username: 'Zoe', maxGames: 10 });
  });

  it('shows the report: heading, synthesis, priorities, bars coloured at 80 / 68 / 67.9, openings, time, blunders in words', async () => {
    const { root, practised } = mount();
    await loadProfile(root);
    await click(root, 'Lancer le Diagnostic');
    expect(text(root, '[data-report-heading]')).toBe(
      "Bilan & Plan d'Entraînement (10 parties analysées • 55% de réussite • Précision moyenne 78,4%)",
    );
    expect(text(root, '[data-synthesis]')).toBe('Synthèse du Coach : Tu joues bien les ouvertures.');
    expect([...root.querySelectorAll('[data-priority]')].map((p) => p.textContent)).toEqual([
      'Priorité #1Calcule les captures.', 'Priorité #2Gère ta pendule.', 'Priorité #3Révise les finales.',
    ]);
    const phases = [...root.querySelectorAll('[data-phase]')];
    expect(phases.map((p) => p.querySelector('.dc-phase-text')!.textContent)).toEqual([
      'Ouverture (coups 1–10)80% (0 gaffes)', 'Milieu de jeu (coups 11–26)68% (2 gaffes)', 'Finales (coup 27+)67,9% (5 gaffes)',
    ]);
    const fills = phases.map((p) => p.querySelector<HTMLElement>('.dc-bar-fill')!);
    expect(fills.map((f) => f.getAttribute('data-tone'))).toEqual(['good', 'fair', 'poor']);
    expect(fills.map((f) => f.style.width)).toEqual(['80%', '68%', '67.9%']);
    expect(text(root, '[data-panel=openings]')).toBe(
      'Ouvertures Rentables vs FragilesPoints forts :C50 Partie italienne (4p)75%À retravailler :B01 Défense scandinave (3p)16,7%',
    );
    expect(text(root, '[data-time=impulsive]')).toBe("Gaffes d'impulsivité (< 2,5s)2Coups joués trop vite alors qu'il restait plus d'une minute au chrono.");
    expect(text(root, '[data-time=time-trouble]')).toBe('Gaffes en Zeitnot (< 20s)3Erreurs commises sous pression extrême de la pendule.');
    const card = root.querySelector('[data-blunder]')!;
    expect(text(root, '[data-critical-blunders] h3')).toBe('Entraînement Ciblé : Rejoue tes propres erreurs critiques');
    expect(card.querySelector('.dc-blunder-move')!.textContent).toBe('Coup 3 : Nxe5?? (-3,2 pions)');
    const best = card.querySelector('.dc-blunder-best strong')!.textContent!;
    expect(best).not.toBe('f1b5');
    expect(best).toMatch(/[Ff]ou/);
    await click(root, "S'entraîner sur cette position");
    expect(practised).toEqual([blunder]);
  });

  it('a report without synthesis or blunders leaves those parts out', async () => {
    const { coachSynthesis: _, ...withoutSynthesis } = report({ criticalBlunders: [] });
    answers.scan = json(withoutSynthesis);
    const { root } = mount();
    await loadProfile(root);
    await click(root, 'Lancer le Diagnostic');
    expect(root.querySelector('[data-scan-report]')).not.toBeNull();
    expect(root.querySelector('[data-synthesis]')).toBeNull();
    expect(root.querySelector('[data-critical-blunders]')).toBeNull();
  });
});

describe('the last report', () => {
  it('is stored, shown at the next visit until a profile loads, and replaced by a new scan', async () => {
    const first = mount();
    await loadProfile(first.root);
    await click(first.root, 'Lancer le Diagnostic');
    expect(JSON.parse(localStorage.getItem(SCAN_KEY)!).overallAccuracy).toBe(78.4);
    act(() => render(null, first.root));

    const next = mount();
    expect(requests).toHaveLength(2);
    expect(text(next.root, '[data-report-heading]')).toContain('Précision moyenne 78,4%');
    await loadProfile(next.root);
    expect(next.root.querySelector('[data-scan-report]')).toBeNull();
    // Loading hides the report; only a new scan replaces the stored one.
    expect(JSON.parse(localStorage.getItem(SCAN_KEY)!).overallAccuracy).toBe(78.4);
    answers.scan = json(report({ overallAccuracy: 91 }));
    await click(next.root, 'Lancer le Diagnostic');
    expect(JSON.parse(localStorage.getItem(SCAN_KEY)!).overallAccuracy).toBe(91);
    act(() => render(null, next.root));
    expect(text(mount().root, '[data-report-heading]')).toContain('Précision moyenne 91%');
  });

  it('a stored value that is not a whole report shows nothing and breaks nothing', () => {
    localStorage.setItem(SCAN_KEY, JSON.stringify({ gamesAnalyzed: 3, overallAccuracy: 'bien' }));
    const { root } = mount();
    expect(root.querySelector('[data-scan-report]')).toBeNull();
    expect(root.querySelector('[data-diagnostic-search]')).not.toBeNull();
  });
});

describe('failures', () => {
  const refused = () => Promise.reject(new TypeError('Failed to fetch'));
  it.each([
    ['profile', 'the server\'s text', json({ error: 'Joueur Chess.com introuvable : « zoe ».' }, 404), 'Joueur Chess.com introuvable : « zoe ».'],
    ['profile', 'a failure without text', () => new Response('', { status: 502 }), 'Profil Chess.com "zoe" introuvable.'],
    ['profile', 'a body that is not a profile', json({ username: 3 }), 'Profil Chess.com "zoe" introuvable.'],
    ['profile', 'no server at all', refused, 'Impossible de charger ce profil Chess.com.'],
    ['scan', 'the server\'s text', json({ error: 'Trop de diagnostics en cours, réessaie dans une minute.' }, 429), 'Trop de diagnostics en cours, réessaie dans une minute.'],
    ['scan', 'a failure without text', () => new Response('oops', { status: 500 }), 'Échec du scan des parties Chess.com.'],
    ['scan', 'no server at all', refused, 'Échec du diagnostic multi-parties.'],
  ] as const)('%s, %s', async (endpoint, _case, answer, shown) => {
    localStorage.setItem(SCAN_KEY, JSON.stringify(report()));
    const { root } = mount('zoe');
    if (endpoint === 'profile') {
      answers.profile = answer;
      await click(root, 'Charger le Profil');
      expect(text(root, '[data-diagnostic-error]')).toBe(shown);
      // Loading always hides the shown report first, whatever the answer.
      expect(root.querySelector('[data-scan-report]')).toBeNull();
      return;
    }
    await click(root, 'Charger le Profil');
    answers.scan = json(report({ overallAccuracy: 60 }));
    await click(root, 'Lancer le Diagnostic');
    answers.scan = answer;
    await click(root, 'Lancer le Diagnostic');
    expect(text(root, '[data-diagnostic-error]')).toBe(shown);
    // The failure keeps the player and the report shown, and the stored report.
    expect(root.querySelector('[data-chesscom-profile]')).not.toBeNull();
    expect(text(root, '[data-report-heading]')).toContain('Précision moyenne 60%');
    expect(JSON.parse(localStorage.getItem(SCAN_KEY)!).overallAccuracy).toBe(60);
    // The next attempt clears the error.
    answers.scan = json(report());
    await click(root, 'Lancer le Diagnostic');
    expect(root.querySelector('[data-diagnostic-error]')).toBeNull();
  });

  it('a position the board cannot open says why and stays on the screen', async () => {
    localStorage.setItem(SCAN_KEY, JSON.stringify(report()));
    const { root } = mount('', () => {
      throw new Error('FEN invalide : x');
    });
    await click(root, "S'entraîner sur cette position");
    expect(text(root, '[data-diagnostic-error]')).toBe('FEN invalide : x');
  });
});

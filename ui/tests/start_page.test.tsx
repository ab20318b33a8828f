// @vitest-environment jsdom
// The desktop page check's start page in the page: engine lines through the real core into French words.
import { afterEach, describe, expect, it, vi } from 'vitest';
import { FakeShell, installShell, removeShell } from './support/fake_shell';
import { installRealCore } from './support/core';

async function mountStartPage(): Promise<HTMLElement> {
  vi.resetModules();
  await installRealCore();
  const { preloadStore } = await import('../bridge/storage');
  await preloadStore();
  const { render, h } = await import('preact');
  const { StartPage } = await import('./desktop/page_probe/StartPage');
  const host = document.createElement('div');
  document.body.append(host);
  render(h(StartPage, {}), host);
  await vi.waitFor(
    () => expect(host.querySelector('[data-analysis-state]')?.getAttribute('data-analysis-state')).toMatch(/^(done|failed)$/),
    { timeout: 10000 },
  );
  return host;
}

afterEach(() => {
  removeShell();
  localStorage.clear();
  document.body.innerHTML = '';
  vi.restoreAllMocks();
});

describe('start page', () => {
  it('shows the engine\'s evaluation and lines in French words', async () => {
    const shell = new FakeShell();
    shell.engine = async () => [
      'info depth 13 multipv 1 score cp 31 pv e2e4 e7e5 g1f3',
      'info depth 13 multipv 2 score cp 180 pv g1f3 d7d5',
      'bestmove e2e4',
    ];
    // Nothing listens there: the health check stays on this machine and fails.
    shell.files.set('pawnforge_settings_v1', JSON.stringify({ serverUrl: 'http://127.0.0.1:9' }));
    installShell(shell);
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    const host = await mountStartPage();
    expect(host.querySelector('[data-eval-words]')?.textContent).toBe('Position équilibrée');
    expect(host.querySelector('[data-eval-label]')?.getAttribute('data-eval-label')).toBe('+0.3');
    const lines = Array.from(host.querySelectorAll('[data-engine-line]'), (li) => li.textContent);
    expect(lines).toEqual([
      '+0.3Le pion e2 avance en e4Position équilibrée · e4 e5 Cf3',
      '+1.8Le cavalier g1 va en f3Net avantage aux Blancs · Cf3 d5',
    ]);
    expect(shell.calls.find((c) => c.command === 'engine_analyze')?.args).toEqual({
      fen: 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1', depth: 13, multipv: 3,
    });
  });

  it('in the web mirror, an unreachable server is said in French', async () => {
    localStorage.setItem('pawnforge_settings_v1', JSON.stringify({ serverUrl: 'http://127.0.0.1:9' }));
    const host = await mountStartPage();
    expect(host.querySelector('[data-eval-words]')?.textContent).toBe('Analyse impossible');
    expect(host.textContent).toContain('Le serveur Pawnforge est injoignable.');
  });
});

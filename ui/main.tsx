// The page's start: the stored values first (the interface reads them synchronously), the chess
// core, then the root view.
import { render } from 'preact';
import './styles.css';
import { App } from './app/App';
import { startShell } from './app/shell';
import { loadCore } from './core/core';
import { preloadStore } from './bridge/storage';

async function start(): Promise<void> {
  const coreReady = loadCore();
  await preloadStore();
  await coreReady;
  const root = document.getElementById('root');
  if (!root) return;
  startShell();
  render(<App />, root);
}

start().catch((error: unknown) => {
  console.error(error);
  const root = document.getElementById('root');
  if (root) root.textContent = `Impossible de démarrer Pawnforge : ${error instanceof Error ? error.message : String(error)}`;
});

// The desktop page check's page (test-only): the product's start-up (stored values first, the
// chess core, then the view) around the start page, then the probe that reports what it shows.
import { render } from 'preact';
import '../../../styles.css';
import './start_page.css';
import { loadCore } from '../../../core/core';
import { preloadStore } from '../../../bridge/storage';
import { StartPage } from './StartPage';
import { runProbe } from './probe';

async function start(): Promise<void> {
  const coreReady = loadCore();
  await preloadStore();
  await coreReady;
  const root = document.getElementById('root');
  if (!root) return;
  render(<StartPage />, root);
  await runProbe();
}

start().catch((error: unknown) => {
  console.error(error);
  const root = document.getElementById('root');
  if (root) root.textContent = `Impossible de démarrer Pawnforge : ${error instanceof Error ? error.message : String(error)}`;
});

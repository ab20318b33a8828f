// The probe's page (test-only): analyses the start position with the engine (local first) and
// says it in French, beside the real board view.
import { useEffect } from 'preact/hooks';
import { EvalBar } from '../../../analysis/EvalBar';
import { evalBarLabel } from '../../../analysis/eval_bar_model';
import { core } from '../../../core/core';
import type { EngineLine } from '../../../core/types';
import { isDesktop } from '../../../bridge/runtime';
import { APP_VERSION } from '../../../bridge/service';
import { storageNotice } from '../../../bridge/storage';
import { BoardView } from '../../../library/board/BoardView';
import {
  START_DEPTH, analyseStartPosition, analysis, analysisError, analysisState, refreshServerHealth, serverOnline, shownEvaluation,
} from './start_state';

const BOARD_PX = 480;

function EngineLineRow({ fen, line }: { fen: string; line: EngineLine }) {
  const pawnforge = core();
  const words = pawnforge.capitalise(pawnforge.evalWords(line.evalCpWhite, line.mateWhite));
  const sentence = pawnforge.describeMove(fen, line.bestUci);
  const continuation = line.pvSan.map((san) => pawnforge.toFrenchNotation(san)).join(' ');
  return (
    <li class="engine-line" data-engine-line={line.multipv}>
      <span class="line-eval">{evalBarLabel(line)}</span>
      <div class="line-text">
        <p class="line-move">{sentence}</p>
        <p class="line-words">
          {words}
          {continuation && <span class="line-pv"> · {continuation}</span>}
        </p>
      </div>
    </li>
  );
}

function ServerChip() {
  const online = serverOnline.value;
  const text = online === null ? 'Serveur…' : online ? 'En ligne' : 'Hors-ligne';
  return <span class={`chip ${online ? 'online' : online === false ? 'offline' : ''}`}>{text}</span>;
}

export function StartPage() {
  useEffect(() => {
    void analyseStartPosition();
    void refreshServerHealth();
  }, []);

  const fen = core().startingFen;
  const result = analysis.value;
  const state = analysisState.value;
  const evaluation = shownEvaluation.value;
  const headline =
    state === 'done' ? core().capitalise(core().evalWords(evaluation.evalCpWhite, evaluation.mateWhite)) : state === 'failed' ? 'Analyse impossible' : 'Analyse en cours…';

  return (
    <div class="app">
      <header class="top">
        <img class="logo" src="/icons/128x128.png" alt="" width="40" height="40" />
        <div>
          <h1>Pawnforge</h1>
          <p class="tagline">Studio d’échecs &amp; labo IA</p>
        </div>
        <div class="top-right">
          <ServerChip />
          <span class="version">v{APP_VERSION}</span>
        </div>
      </header>

      {storageNotice.value && (
        <p class="notice" role="alert" data-storage-notice>
          {storageNotice.value}
        </p>
      )}

      <main class="start">
        <section class="card board-card">
          <div class="board-row">
            <EvalBar {...evaluation} orientation="white" />
            <BoardView
              fen={fen} turnColor="white" movableColor="none" orientation="white" dests={{}} lastMove={null}
              check={false} theme="classic_wood" coordinates showDests={false} highlightLastMove={false}
              animationMs={0} autoQueen={false} shapes={[]} size={BOARD_PX} onMove={() => {}}
            />
          </div>
        </section>

        <section class="card analysis-card" data-analysis-state={state}>
          <p class="eyebrow">Position de départ · {isDesktop ? 'Stockfish local' : 'serveur Pawnforge'}</p>
          <h2 class="headline" data-eval-words>
            {headline}
          </h2>
          <p class="subline">
            {state === 'done'
              ? `Évaluation ${evalBarLabel(evaluation)} · profondeur ${START_DEPTH}`
              : state === 'failed'
                ? analysisError.value
                : 'Le moteur réfléchit à la position…'}
          </p>

          {result && result.lines.length > 0 && (
            <>
              <h3>Les meilleurs coups selon le moteur</h3>
              <ol class="engine-lines">
                {result.lines.map((line) => (
                  <EngineLineRow key={line.multipv} fen={fen} line={line} />
                ))}
              </ol>
            </>
          )}

          <button class="primary" type="button" disabled={state === 'running'} onClick={() => void analyseStartPosition()}>
            {state === 'running' ? 'Analyse…' : 'Relancer l’analyse'}
          </button>
        </section>
      </main>

      <footer>Hors ligne d’abord · tes données restent sur ton ordinateur</footer>
    </div>
  );
}

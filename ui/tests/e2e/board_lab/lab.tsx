// The board lab: one board screen (analysis-style: both colours movable) around a game tree,
// configured by the query string, recording for the checks what leaves the board and which
// sounds play. Query: fen, orientation, autoQueen, animationMs, theme, coordinates, showDests,
// shapes (from-to:brush,…), clockMs (White's running clock), eval (1 to analyse).
import { render } from 'preact';
import { signal } from '@preact/signals';
import '../../../styles.css';
import { loadCore } from '../../../core/core';
import type { AnalysisResult, Color, Evaluation, GameTree } from '../../../core/types';
import { requestAnalysis } from '../../../analysis/analyse_position';
import { isDesktop } from '../../../bridge/runtime';
import { reportToDesktopStore } from './desktop_report';
import { core } from '../../../core/core';
import type { BoardShape, ShapeBrush } from '../../../library/board/BoardView';
import { soundPlayer } from '../../../library/sound/sound_player';
import { BoardScreenLayout } from '../../../app/board_screen/BoardScreenLayout';
import { AVATAR_AMBER, AVATAR_SLATE } from '../../../app/board_screen/PlayerBar';
import { materialOf, sideMaterial } from '../../../app/board_screen/material';
import { MoveList } from '../../../app/board_screen/MoveList';
import { playAnalysisMove, routeBoardMove } from '../../../app/board_screen/move_routing';
import { PositionAnalysis } from '../../../app/board_screen/position_analysis';
import { shownGame } from '../../../app/board_screen/shown_game';

interface LabRecord {
  moves: string[];
  played: string[];
  sounds: string[];
  analysed: string[];
  ready: boolean;
}

declare global {
  interface Window {
    __boardLab: LabRecord;
  }
}

const record: LabRecord = { moves: [], played: [], sounds: [], analysed: [], ready: false };
window.__boardLab = record;

// Record each sound the player makes (and still play it).
for (const name of ['playMove', 'playCapture', 'playCastle', 'playCheck', 'playGameEnd'] as const) {
  const original = soundPlayer[name].bind(soundPlayer);
  soundPlayer[name] = ((...args: [boolean?]) => {
    record.sounds.push(name);
    original(...args);
  }) as never;
}

// In the desktop window (no address to carry a query) the lab runs one fixed set-up.
const query = new URLSearchParams(isDesktop ? 'analyse=1&clockMs=20900&animationMs=0' : location.search);
const flag = (name: string, fallback: boolean) => (query.has(name) ? query.get(name) === '1' : fallback);

function parseShapes(text: string | null): BoardShape[] {
  if (!text) return [];
  return text.split(',').map((item) => {
    const [squares, brush] = item.split(':');
    const [orig, dest] = squares.split('-');
    return { orig, dest: dest || undefined, brush: (brush || 'green') as ShapeBrush };
  });
}

const redraws = signal(0);
const orientation = signal<Color>((query.get('orientation') as Color) ?? 'white');
const evaluation = signal<Evaluation>({ evalCpWhite: 0, mateWhite: null, winPercentWhite: 50 });
const clockStart = Date.now();

let tree: GameTree;

function Lab() {
  void redraws.value;
  const game = shownGame(tree);
  const balance = materialOf(game.fen);
  const clockMs = Number(query.get('clockMs') ?? NaN);
  const clockFor = (side: Color) =>
    Number.isFinite(clockMs) ? { baseMs: side === 'white' ? clockMs : 300000, baseAt: clockStart, running: side === 'white' } : null;
  const bar = (side: Color) => ({
    name: side === 'white' ? 'Blancs' : 'Noirs',
    avatar: { kind: 'knight' as const, color: side === 'white' ? AVATAR_AMBER : AVATAR_SLATE },
    toMove: !game.finished && game.status.turn === side,
    material: sideMaterial(balance, side),
    clock: clockFor(side),
    speech: side === 'black' && query.has('speech') ? query.get('speech') : null,
  });
  const onMove = (uci: string) => {
    record.moves.push(uci);
    routeBoardMove('analysis', uci, {
      analysis: (move) =>
        playAnalysisMove(tree, move, (node) => {
          record.played.push(node.uci ?? '');
          redraws.value++;
        }),
    });
  };
  return (
    <BoardScreenLayout
      orientation={orientation.value}
      bars={{ white: bar('white'), black: bar('black') }}
      evaluation={flag('eval', true) ? evaluation.value : null}
      openingLabel={game.openingLabel}
      onFlip={() => (orientation.value = orientation.value === 'white' ? 'black' : 'white')}
      board={{
        fen: game.fen,
        turnColor: game.status.turn,
        movableColor: 'both',
        dests: game.dests,
        lastMove: game.lastMove,
        check: game.status.isCheck,
        theme: query.get('theme') ?? 'emerald',
        coordinates: flag('coordinates', true),
        showDests: flag('showDests', true),
        highlightLastMove: true,
        animationMs: Number(query.get('animationMs') ?? 150),
        autoQueen: flag('autoQueen', false),
        shapes: parseShapes(query.get('shapes')),
        onMove,
      }}
    >
      <section class="lab-panel">
        <MoveList sans={game.sans} notation={query.get('notation') === 'en' ? 'en' : 'fr'} emptyText="Les Blancs commencent !" firstMover={game.firstMover} />
      </section>
    </BoardScreenLayout>
  );
}

async function start(): Promise<void> {
  await loadCore();
  const fen = query.get('fen');
  const created = fen ? core().GameTree.create(fen) : new (core().GameTree)();
  if ('error' in created) throw new Error(String(created.error));
  tree = created as GameTree;
  render(<Lab />, document.getElementById('root')!);

  if (flag('eval', true) && query.get('analyse') === '1') {
    const analysis = new PositionAnalysis(
      (request, signal) => requestAnalysis(location.origin, request.fen, request.movesSan, request.depth, request.multipv, signal),
      {
        shownFen: () => tree.current().fen,
        onResult: (result: AnalysisResult) => {
          record.analysed.push(result.fen);
          const next = core().displayedEvaluation(result.fen, null, result, evaluation.value);
          if (!('error' in next)) evaluation.value = next;
        },
      },
    );
    const ask = () => {
      const game = shownGame(tree);
      analysis.want(game.finished ? null : { fen: game.fen, depth: 10, multipv: 3, movesSan: game.sans });
    };
    ask();
    redraws.subscribe(ask);
  }
  record.ready = true;
  if (isDesktop) reportToDesktopStore(record);
}

start().catch((error: unknown) => {
  document.body.textContent = `Banc d'essai : ${error instanceof Error ? error.message : String(error)}`;
});

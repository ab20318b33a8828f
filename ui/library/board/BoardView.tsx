// The board: chessground configured from the player's board settings, legal destinations from
// the core, and the promotion chooser. A move leaves the view as UCI text through `onMove`.
import { Chessground } from 'chessground';
import type { Api } from 'chessground/api';
import type { Config } from 'chessground/config';
import type { DrawShape } from 'chessground/draw';
import type { Key } from 'chessground/types';
import { useEffect, useLayoutEffect, useRef, useState } from 'preact/hooks';
import 'chessground/assets/chessground.base.css';
import './board.css';
import type { Color, Destinations } from '../../core/types';
import { core } from '../../core/core';
import { PromotionChooser } from './PromotionChooser';
import type { PromotionPiece } from './promotion';
import { boardTheme, checkerboard } from './themes';

export type MovableColor = Color | 'both' | 'none';
export type ShapeBrush = 'green' | 'red' | 'yellow';

/** An arrow (from `orig` to `dest`) or a circle (on `orig` alone). */
export interface BoardShape {
  orig: string;
  dest?: string;
  brush: ShapeBrush;
}

export interface BoardViewProps {
  fen: string;
  turnColor: Color;
  movableColor: MovableColor;
  orientation: Color;
  dests: Destinations;
  lastMove: [string, string] | null;
  check: boolean;
  theme: string;
  coordinates: boolean;
  showDests: boolean;
  highlightLastMove: boolean;
  animationMs: number;
  autoQueen: boolean;
  shapes: BoardShape[];
  /** Side of the board in pixels (the layout's size rule). */
  size: number;
  onMove: (uci: string) => void;
}

interface PendingPromotion {
  from: string;
  to: string;
  color: Color;
}

function movableSide(movable: MovableColor, turn: Color): Color | undefined {
  if (movable === 'none') return undefined;
  return movable === 'both' ? turn : movable;
}

function destsMap(dests: Destinations): Map<Key, Key[]> {
  return new Map(Object.entries(dests) as [Key, Key[]][]);
}

/** Everything of the widget's configuration that follows the inputs (not the pieces). */
function liveConfig(props: BoardViewProps): Config {
  return {
    orientation: props.orientation,
    turnColor: props.turnColor,
    check: props.check,
    lastMove: props.lastMove ? (props.lastMove as Key[]) : undefined,
    highlight: { lastMove: props.highlightLastMove, check: true },
    animation: { enabled: props.animationMs > 0, duration: props.animationMs },
    movable: {
      free: false,
      color: movableSide(props.movableColor, props.turnColor),
      dests: destsMap(props.dests),
      showDests: props.showDests,
    },
  };
}

function autoShapes(shapes: BoardShape[]): DrawShape[] {
  return shapes.map((shape) => ({ orig: shape.orig as Key, dest: shape.dest as Key | undefined, brush: shape.brush }));
}

export function BoardView(props: BoardViewProps) {
  const host = useRef<HTMLDivElement>(null);
  const api = useRef<Api | null>(null);
  // The move callback always sees the latest inputs, not those of the first draw.
  const latest = useRef(props);
  latest.current = props;
  const shownFen = useRef<string | null>(null);
  const [promotion, setPromotion] = useState<PendingPromotion | null>(null);

  /** Puts the widget back on the given inputs (position included). */
  const resync = () => {
    const board = api.current;
    if (!board) return;
    const now = latest.current;
    shownFen.current = now.fen;
    board.set({ fen: now.fen, ...liveConfig(now) });
  };

  const handleMove = (from: string, to: string) => {
    const now = latest.current;
    if (core().isPromotionMove(now.fen, from, to)) {
      if (now.autoQueen) {
        now.onMove(`${from}${to}q`);
        requestAnimationFrame(resync);
      } else {
        setPromotion({ from, to, color: now.turnColor });
      }
      return;
    }
    now.onMove(`${from}${to}`);
    // The view shows the position it is given: after the handler's redraw, or back to the old
    // position when the handler did not play the move.
    requestAnimationFrame(resync);
  };

  // Created once per value of `coordinates` (a change rebuilds the whole view).
  useLayoutEffect(() => {
    const element = host.current;
    if (!element) return;
    const now = latest.current;
    shownFen.current = now.fen;
    const board = Chessground(element, {
      fen: now.fen,
      coordinates: now.coordinates,
      ...liveConfig(now),
      draggable: { enabled: true, distance: 2, showGhost: true },
      // Nothing is prepared while the other side is to move.
      premovable: { enabled: false },
      selectable: { enabled: true },
      drawable: { enabled: true, visible: true, autoShapes: autoShapes(now.shapes) },
      movable: { ...liveConfig(now).movable, events: { after: (from, to) => handleMove(from, to) } },
    });
    api.current = board;
    const redraw = () => board.redrawAll();
    const frame = requestAnimationFrame(redraw);
    window.addEventListener('resize', redraw);
    // A board that moved on the page must still map the pointer to the right squares.
    const dropBounds = () => board.state.dom.bounds.clear();
    element.addEventListener('mousedown', dropBounds, true);
    element.addEventListener('touchstart', dropBounds, { capture: true, passive: true });
    return () => {
      cancelAnimationFrame(frame);
      window.removeEventListener('resize', redraw);
      element.removeEventListener('mousedown', dropBounds, true);
      element.removeEventListener('touchstart', dropBounds, true);
      board.destroy();
      api.current = null;
    };
  }, [props.coordinates]);

  // Every other input updates the widget in place, before the page is painted: after paint it
  // would show each new position (the bot's move among them) a frame or two late.
  useLayoutEffect(() => {
    const board = api.current;
    if (!board || promotion) return;
    const config: Config = liveConfig(props);
    if (props.fen !== shownFen.current) {
      config.fen = props.fen;
      shownFen.current = props.fen;
    }
    board.set(config);
  });

  const shapesKey = JSON.stringify(props.shapes);
  useEffect(() => {
    api.current?.setAutoShapes(autoShapes(props.shapes));
  }, [shapesKey]);

  // The widget reads its size from its box.
  useEffect(() => {
    api.current?.redrawAll();
  }, [props.size]);

  const choose = (piece: PromotionPiece) => {
    const pending = promotion;
    setPromotion(null);
    if (!pending) return;
    latest.current.onMove(`${pending.from}${pending.to}${piece}`);
    requestAnimationFrame(resync);
  };
  const dismiss = () => {
    setPromotion(null);
    resync();
  };

  const theme = boardTheme(props.theme);
  return (
    <div
      class="board-view"
      style={{ width: `${props.size}px`, height: `${props.size}px`, '--board-squares': checkerboard(theme) }}
      data-board-frame
      data-theme={theme.id}
      data-fen={props.fen}
      data-shapes={shapesKey}
      data-orientation={props.orientation}
      onDragStart={(event) => event.preventDefault()}
    >
      <div ref={host} class="board-widget" key={props.coordinates ? 'coords' : 'plain'} />
      {promotion && <PromotionChooser color={promotion.color} onChoose={choose} onDismiss={dismiss} />}
    </div>
  );
}

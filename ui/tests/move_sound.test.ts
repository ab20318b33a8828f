// Which sound each move makes (on real positions from the core), and a sound player that never
// throws, stays silent while muted and scales every sound by the volume.
import { beforeAll, describe, expect, it, vi } from 'vitest';
import { installRealCore } from './support/core';
import { chooseMoveSound, playMoveSound, sanSoundFlags, type MoveSound } from '../library/sound/move_sound';
import { SoundPlayer } from '../library/sound/sound_player';
import { moveSoundFlags } from '../app/board_screen/move_routing';
import type { GameTree } from '../core/types';
import { core } from '../core/core';

beforeAll(async () => {
  await installRealCore();
});

function treeAt(fen: string): GameTree {
  const tree = core().GameTree.create(fen);
  if ('error' in tree) throw new Error(String(tree.error));
  return tree as GameTree;
}

describe('the sound of a move', () => {
  it('follows the precedence game end, check, castling, capture, move', () => {
    const cases: Array<[[boolean, boolean, boolean, boolean], MoveSound]> = [
      [[false, false, false, false], 'move'],
      [[false, false, true, false], 'capture'],
      [[false, false, false, true], 'castle'],
      [[false, true, true, false], 'check'],
      [[false, true, false, true], 'check'],
      [[true, true, true, false], 'game_end'],
    ];
    for (const [[gameEnd, check, capture, castle], sound] of cases) {
      expect(chooseMoveSound({ gameEnd, check, capture, castle }), JSON.stringify({ gameEnd, check, capture, castle })).toBe(sound);
    }
  });

  it('is taken from the move played on the tree', () => {
    const cases: Array<[string, string, MoveSound]> = [
      ['rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1', 'e2e4', 'move'],
      ['4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1', 'e4d5', 'capture'],
      ['r3k3/8/8/8/8/8/8/4K3 b q - 0 1', 'e8c8', 'castle'],
      ['r3k3/8/8/8/8/8/8/4K3 b q - 0 1', 'e8a8', 'castle'],
      // A capture that gives check, and a castling that gives check: only the chime.
      ['4k3/8/8/8/8/8/4p3/4Q1K1 w - - 0 1', 'e1e2', 'check'],
      ['5k2/8/8/8/8/8/8/4K2R w K - 0 1', 'e1g1', 'check'],
      // A checkmating capture: only the arpeggio.
      ['r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4', 'h5f7', 'game_end'],
    ];
    for (const [fen, uci, sound] of cases) {
      const tree = treeAt(fen);
      const node = tree.playUci(uci);
      expect(node, uci).not.toBeNull();
      expect(chooseMoveSound(moveSoundFlags(node!, tree.getStatus())), `${fen} ${uci}`).toBe(sound);
      tree.delete();
    }
  });

  it('is read from SAN for a room move', () => {
    expect(chooseMoveSound(sanSoundFlags('Qxf7#', true))).toBe('game_end');
    expect(chooseMoveSound(sanSoundFlags('Bxf7+', false))).toBe('check');
    expect(chooseMoveSound(sanSoundFlags('O-O-O', false))).toBe('castle');
    expect(chooseMoveSound(sanSoundFlags('exd5', false))).toBe('capture');
  });

  it('plays exactly one sound', () => {
    const player = new SoundPlayer();
    const calls = ['playMove', 'playCapture', 'playCastle', 'playCheck', 'playGameEnd'].map((name) => vi.spyOn(player, name as 'playMove').mockImplementation(() => undefined));
    playMoveSound({ gameEnd: true, check: true, capture: true, castle: false }, player);
    expect(calls.map((spy) => spy.mock.calls.length)).toEqual([0, 0, 0, 0, 1]);
    expect(calls[4].mock.calls[0]).toEqual([true]);
  });
});

// A minimal audio graph that records what is scheduled.
class FakeParam {
  value = 1;
  events: Array<[string, number, number]> = [];
  setValueAtTime(v: number, t: number) { this.events.push(['set', v, t]); }
  linearRampToValueAtTime(v: number, t: number) { this.events.push(['linear', v, t]); }
  exponentialRampToValueAtTime(v: number, t: number) { this.events.push(['exp', v, t]); }
}
class FakeNode {
  connect(node: unknown) { return node; }
}
class FakeContext {
  static created = 0;
  currentTime = 10;
  state = 'suspended';
  destination = new FakeNode();
  gains: Array<FakeNode & { gain: FakeParam }> = [];
  oscillators: Array<{ type: string; starts: number[] }> = [];
  resumed = 0;
  constructor() { FakeContext.created += 1; }
  resume() { this.resumed += 1; this.state = 'running'; return Promise.resolve(); }
  createGain() {
    const node = Object.assign(new FakeNode(), { gain: new FakeParam() });
    this.gains.push(node);
    return node;
  }
  createOscillator() {
    const oscillator = Object.assign(new FakeNode(), { type: 'sine', frequency: new FakeParam(), starts: [] as number[], start(t: number) { oscillator.starts.push(t); }, stop() {} });
    this.oscillators.push(oscillator);
    return oscillator;
  }
}

describe('SoundPlayer', () => {
  function withWindow(AudioContext: unknown, run: () => void) {
    vi.stubGlobal('window', { AudioContext });
    try {
      run();
    } finally {
      vi.unstubAllGlobals();
    }
  }

  it('creates nothing while muted, then plays at the current volume once unmuted', () => {
    withWindow(FakeContext, () => {
      FakeContext.created = 0;
      const player = new SoundPlayer();
      player.setMuted(true);
      player.playCapture();
      expect([FakeContext.created, player.ctx]).toEqual([0, null]);
      player.setMuted(false);
      player.setVolume(0.8);
      player.playMove();
      const ctx = player.ctx as unknown as FakeContext;
      expect(FakeContext.created).toBe(1);
      expect(ctx.resumed).toBe(1);
      // Master gain at the volume, the knock's own envelope peaking at 0.26: 0.26 × 0.8 heard.
      expect(ctx.gains[0].gain.value).toBe(0.8);
      expect(ctx.gains[1].gain.events).toContainEqual(['linear', 0.26, 10.006]);
    });
  });

  it('schedules the second knock of a capture and the arpeggio on the audio clock', () => {
    withWindow(FakeContext, () => {
      const player = new SoundPlayer();
      player.playCapture();
      player.playGameEnd(false);
      const ctx = player.ctx as unknown as FakeContext;
      expect(ctx.oscillators.map((o) => o.starts[0])).toEqual([10, 10.022, 10, 10.09, 10.18]);
      const notes = ctx.oscillators.slice(2).map((o) => (o as unknown as { frequency: FakeParam }).frequency.events[0][1]);
      expect(notes).toEqual([392, 349.23, 329.63]);
    });
  });

  it('never throws: no window, no audio, a failing context, a bad volume', () => {
    expect(() => new SoundPlayer().playCheck()).not.toThrow();
    withWindow(undefined, () => expect(() => new SoundPlayer().playMove()).not.toThrow());
    withWindow(
      class {
        constructor() {
          throw new Error('no audio device');
        }
      },
      () => expect(() => new SoundPlayer().playGameEnd()).not.toThrow(),
    );
    withWindow(FakeContext, () => {
      const player = new SoundPlayer();
      player.setVolume(Number.NaN);
      player.playMove();
      expect((player.ctx as unknown as FakeContext).gains[0].gain.value).toBe(1);
      player.setVolume(3);
      player.playMove();
      expect((player.ctx as unknown as FakeContext).gains[0].gain.value).toBe(1);
    });
  });
});

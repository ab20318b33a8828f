// Synthesised sounds: wooden knocks for moves, a chime for check, an arpeggio for the end of a
// game. Everything is generated from oscillators on the audio context's clock. A sound must never
// stop the caller: every failure (no audio device, a refused context) is swallowed.

type AudioContextClass = new () => AudioContext;

function audioContextClass(): AudioContextClass | null {
  if (typeof window === 'undefined') return null;
  const scope = window as unknown as { AudioContext?: AudioContextClass; webkitAudioContext?: AudioContextClass };
  return scope.AudioContext ?? scope.webkitAudioContext ?? null;
}

function clampVolume(volume: number): number {
  return Number.isFinite(volume) ? Math.min(1, Math.max(0, volume)) : 1;
}

export class SoundPlayer {
  ctx: AudioContext | null = null;
  muted = false;
  volume = 1;
  master: GainNode | null = null;

  setMuted(muted: boolean): void {
    this.muted = muted;
  }

  setVolume(volume: number): void {
    this.volume = clampVolume(volume);
  }

  /** The context to play on, or null while muted or without audio; created on first use. */
  ensureContext(): AudioContext | null {
    if (this.muted) return null;
    try {
      if (!this.ctx) {
        const Context = audioContextClass();
        if (!Context) return null;
        const ctx = new Context();
        const master = ctx.createGain();
        master.connect(ctx.destination);
        this.ctx = ctx;
        this.master = master;
      }
      if (this.master) this.master.gain.value = clampVolume(this.volume);
      if (this.ctx.state === 'suspended') void this.ctx.resume().catch(() => undefined);
      return this.ctx;
    } catch {
      return null;
    }
  }

  private output(ctx: AudioContext): AudioNode {
    return this.master ?? ctx.destination;
  }

  /** One short wooden knock: a falling triangle wave under a fast envelope. */
  woodTap(delay = 0, frequency = 155, peak = 0.28): void {
    this.play((ctx) => {
      const t0 = ctx.currentTime + delay;
      const oscillator = ctx.createOscillator();
      oscillator.type = 'triangle';
      oscillator.frequency.setValueAtTime(frequency, t0);
      oscillator.frequency.exponentialRampToValueAtTime(52, t0 + 0.065);
      const envelope = ctx.createGain();
      envelope.gain.setValueAtTime(0.001, t0);
      envelope.gain.linearRampToValueAtTime(peak, t0 + 0.006);
      envelope.gain.exponentialRampToValueAtTime(0.001, t0 + 0.075);
      oscillator.connect(envelope).connect(this.output(ctx));
      oscillator.start(t0);
      oscillator.stop(t0 + 0.08);
    });
  }

  playMove(): void {
    this.woodTap(0, 165, 0.26);
  }

  playCapture(): void {
    this.woodTap(0, 240, 0.34);
    this.woodTap(0.022, 115, 0.28);
  }

  playCastle(): void {
    this.woodTap(0, 165, 0.24);
    this.woodTap(0.09, 145, 0.22);
  }

  /** Two tones, switched (not glided). */
  playCheck(): void {
    this.play((ctx) => {
      const t0 = ctx.currentTime;
      const oscillator = ctx.createOscillator();
      oscillator.type = 'sine';
      oscillator.frequency.setValueAtTime(587.33, t0);
      oscillator.frequency.setValueAtTime(880, t0 + 0.06);
      const envelope = ctx.createGain();
      envelope.gain.setValueAtTime(0.001, t0);
      envelope.gain.linearRampToValueAtTime(0.18, t0 + 0.01);
      envelope.gain.exponentialRampToValueAtTime(0.001, t0 + 0.22);
      oscillator.connect(envelope).connect(this.output(ctx));
      oscillator.start(t0);
      oscillator.stop(t0 + 0.24);
    });
  }

  /** Three notes, rising for a win, falling otherwise. */
  playGameEnd(win = true): void {
    const notes = win ? [523.25, 659.25, 783.99] : [392, 349.23, 329.63];
    this.play((ctx) => {
      notes.forEach((frequency, index) => {
        const start = ctx.currentTime + 0.09 * index;
        const oscillator = ctx.createOscillator();
        oscillator.type = 'triangle';
        oscillator.frequency.setValueAtTime(frequency, start);
        const envelope = ctx.createGain();
        envelope.gain.setValueAtTime(0.001, start);
        envelope.gain.linearRampToValueAtTime(0.16, start + 0.015);
        envelope.gain.exponentialRampToValueAtTime(0.001, start + 0.32);
        oscillator.connect(envelope).connect(this.output(ctx));
        oscillator.start(start);
        oscillator.stop(start + 0.34);
      });
    });
  }

  private play(schedule: (ctx: AudioContext) => void): void {
    try {
      const ctx = this.ensureContext();
      if (ctx) schedule(ctx);
    } catch (error) {
      console.warn('Son impossible', error);
    }
  }
}

/** The one player of the whole application. */
export const soundPlayer = new SoundPlayer();

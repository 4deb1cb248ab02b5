/**
 * Key feedback: a 10 ms vibration and a short synthesised click. Both are extras: a device without
 * vibration or audio output (WebKitGTK has no `navigator.vibrate`; an audio context can fail to start
 * or have no output) simply gives none, and nothing here ever throws to the caller.
 */

/** The audio nodes the click uses; the page's AudioContext, or a stand-in in tests. */
export interface ClickAudio {
  readonly currentTime: number;
  readonly sampleRate: number;
  readonly state: string;
  readonly destination: unknown;
  resume(): Promise<void>;
  createBuffer(channels: number, length: number, rate: number): { getChannelData(ch: number): Float32Array };
  createBufferSource(): AudioSourceLike & { buffer: unknown };
  createBiquadFilter(): AudioNodeLike & { type: string; frequency: AudioParamLike };
  createGain(): AudioNodeLike & { gain: AudioParamLike };
  createOscillator(): AudioSourceLike & { type: string; frequency: AudioParamLike };
}
interface AudioNodeLike {
  connect(to: unknown): unknown;
}
interface AudioSourceLike extends AudioNodeLike {
  start(t: number): void;
  stop(t: number): void;
}
interface AudioParamLike {
  setValueAtTime(v: number, t: number): unknown;
  exponentialRampToValueAtTime(v: number, t: number): unknown;
}

export const VIBRATE_MS = 10;
const NOISE_S = 0.045;

/** A 10 ms vibration where the device offers one; any failure is ignored. */
export function vibrateKey(
  nav: { vibrate?: (ms: number) => boolean } | undefined = globalThis.navigator,
): void {
  try {
    nav?.vibrate?.(VIBRATE_MS);
  } catch {
    // No vibration on this device.
  }
}

/** Makes the one audio context of the page, or null where there is none. */
export type AudioMaker = () => ClickAudio | null;

const pageAudio: AudioMaker = () => {
  const Ctor =
    (globalThis as { AudioContext?: new () => ClickAudio }).AudioContext ??
    (globalThis as { webkitAudioContext?: new () => ClickAudio }).webkitAudioContext;
  return Ctor ? new Ctor() : null;
};

/** The click player: one audio context for the whole program, made at the first click. */
export class KeyClick {
  private ctx: ClickAudio | null = null;
  /** Set once making the context failed: later clicks stay silent instead of failing again. */
  private unavailable = false;

  constructor(
    private readonly make: AudioMaker = pageAudio,
    private readonly random: () => number = Math.random,
  ) {}

  play(): void {
    try {
      const ctx = this.context();
      if (!ctx) return;
      if (ctx.state === 'suspended') ctx.resume().catch(() => {});
      const t = ctx.currentTime;
      // A noise burst through a high-pass filter...
      const length = Math.max(1, Math.floor(ctx.sampleRate * NOISE_S));
      const buffer = ctx.createBuffer(1, length, ctx.sampleRate);
      const data = buffer.getChannelData(0);
      for (let i = 0; i < length; i++) data[i] = (this.random() * 2 - 1) * (1 - i / length);
      const noise = ctx.createBufferSource();
      noise.buffer = buffer;
      const filter = ctx.createBiquadFilter();
      filter.type = 'highpass';
      filter.frequency.setValueAtTime(1800, t);
      const noiseGain = ctx.createGain();
      noiseGain.gain.setValueAtTime(0.5, t);
      noiseGain.gain.exponentialRampToValueAtTime(0.001, t + NOISE_S);
      noise.connect(filter);
      filter.connect(noiseGain);
      noiseGain.connect(ctx.destination);
      noise.start(t);
      noise.stop(t + NOISE_S);
      // ...and a falling thump.
      const osc = ctx.createOscillator();
      osc.type = 'sine';
      osc.frequency.setValueAtTime(160, t);
      osc.frequency.exponentialRampToValueAtTime(70, t + 0.05);
      const thumpGain = ctx.createGain();
      thumpGain.gain.setValueAtTime(0.25, t);
      thumpGain.gain.exponentialRampToValueAtTime(0.001, t + 0.06);
      osc.connect(thumpGain);
      thumpGain.connect(ctx.destination);
      osc.start(t);
      osc.stop(t + 0.07);
    } catch {
      // No sound this time; the key still does its work.
    }
  }

  private context(): ClickAudio | null {
    if (this.ctx || this.unavailable) return this.ctx;
    try {
      this.ctx = this.make();
    } catch {
      this.ctx = null;
    }
    if (!this.ctx) this.unavailable = true;
    return this.ctx;
  }
}

const pageClick = new KeyClick();

/** The key click of the page; does nothing where there is no audio output. */
export function playKeyClick(): void {
  pageClick.play();
}

/** Runs the key's feedback, then its action: the action runs whatever the feedback does. */
export function pressKey(
  action: (() => void) | undefined,
  feedback: (() => void)[] = [vibrateKey, playKeyClick],
): void {
  for (const f of feedback) {
    try {
      f();
    } catch {
      // Feedback is an extra.
    }
  }
  action?.();
}

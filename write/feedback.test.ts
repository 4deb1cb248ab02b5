import { describe, expect, it, vi } from 'vitest';
import { KeyClick, pressKey, vibrateKey, type ClickAudio } from './feedback';

/** An audio context stand-in that records what the click builds. */
function fakeAudio(opts: { state?: string; failAt?: string } = {}) {
  const log: string[] = [];
  let buffer: Float32Array | undefined;
  const param = (name: string) => ({
    setValueAtTime: (v: number, t: number) => log.push(`${name}=${v}@${t}`),
    exponentialRampToValueAtTime: (v: number, t: number) => log.push(`${name}->${v}@${t}`),
  });
  const node = (name: string, extra: object = {}): never => {
    if (opts.failAt === name) throw new Error(`cannot make ${name}`);
    return {
      connect: () => log.push(`${name} connected`),
      start: (t: number) => log.push(`${name} start@${t}`),
      stop: (t: number) => log.push(`${name} stop@${t}`),
      ...extra,
    } as never;
  };
  const ctx: ClickAudio = {
    currentTime: 2,
    sampleRate: 48000,
    state: opts.state ?? 'running',
    destination: {},
    resume: () => {
      log.push('resume');
      return Promise.resolve();
    },
    createBuffer: (_ch, length) => {
      buffer = new Float32Array(length);
      return { getChannelData: () => buffer! };
    },
    createBufferSource: () => node('noise', { buffer: null }),
    createBiquadFilter: () =>
      node('filter', { type: '', frequency: param('filter.f') }) as ReturnType<
        ClickAudio['createBiquadFilter']
      >,
    createGain: () => node('gain', { gain: param('gain') }),
    createOscillator: () => node('osc', { type: '', frequency: param('osc.f') }),
  };
  return { ctx, log, buffer: () => buffer };
}

describe('vibrateKey', () => {
  it.each([
    ['a device that vibrates', { vibrate: vi.fn(() => true) }],
    ['no vibration at all (WebKitGTK)', {}],
    [
      'a vibration that throws',
      {
        vibrate: vi.fn(() => {
          throw new Error('blocked');
        }),
      },
    ],
    ['no navigator', undefined],
  ])('%s: never throws', (_name, nav) => {
    expect(() => vibrateKey(nav)).not.toThrow();
    if (nav && 'vibrate' in nav) expect(nav.vibrate).toHaveBeenCalledWith(10);
  });
});

describe('KeyClick', () => {
  it('one context for every click, resumed while suspended; a decaying noise burst and a falling thump', () => {
    const audio = fakeAudio({ state: 'suspended' });
    const make = vi.fn(() => audio.ctx);
    const click = new KeyClick(make, () => 0.75);
    click.play();
    click.play();
    expect(make).toHaveBeenCalledTimes(1);
    expect(audio.log.filter((l) => l === 'resume')).toHaveLength(2);
    const noise = audio.buffer()!;
    expect(noise.length).toBe(Math.floor(48000 * 0.045));
    expect(noise[0]).toBeCloseTo(0.5);
    expect(noise[noise.length - 1]).toBeCloseTo(0.5 / noise.length);
    expect(audio.log).toEqual(
      expect.arrayContaining([
        'filter.f=1800@2',
        'gain=0.5@2',
        'gain->0.001@2.045',
        'noise start@2',
        'noise stop@2.045',
        'osc.f=160@2',
        'osc.f->70@2.05',
        'gain=0.25@2',
        'gain->0.001@2.06',
        'osc start@2',
        'osc stop@2.07',
      ]),
    );
  });

  it.each([
    ['no audio at all', () => null],
    [
      'a context that cannot be made',
      () => {
        throw new Error('NotAllowedError');
      },
    ],
  ])('%s: silent, asked once, never throws', (_name, maker) => {
    const make = vi.fn(maker);
    const click = new KeyClick(make);
    expect(() => {
      click.play();
      click.play();
    }).not.toThrow();
    expect(make).toHaveBeenCalledTimes(1);
  });

  it('a failure while building the sound is ignored', () => {
    const audio = fakeAudio({ failAt: 'osc' });
    expect(() => new KeyClick(() => audio.ctx).play()).not.toThrow();
  });
});

describe('pressKey', () => {
  it('feedback first, then the action, which runs even when every feedback throws', () => {
    const log: string[] = [];
    const boom = (name: string) => () => {
      log.push(name);
      throw new Error(name);
    };
    pressKey(() => log.push('action'), [boom('vibrate'), boom('click')]);
    expect(log).toEqual(['vibrate', 'click', 'action']);
  });
});

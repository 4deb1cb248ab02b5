import { describe, expect, it } from 'vitest';
import {
  EMPTY_PAD,
  askConvert,
  clearPad,
  cyclePick,
  landConvert,
  mainButton,
  padText,
  penDown,
  penMove,
  penUp,
  undoStroke,
  type PadState,
} from './pad';
import type { GroupResult } from './recognizer';

const cand = (latin: string) => ({ glyph: `<${latin}>`, latin });
const result = (spaceBefore: boolean, ...latins: string[]): GroupResult => ({
  ranked: latins.map(cand),
  pick: 0,
  spaceBefore,
});

/** Draws a stroke with one pointer through the given x positions, 10 ms apart. */
function stroke(s: PadState, pointer: number, xs: number[], t0 = 0): PadState {
  let out = penDown(s, pointer, { x: xs[0]!, y: 5 }, t0);
  xs.slice(1).forEach((x, i) => (out = penMove(out, pointer, { x, y: 5 }, t0 + 10 * (i + 1))));
  return penUp(out, pointer);
}

describe('strokes', () => {
  it('a stroke keeps its points, times and horizontal extent', () => {
    const s = stroke(EMPTY_PAD, 1, [30, 10, 50], 100);
    expect(s.strokes).toEqual([
      {
        points: [
          { x: 30, y: 5 },
          { x: 10, y: 5 },
          { x: 50, y: 5 },
        ],
        startT: 100,
        endT: 120,
        minX: 10,
        maxX: 50,
      },
    ]);
    expect(s.pointer).toBeNull();
  });

  it('a tap is a one-point stroke', () => {
    const s = stroke(EMPTY_PAD, 1, [7]);
    expect(s.strokes.map((k) => k.points.length)).toEqual([1]);
  });

  it('only the pointer that started a stroke extends it; a second pointer neither starts nor ends one', () => {
    let s = penDown(EMPTY_PAD, 1, { x: 0, y: 0 }, 0);
    s = penDown(s, 2, { x: 90, y: 0 }, 5);
    s = penMove(s, 2, { x: 95, y: 0 }, 6);
    s = penUp(s, 2);
    s = penMove(s, 1, { x: 4, y: 0 }, 7);
    expect(s.strokes).toHaveLength(1);
    expect(s.strokes[0]!.points.map((p) => p.x)).toEqual([0, 4]);
    expect(s.pointer).toBe(1);
  });

  it('after the pen ends, moves no longer extend the stroke', () => {
    let s = penDown(EMPTY_PAD, 1, { x: 0, y: 0 }, 0);
    s = penUp(s, 1);
    s = penMove(s, 1, { x: 9, y: 9 }, 5);
    expect(s.strokes[0]!.points).toHaveLength(1);
  });

  it('✕ clears everything, ↶ removes the last stroke; both drop results', () => {
    let s = stroke(stroke(EMPTY_PAD, 1, [0, 5]), 1, [40, 45]);
    s = landConvert(askConvert(s), s.version, [result(false, 'ka')]);
    expect(undoStroke(s)).toMatchObject({ results: null });
    expect(undoStroke(s).strokes).toHaveLength(1);
    expect(clearPad(s)).toMatchObject({ strokes: [], results: null, busy: false });
  });
});

describe('conversion', () => {
  const drawn = stroke(EMPTY_PAD, 1, [0, 10]);

  it('lands when the strokes are still those it read', () => {
    const asked = askConvert(drawn);
    expect(asked.busy).toBe(true);
    const done = landConvert(asked, asked.version, [result(false, 'ba'), result(false, 'ntu')]);
    expect(done.busy).toBe(false);
    expect(padText(done)).toBe('bantu');
  });

  it.each([
    ['a new stroke', (s: PadState) => stroke(s, 1, [50, 60])],
    ['↶', undoStroke],
    ['✕', clearPad],
  ])('is dropped after %s', (_name, change) => {
    const asked = askConvert(drawn);
    const changed = change(asked);
    expect(landConvert(changed, asked.version, [result(false, 'ka')]).results).toBeNull();
  });

  it('nothing to convert without strokes; a second ask while busy changes nothing', () => {
    expect(askConvert(EMPTY_PAD)).toBe(EMPTY_PAD);
    const asked = askConvert(drawn);
    expect(askConvert(asked)).toBe(asked);
  });

  it('drawing after a conversion discards the chips; the next one reads old and new strokes', () => {
    const done = landConvert(askConvert(drawn), askConvert(drawn).version, [result(false, 'ka')]);
    const more = stroke(done, 1, [80, 90]);
    expect(more.results).toBeNull();
    expect(more.strokes).toHaveLength(2);
  });
});

describe('picks and the main button', () => {
  const converted = (results: GroupResult[]) => {
    const s = askConvert(stroke(EMPTY_PAD, 1, [0, 10]));
    return landConvert(s, s.version, results);
  };

  it('tapping a chip five times returns to the first guess', () => {
    let s = converted([result(false, 'a', 'b', 'c', 'd', 'e'), result(true, 'x')]);
    const picks: string[] = [];
    for (let i = 0; i < 5; i++) {
      s = cyclePick(s, 0);
      picks.push(padText(s));
    }
    expect(picks).toEqual(['b x', 'c x', 'd x', 'e x', 'a x']);
  });

  it.each<[string, PadState, { insert: boolean; enabled: boolean }]>([
    ['empty', EMPTY_PAD, { insert: false, enabled: false }],
    ['strokes', stroke(EMPTY_PAD, 1, [0]), { insert: false, enabled: true }],
    ['converting', askConvert(stroke(EMPTY_PAD, 1, [0])), { insert: false, enabled: false }],
    ['converted', converted([result(false, 'ka')]), { insert: true, enabled: true }],
    [
      'converted to nothing',
      converted([{ ranked: [], pick: 0, spaceBefore: false }]),
      { insert: true, enabled: false },
    ],
  ])('%s', (_name, s, want) => {
    expect(mainButton(s)).toEqual(want);
  });
});

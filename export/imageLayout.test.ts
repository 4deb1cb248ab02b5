import { describe, expect, it } from 'vitest';
import {
  R,
  TEXT_LIMIT,
  clampPhoto,
  clampText,
  centred,
  coverSize,
  dragScale,
  faceRuns,
  lineY,
  textBlock,
  visibleLines,
  wrapLines,
  zoomAround,
} from './imageLayout';

describe('photo placement', () => {
  it('a photo much wider than tall covers the height at zoom 1 and moves only sideways', () => {
    const size = coverSize({ w: 4000, h: 1000 }, 1);
    expect(size).toEqual({ w: 4320, h: 1080 });
    for (const p of [
      { x: 50, y: 40 },
      { x: -5000, y: -40 },
      { x: -1000, y: 300 },
    ]) {
      const c = clampPhoto(p, size);
      expect(c.y).toBe(0);
      // Its edges never come inside the canvas.
      expect(c.x).toBeLessThanOrEqual(0);
      expect(c.x + size.w).toBeGreaterThanOrEqual(R);
    }
    expect(clampPhoto({ x: -1000, y: 0 }, size).x).toBe(-1000);
  });

  it('a tall photo covers the width; zoom scales both sides', () => {
    expect(coverSize({ w: 600, h: 1200 }, 1)).toEqual({ w: 1080, h: 2160 });
    expect(coverSize({ w: 600, h: 1200 }, 2)).toEqual({ w: 2160, h: 4320 });
  });

  it('zooming keeps the photo point under the canvas centre in place', () => {
    const photo = { w: 3000, h: 2000 };
    const before = coverSize(photo, 1);
    const at = { x: -300, y: 0 };
    const after = coverSize(photo, 2);
    const next = zoomAround(at, before, after);
    const fraction = (p: { x: number; y: number }, s: { w: number; h: number }) => [
      (R / 2 - p.x) / s.w,
      (R / 2 - p.y) / s.h,
    ];
    expect(fraction(next, after).map((v) => v.toFixed(9))).toEqual(
      fraction(at, before).map((v) => v.toFixed(9)),
    );
  });

  it('zooming out near an edge is clamped so the photo still covers the canvas', () => {
    const photo = { w: 2000, h: 2000 };
    const big = coverSize(photo, 3);
    const next = zoomAround({ x: 0, y: 0 }, big, coverSize(photo, 1));
    expect(next).toEqual({ x: 0, y: 0 });
    const corner = zoomAround({ x: R - big.w, y: R - big.h }, big, coverSize(photo, 1.5));
    expect(corner.x + coverSize(photo, 1.5).w).toBeCloseTo(R, 9);
  });

  it('centred puts the middle of the photo on the middle of the canvas', () => {
    const size = coverSize({ w: 4000, h: 1000 }, 1);
    const c = centred(size);
    expect(c.x + size.w / 2).toBe(R / 2);
    expect(c.y).toBe(0);
  });
});

describe('text placement and dragging', () => {
  it.each([
    [
      { x: 1000, y: -1000 },
      { x: TEXT_LIMIT, y: -TEXT_LIMIT },
    ],
    [
      { x: 453.6, y: -453.6 },
      { x: 453.6, y: -453.6 },
    ],
    [
      { x: 12, y: -7 },
      { x: 12, y: -7 },
    ],
  ])('the text offset %o is kept at %o', (p, want) => {
    expect(clampText(p)).toEqual(want);
  });

  it.each([
    [420, 100, 257.142857],
    [1080, 100, 100],
    [0, 100, 100],
    [Number.NaN, 100, 100],
  ])('on a canvas shown %s px wide a travel of %s px moves %s canvas pixels', (shown, travel, moved) => {
    expect(travel * dragScale(shown)).toBeCloseTo(moved, 5);
  });

  it('draws only the lines that can touch the canvas', () => {
    const count = 500;
    for (const offset of [
      { x: 0, y: 0 },
      { x: 0, y: TEXT_LIMIT },
      { x: 0, y: -TEXT_LIMIT },
    ]) {
      const b = textBlock(count, 90, offset);
      const [first, last] = visibleLines(b, count);
      expect(last - first).toBeLessThan(15);
      for (let i = 0; i < count; i++) {
        const touches = lineY(b, i) + b.l / 2 > 0 && lineY(b, i) - b.l / 2 < R;
        if (touches) expect(i >= first && i < last, `line ${i}`).toBe(true);
      }
    }
    const short = textBlock(3, 90, { x: 0, y: 0 });
    expect(visibleLines(short, 3)).toEqual([0, 3]);
  });
});

describe('wrapLines', () => {
  /** The rule as written: measure every candidate line whole. */
  function reference(text: string, limit: number, measure: (s: string) => number): string[] {
    const lines: string[] = [];
    let line = '';
    for (const word of text.split(' ')) {
      const candidate = line === '' ? word : `${line} ${word}`;
      if (measure(candidate) > limit && line !== '') {
        lines.push(line);
        line = word;
      } else line = candidate;
    }
    if (line !== '') lines.push(line);
    return lines;
  }
  // Character widths that differ, as a proportional font's do.
  const additive = (s: string) =>
    [...s].reduce((w, ch) => w + (ch === ' ' ? 7.25 : 10 + (ch.charCodeAt(0) % 7) * 3.5), 0);

  it('matches measuring every candidate, on many texts and limits', () => {
    let seed = 7;
    const rand = () => (seed = (seed * 1103515245 + 12345) % 2 ** 31) / 2 ** 31;
    for (let t = 0; t < 300; t++) {
      const words = Array.from({ length: 1 + Math.floor(rand() * 40) }, () =>
        String.fromCharCode(
          ...Array.from({ length: Math.floor(rand() * 9) }, () => 0xe400 + Math.floor(rand() * 40)),
        ),
      );
      const text = words.join(rand() < 0.2 ? '  ' : ' ');
      const limit = 60 + rand() * 400;
      expect(wrapLines(text, limit, additive)).toEqual(reference(text, limit, additive));
    }
  });

  it('measures a line whole when its sum comes close to the limit (shaping may differ from the sum)', () => {
    // Whole lines measure 0.5 px narrower than their parts: at the limit, the whole measurement decides.
    const shaped = (s: string) => additive(s) - (s.includes(' ') ? 0.5 : 0);
    const text = 'ab cd';
    const limit = additive('ab cd') - 0.25;
    expect(reference(text, limit, shaped)).toEqual(['ab cd']);
    expect(wrapLines(text, limit, shaped)).toEqual(['ab cd']);
  });

  it.each([
    ['an empty text has no lines', '', 100, []],
    [
      'a word wider than the limit keeps a line of its own',
      'a ' + 'x'.repeat(40) + ' b',
      100,
      ['a', 'x'.repeat(40), 'b'],
    ],
    ['a line break stays inside its word', 'ab\ncd ef', 1000, ['ab\ncd ef']],
  ])('%s', (_name, text, limit, want) => {
    expect(wrapLines(text, limit, additive)).toEqual(want);
  });
});

describe('faceRuns', () => {
  it.each([
    ['\ue416 \ue417', [{ text: '\ue416 \ue417', glyph: true }]],
    [
      '\ue416x\ue417',
      [
        { text: '\ue416', glyph: true },
        { text: 'x', glyph: false },
        { text: '\ue417', glyph: true },
      ],
    ],
    ['\ue416.\n', [{ text: '\ue416.\n', glyph: true }]],
    [
      'qx \ue030',
      [
        { text: 'qx', glyph: false },
        { text: ' \ue030', glyph: true },
      ],
    ],
    ['', []],
  ])('%j', (text, runs) => {
    expect(faceRuns(text)).toEqual(runs);
  });
});

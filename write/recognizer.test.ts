import { describe, expect, it, vi } from 'vitest';
import {
  RASTER,
  buildCandidates,
  buildModel,
  glyphMask,
  defaultThresholds,
  groupStrokes,
  joinPicks,
  loadRecognizer,
  maskScore,
  penStroke,
  rankCandidates,
  recognizeStrokes,
  startsNewWord,
  strokeMask,
  type GroupResult,
  type PenStroke,
  type RecognizerModel,
} from './recognizer';
import { encodeShapes } from './glyphShapesPlugin';
import { shapePaths } from './glyphShapes';
import { shapeTemplates } from './shapeMatch';
import { nodeHost, nodeRasterizer } from './testing/nodeCanvas';
import { readSkeletons, skeletonPoints, skeletonStrokes, skeletonsByGlyph } from './testing/skeletons';

/** A horizontal stroke from x0 to x1 at height y, drawn between t0 and t1. */
const line = (x0: number, x1: number, t0: number, t1: number, y = 0): PenStroke =>
  penStroke(
    [
      { x: x0, y },
      { x: x1, y },
    ],
    t0,
    t1,
  );

const inkAt = (r: ArrayLike<number>, x: number, y: number) => r[(y * RASTER + x) * 4 + 3]! > 40;

function inkBox(r: ArrayLike<number>) {
  let x0 = RASTER,
    x1 = -1,
    y0 = RASTER,
    y1 = -1;
  for (let y = 0; y < RASTER; y++)
    for (let x = 0; x < RASTER; x++)
      if (inkAt(r, x, y)) {
        x0 = Math.min(x0, x);
        x1 = Math.max(x1, x);
        y0 = Math.min(y0, y);
        y1 = Math.max(y1, y);
      }
  return { x0, x1, y0, y1 };
}

describe('buildCandidates', () => {
  it('lists every consonant syllable once, plain forms before nasal ones, in group order', () => {
    const c = buildCandidates();
    expect(c).toHaveLength(187);
    expect(new Set(c.map((x) => x.glyph)).size).toBe(187);
    expect(c.slice(0, 7).map((x) => x.latin)).toEqual(['d', 'di', 'du', 'de', 'do', 'da', 'ndi']);
    expect(c.slice(-2).map((x) => x.latin)).toEqual(['ntsho', 'ntsha']);
    // Nasal forms without a glyph of their own fall back to plain glyphs already listed: none of them appear.
    expect(c.some((x) => x.latin === 'nma' || x.latin === 'mb')).toBe(false);
    expect(c.every((x) => [...x.glyph].length === 1)).toBe(true);
  });
});

describe('groupStrokes and startsNewWord', () => {
  it('joins strokes within the pause and gap bounds (inclusive) and splits beyond them', () => {
    const cases: { name: string; second: PenStroke; groups: number }[] = [
      { name: '650 ms and 30 px', second: line(130, 150, 750, 800), groups: 1 },
      { name: '651 ms', second: line(130, 150, 751, 800), groups: 2 },
      { name: '31 px', second: line(131, 150, 750, 800), groups: 2 },
      { name: 'starts far left of the group', second: line(-500, 150, 700, 800), groups: 1 },
    ];
    for (const c of cases) {
      const groups = groupStrokes([line(0, 100, 0, 100), c.second]);
      expect(groups.length, c.name).toBe(c.groups);
    }
  });

  it('compares against the widest stroke of the group and the last stroke’s end', () => {
    const strokes = [line(0, 200, 0, 100), line(10, 20, 200, 300), line(225, 240, 900, 950)];
    // Gap from 200 (widest) is 25; pause from the second stroke (300) is 600.
    expect(groupStrokes(strokes)).toHaveLength(1);
  });

  it('adds a word break only past the word bounds, never before the first glyph', () => {
    const cases: { name: string; first: PenStroke; second: PenStroke; space: boolean }[] = [
      {
        name: 'pause exactly 1500 ms',
        first: line(0, 100, 0, 100),
        second: line(131, 150, 1600, 1700),
        space: false,
      },
      { name: 'pause 1501 ms', first: line(0, 100, 0, 100), second: line(131, 150, 1601, 1700), space: true },
      {
        name: 'gap exactly 85 px',
        first: line(0, 100, 0, 100),
        second: line(185, 200, 200, 300),
        space: false,
      },
      { name: 'gap 86 px', first: line(0, 100, 0, 100), second: line(186, 200, 200, 300), space: true },
    ];
    for (const c of cases) {
      const groups = groupStrokes([c.first, c.second]);
      expect(groups, c.name).toHaveLength(2);
      expect(startsNewWord(groups, 0), c.name).toBe(false);
      expect(startsNewWord(groups, 1), c.name).toBe(c.space);
    }
  });

  it('goes by x alone when the time thresholds are switched off', () => {
    const xOnly = { ...defaultThresholds, pauseMs: Infinity, wordPauseMs: Infinity };
    const strokes = [line(0, 100, 0, 0), line(120, 140, 0, 0), line(300, 320, 0, 0)];
    const groups = groupStrokes(strokes, xOnly);
    expect(groups.map((g) => g.length)).toEqual([2, 1]);
    expect(startsNewWord(groups, 1, xOnly)).toBe(true);
    // Long pauses change nothing.
    const slow = [line(0, 100, 0, 10), line(120, 140, 1e7, 1e7 + 1)];
    expect(groupStrokes(slow, xOnly)).toHaveLength(1);
  });

  it('measures the word gap to the leftmost point of the group, wherever its first stroke starts', () => {
    // The second glyph's first stroke starts 100 px right of the first glyph; its second stroke
    // reaches back to 70 px (at 170) or 86 px (at 186) from it.
    const cases: { name: string; back: number; space: boolean }[] = [
      { name: 'leftmost point 70 px away', back: 170, space: false },
      { name: 'leftmost point 85 px away', back: 185, space: false },
      { name: 'leftmost point 86 px away', back: 186, space: true },
    ];
    for (const c of cases) {
      const strokes = [line(0, 100, 0, 100), line(200, 260, 200, 300), line(c.back, 200, 400, 500)];
      const groups = groupStrokes(strokes);
      expect(
        groups.map((g) => g.length),
        c.name,
      ).toEqual([1, 2]);
      expect(startsNewWord(groups, 1), c.name).toBe(c.space);
    }
  });

  it('makes a stroke without points a group of its own with word breaks around it', () => {
    const empty = penStroke([], 150, 150);
    expect(empty.minX).toBe(Infinity);
    expect(empty.maxX).toBe(-Infinity);
    const groups = groupStrokes([line(0, 100, 0, 100), empty, line(110, 130, 200, 300)]);
    expect(groups.map((g) => g.length)).toEqual([1, 1, 1]);
    expect(groups.map((_, i) => startsNewWord(groups, i))).toEqual([false, true, true]);
  });
});

describe('strokeMask', () => {
  it.each([1, 2, 5])('draws a tap of %i identical points as a disc 12 px across in the middle', (n) => {
    const r = strokeMask([penStroke(Array.from({ length: n }, () => ({ x: 5, y: 7 })))], nodeRasterizer);
    const b = inkBox(r);
    expect(b.x1 - b.x0 + 1).toBeGreaterThanOrEqual(11);
    expect(b.x1 - b.x0 + 1).toBeLessThanOrEqual(13);
    expect(b.y1 - b.y0 + 1).toBeGreaterThanOrEqual(11);
    expect(b.y1 - b.y0 + 1).toBeLessThanOrEqual(13);
    expect(Math.abs((b.x0 + b.x1) / 2 - 60)).toBeLessThanOrEqual(1);
    expect(Math.abs((b.y0 + b.y1) / 2 - 60)).toBeLessThanOrEqual(1);
  });

  it('keeps the aspect ratio: a horizontal line spans 86.4 px on the centre line', () => {
    const b = inkBox(strokeMask([line(10, 510, 0, 0, 40)], nodeRasterizer));
    // Ends 86.4 px apart plus a round cap of 6 px at each end.
    expect(b.x1 - b.x0 + 1).toBeGreaterThanOrEqual(97);
    expect(b.x1 - b.x0 + 1).toBeLessThanOrEqual(100);
    expect(b.y1 - b.y0 + 1).toBeLessThanOrEqual(13);
    expect(Math.abs((b.y0 + b.y1) / 2 - 60)).toBeLessThanOrEqual(1);
  });

  it('skips strokes without points and draws nothing for them', () => {
    const r = strokeMask([penStroke([])], nodeRasterizer);
    expect(inkBox(r).x1).toBe(-1);
  });
});

describe('maskScore', () => {
  const raster = (pixels: number[]) => {
    const r = new Uint8ClampedArray(RASTER * RASTER * 4);
    for (const p of pixels) r[p * 4 + 3] = 255;
    return r;
  };
  it('weighs glyph coverage 0.6 and drawing precision 0.4 over every second pixel', () => {
    // Only even pixels are sampled: glyph ink at 0, 2, 4, 6; drawing at 0, 2, 8 and odd pixel 1.
    const glyph = raster([0, 2, 4, 6]);
    const drawn = raster([0, 1, 2, 8]);
    expect(maskScore(glyph, drawn)).toBeCloseTo(((100 * 2) / 4) * 0.6 + ((100 * 2) / 3) * 0.4, 10);
  });
  it('counts only alpha above 40 as ink and gives 0 when either side has none', () => {
    const faint = new Uint8ClampedArray(RASTER * RASTER * 4).fill(40);
    const full = raster([0, 2]);
    expect(maskScore(faint, full)).toBe(0);
    expect(maskScore(full, faint)).toBe(0);
    expect(maskScore(full, full)).toBe(100);
  });
});

describe('ranking and joining', () => {
  const candidates = buildCandidates();
  const blank = new Uint8ClampedArray(RASTER * RASTER * 4);
  const emptyModel: RecognizerModel = {
    candidates,
    masks: candidates.map(() => blank),
    rasterize: nodeRasterizer,
  };

  it('keeps candidate order for equal scores: no ink anywhere gives d, di, du, de, do', () => {
    const ranked = rankCandidates(emptyModel, [line(0, 10, 0, 10)]);
    expect(ranked.map((c) => c.latin)).toEqual(['d', 'di', 'du', 'de', 'do']);
    const results = recognizeStrokes(emptyModel, [penStroke([], 0, 0)]);
    expect(joinPicks(results)).toBe('d');
  });

  it('ranks ties stably and a better overlap first', () => {
    const full = new Uint8ClampedArray(RASTER * RASTER * 4).fill(255);
    const masks = candidates.map(() => full);
    const model: RecognizerModel = { candidates, masks: [...masks], rasterize: nodeRasterizer };
    model.masks[40] = strokeMask([line(0, 10, 0, 10)], nodeRasterizer);
    const ranked = rankCandidates(model, [line(0, 10, 0, 10)]);
    expect(ranked[0]).toBe(candidates[40]);
    expect(ranked.slice(1)).toEqual(candidates.slice(0, 4));
  });

  it('joins picks with a space only before word breaks', () => {
    const r = (latins: string[], pick: number, spaceBefore: boolean): GroupResult => ({
      ranked: latins.map((latin) => ({ glyph: latin, latin })),
      pick,
      spaceBefore,
    });
    expect(joinPicks([r(['ba'], 0, false), r(['ntu', 'nto'], 0, false), r(['ka', 'ko'], 1, true)])).toBe(
      'bantu ko',
    );
    expect(joinPicks([])).toBe('');
  });
});

describe('loadRecognizer', () => {
  it('builds once per host, after the fonts are ready, and hands every caller the same model', async () => {
    let release: () => void = () => undefined;
    const ready = new Promise<void>((r) => (release = r));
    const rasterize = vi.fn(nodeRasterizer);
    const host = { rasterize, fontsReady: vi.fn(() => ready) };
    const first = loadRecognizer(host);
    const second = loadRecognizer(host);
    await Promise.resolve();
    expect(rasterize).not.toHaveBeenCalled();
    release();
    const [a, b] = await Promise.all([first, second]);
    expect(a).toBe(b);
    expect(await loadRecognizer(host)).toBe(a);
    expect(host.fontsReady).toHaveBeenCalledTimes(1);
    expect(a.masks).toHaveLength(187);
  });

  it('draws the templates in slices, giving the thread back to other tasks between them', async () => {
    let drawn = 0;
    // About a millisecond a template, so the whole build is far longer than one slice.
    const rasterize = (w: number, h: number) => {
      drawn++;
      const until = performance.now() + 1;
      while (performance.now() < until);
      return nodeRasterizer(w, h);
    };
    const host = { rasterize, fontsReady: () => Promise.resolve() };
    const seen: number[] = [];
    let building = true;
    const watch = () => {
      seen.push(drawn);
      if (building) setTimeout(watch, 0);
    };
    setTimeout(watch, 0);
    const model = await loadRecognizer(host);
    building = false;
    expect(model.masks).toHaveLength(187);
    // Timers ran while templates were still being drawn.
    expect(seen.some((n) => n > 0 && n < 187)).toBe(true);
  });

  it('gives the same model as the build all at once, shape templates included', async () => {
    const shapes = encodeShapes(readSkeletons());
    const host = { ...nodeHost(), shapes: () => Promise.resolve(shapes) };
    const sliced = await loadRecognizer(host);
    const whole = buildModel(host.rasterize, shapes);
    expect(sliced.candidates).toEqual(whole.candidates);
    expect(sliced.masks.every((m, i) => Buffer.from(m).equals(Buffer.from(whole.masks[i]!)))).toBe(true);
    // Typed arrays as plain lists, so the comparison is one string.
    const text = (v: unknown) =>
      JSON.stringify(v, (_k, x: unknown) => (ArrayBuffer.isView(x) ? Array.from(x as Float64Array) : x));
    expect(text(sliced.shapes)).toBe(
      text(
        shapeTemplates(
          whole.candidates.map((c) => shapePaths(shapes, c.glyph)),
          shapes.unitsPerEm,
        ),
      ),
    );
    expect(sliced.shapes!.full.every((t) => t !== null)).toBe(true);
  });
});

describe('with the built glyph font', () => {
  const host = nodeHost();
  const model = buildModel(host.rasterize);
  const skeletons = skeletonsByGlyph(readSkeletons());

  it('draws every template with ink, centred in the raster', () => {
    for (const [i, c] of model.candidates.entries()) {
      const b = inkBox(model.masks[i]!);
      expect(b.x1, c.latin).toBeGreaterThan(0);
      expect(Math.abs((b.x0 + b.x1) / 2 - 60), c.latin).toBeLessThanOrEqual(3);
      expect(Math.abs((b.y0 + b.y1) / 2 - 60), c.latin).toBeLessThanOrEqual(3);
    }
  });

  it('draws a string wider than the raster allows at a smaller size that fits', () => {
    const ba = model.candidates.find((c) => c.latin === 'ba')!.glyph;
    const one = inkBox(glyphMask(ba, host.rasterize));
    const three = inkBox(glyphMask(ba.repeat(3), host.rasterize));
    expect(three.x0).toBeGreaterThanOrEqual(0);
    expect(three.x1).toBeLessThan(RASTER);
    // Three advances squeezed into 93.6 px: each glyph well under its full-size height.
    expect(three.y1 - three.y0).toBeLessThan((one.y1 - one.y0) * 0.5);
    expect(Math.abs((three.x0 + three.x1) / 2 - 60)).toBeLessThanOrEqual(3);
  });

  it('ranks each candidate first when fed its own skeleton as pen strokes', () => {
    const misses: string[] = [];
    for (const c of model.candidates) {
      const sk = skeletons.get(c.glyph);
      expect(sk, c.latin).toBeDefined();
      const ranked = rankCandidates(model, skeletonStrokes(skeletonPoints(sk!)));
      if (ranked[0] !== c) misses.push(`${c.latin} -> ${ranked[0]?.latin}`);
    }
    expect(misses).toEqual([]);
  });

  it('ranks exactly as maskScore orders the templates', () => {
    const group = skeletonStrokes(skeletonPoints(skeletons.get(model.candidates[50]!.glyph)!)).slice(0, 1);
    const drawn = strokeMask(group, host.rasterize);
    const byScore = model.candidates
      .map((c, i) => ({ c, s: maskScore(model.masks[i]!, drawn) }))
      .sort((a, b) => b.s - a.s)
      .slice(0, 5)
      .map((x) => x.c);
    expect(rankCandidates(model, group)).toEqual(byScore);
  });

  it('reads skeletons written side by side as glyphs of one word, and a far one as the next word', () => {
    // Pen strokes at pad size (a glyph about 80 px tall), starting at x = left, written from t0 on.
    const write = (latin: string, left: number, t0: number) => {
      const glyph = model.candidates.find((c) => c.latin === latin)!.glyph;
      const paths = skeletonPoints(skeletons.get(glyph)!);
      const minX = Math.min(...paths.flat().map((p) => p.x));
      return paths.map((pts, i) =>
        penStroke(
          pts.map((p) => ({ x: (p.x - minX) / 20 + left, y: p.y / 20 })),
          t0 + i * 150,
          t0 + i * 150 + 100,
        ),
      );
    };
    const right = (strokes: PenStroke[]) => Math.max(...strokes.map((s) => s.maxX));
    const ba = write('ba', 0, 0);
    const ntu = write('ntu', right(ba) + 35, 1200);
    const ko = write('ko', right(ntu) + 100, 2500);
    const results = recognizeStrokes(model, [...ba, ...ntu, ...ko]);
    expect(results.map((r) => r.spaceBefore)).toEqual([false, false, true]);
    expect(joinPicks(results)).toBe('bantu ko');
  });
});

import { describe, expect, it } from 'vitest';
import { SYL } from '../script';
import { registerGlyphFont, nodeRasterizer } from '../write/testing/nodeCanvas';
import { readSkeletons, skeletonsByGlyph, type GlyphSkeleton } from '../write/testing/skeletons';
import type { DrawingSurface, Point, Rasterizer } from '../write/recognizer';
import {
  StrokeRecorder,
  TRACE_SIZE,
  canvasPoint,
  checkTrace,
  traceEntry,
  traceGlyphRaster,
  traceGlyphSize,
  traceIndex,
  traceList,
} from './trace';

describe('the trace sequence', () => {
  it('holds the hundred plain consonant-vowel zita in group, consonant and vowel order', () => {
    expect(traceList).toHaveLength(100);
    const spellings = traceList.map((e) => e.latin);
    expect(spellings.slice(0, 6)).toEqual(['di', 'du', 'de', 'do', 'da', 'mi']);
    expect(spellings.slice(-5)).toEqual(['tchi', 'tchu', 'tche', 'tcho', 'tcha']);
    expect(new Set(traceList.map((e) => e.g)).size).toBe(100);
    for (const e of traceList) expect(e.g, e.latin).toBe(String.fromCharCode(SYL.get(e.latin)!));
  });

  it.each([
    // stored traceI, list position
    [0, 0],
    [99, 99],
    [100, 0],
    [250, 50],
    [-1, 99],
    [-100, 0],
    [-101, 99],
    [2.7, 2],
    [-0.5, 99],
    [1e15 + 7, 7],
    [-(1e15 + 7), 93],
    [Number.MAX_VALUE, Number.MAX_VALUE % 100],
    [NaN, 0],
    [Infinity, 0],
    [-Infinity, 0],
  ])('traceI %d picks entry %i', (t, i) => {
    expect(traceIndex(t)).toBe(i);
    expect(traceEntry(t)).toBe(traceList[i]);
  });
});

describe('guide size and pointer points', () => {
  it.each([
    // advance at 240 px, font size
    [100, 240],
    [249.6, 240],
    [249.7, 239],
    [300, 199],
    [480, 124],
    [0, 240],
  ])('an advance of %d px draws the glyph at %i px', (w, size) => {
    expect(traceGlyphSize(w)).toBe(size);
  });

  it.each([
    // client point, box, canvas point
    [[110, 220], { left: 10, top: 20, width: 320, height: 320 }, { x: 100, y: 200 }],
    // displayed narrower than 320: each axis by its own size
    [[90, 70], { left: 10, top: 20, width: 160, height: 200 }, { x: 160, y: 80 }],
    [[0, 0], { left: 10, top: 20, width: 320, height: 320 }, { x: -10, y: -20 }],
  ])('client %j on %j is %j', ([cx, cy], box, want) => {
    expect(canvasPoint(cx!, cy!, box)).toEqual(want);
  });

  it.each([
    { left: 0, top: 0, width: 0, height: 320 },
    { left: 0, top: 0, width: 320, height: 0 },
    { left: 0, top: 0, width: 0, height: 0 },
    { left: 0, top: 0, width: NaN, height: 320 },
  ])('a canvas of no size gives no point (%j)', (box) => {
    expect(canvasPoint(5, 5, box)).toBeNull();
  });
});

/**
 * A surface whose ink is given: filling text paints the first `glyph` samples, stroking paints
 * `drawn` samples starting at `from`. Lets the check's counting and rounding be tested exactly.
 */
function fakeRasterizer(glyph: number, drawn: number, from: number): Rasterizer {
  return () => {
    const data = new Uint8ClampedArray(TRACE_SIZE * TRACE_SIZE * 4);
    const paint = (start: number, n: number) => {
      for (let k = start; k < start + n; k++) data[k * 8 + 3] = 255;
    };
    const surface = {
      measureText: () => ({ width: 100 }),
      fillText: () => paint(0, glyph),
      beginPath() {},
      moveTo() {},
      lineTo() {},
      stroke: () => paint(from, drawn),
      getImageData: () => ({ data }),
    };
    return surface as unknown as DrawingSurface;
  };
}

describe('the check', () => {
  const stroke: Point[][] = [[{ x: 10, y: 10 }]];

  it.each([
    // glyph ink, drawn ink, first drawn sample, result
    // 70 % covered, 57 % inside: 42 + 22.8 = 64.8 rounds to 65, which passes
    [100, 123, 30, { cov: 70, prec: 57, score: 65, pass: true }],
    // 69 % and 56 %: 41.4 + 22.4 = 63.8 → 64 fails
    [100, 123, 31, { cov: 69, prec: 56, score: 64, pass: false }],
    // halves round up: 50 % and 2.5 % → 3 %
    [200, 4000, 100, { cov: 50, prec: 3, score: 31, pass: false }],
    [100, 100, 0, { cov: 100, prec: 100, score: 100, pass: true }],
    [100, 50, 200, { cov: 0, prec: 0, score: 0, pass: false }],
  ])('glyph %i, drawn %i from %i scores %j', (glyph, drawn, from, want) => {
    expect(checkTrace('x', stroke, fakeRasterizer(glyph, drawn, from))).toEqual(want);
  });

  it('gives no result without strokes, or when either side has no ink', () => {
    expect(checkTrace('x', [], fakeRasterizer(100, 100, 0))).toBeNull();
    expect(checkTrace('x', [[]], fakeRasterizer(100, 100, 0))).toBeNull();
    expect(checkTrace('x', stroke, fakeRasterizer(0, 100, 0))).toBeNull();
    expect(checkTrace('x', stroke, fakeRasterizer(100, 0, 0))).toBeNull();
  });
});

describe('the check with the glyph font', () => {
  registerGlyphFont();
  const skeletons = skeletonsByGlyph(readSkeletons());

  /** The bounding box of the glyph's ink on the check's raster. */
  function inkBox(g: string) {
    const data = traceGlyphRaster(g, nodeRasterizer);
    let [x0, y0, x1, y1] = [Infinity, Infinity, -Infinity, -Infinity];
    for (let y = 0; y < TRACE_SIZE; y++)
      for (let x = 0; x < TRACE_SIZE; x++)
        if (data[(y * TRACE_SIZE + x) * 4 + 3]! > 40) {
          [x0, y0, x1, y1] = [Math.min(x0, x), Math.min(y0, y), Math.max(x1, x), Math.max(y1, y)];
        }
    return { x0, y0, x1, y1 };
  }

  /** The glyph's pen paths in canvas units, laid over its drawing the way a learner traces it. */
  function traced(g: string, sk: GlyphSkeleton): Point[][] {
    const box = inkBox(g);
    const pts = sk.paths.flat();
    const xs = pts.map((p) => p[0]);
    const ys = pts.map((p) => -p[1]);
    const scale = (box.y1 - box.y0) / (Math.max(...ys) - Math.min(...ys) + 165);
    const cx = (box.x0 + box.x1) / 2 - ((Math.min(...xs) + Math.max(...xs)) / 2) * scale;
    const cy = (box.y0 + box.y1) / 2 - ((Math.min(...ys) + Math.max(...ys)) / 2) * scale;
    return sk.paths.map((path) => path.map(([x, y]) => ({ x: cx + x * scale, y: cy - y * scale })));
  }

  it('passes every zita of the list traced along its skeleton', () => {
    for (const e of traceList) {
      const r = checkTrace(e.g, traced(e.g, skeletons.get(e.g)!), nodeRasterizer);
      expect(r?.pass, `${e.latin}: ${JSON.stringify(r)}`).toBe(true);
    }
  });

  it('fails a scribble, a tracing of another zita, and a lone dot', () => {
    const ka = traceList.find((e) => e.latin === 'ka')!;
    const di = traceList.find((e) => e.latin === 'di')!;
    // A loose zigzag across the area. (A tracing that blackens the whole area covers the glyph fully and
    // passes whatever lies outside it: coverage weighs more than precision.)
    const scribble = [Array.from({ length: 6 }, (_, i) => ({ x: 30 + (i % 2) * 260, y: 40 + i * 48 }))];
    const dot = [[{ x: 160, y: 160 }]];
    for (const strokes of [scribble, traced(di.g, skeletons.get(di.g)!), dot]) {
      const r = checkTrace(ka.g, strokes, nodeRasterizer);
      expect(r).not.toBeNull();
      expect(r!.pass, JSON.stringify(r)).toBe(false);
    }
  });
});

describe('pointers', () => {
  const at = (x: number) => ({ x, y: x });
  it.each([
    // events as [kind, pointer id, x], strokes after
    [
      'one stroke',
      [
        ['down', 1, 1],
        ['move', 1, 2],
        ['up', 1, 0],
        ['move', 1, 9],
      ],
      [[1, 2]],
    ],
    [
      'a tap',
      [
        ['down', 1, 5],
        ['up', 1, 0],
      ],
      [[5]],
    ],
    [
      'a second pointer neither starts nor extends a stroke while the first draws',
      [
        ['down', 1, 1],
        ['down', 2, 7],
        ['move', 2, 8],
        ['move', 1, 2],
        ['up', 2, 0],
        ['move', 1, 3],
        ['up', 1, 0],
      ],
      [[1, 2, 3]],
    ],
    [
      'an ended stroke takes no more points; the next pointer starts a stroke',
      [
        ['down', 1, 1],
        ['move', 1, 2],
        ['up', 1, 0],
        ['move', 1, 3],
        ['down', 2, 4],
      ],
      [[1, 2], [4]],
    ],
    [
      'a new stroke after the first ends',
      [
        ['down', 1, 1],
        ['up', 1, 0],
        ['down', 2, 4],
        ['move', 2, 5],
      ],
      [[1], [4, 5]],
    ],
    [
      'moves without a stroke do nothing',
      [
        ['move', 1, 1],
        ['up', 1, 0],
      ],
      [],
    ],
  ] as const)('%s', (_name, events, want) => {
    const r = new StrokeRecorder();
    for (const [kind, id, x] of events) {
      if (kind === 'down') r.down(id, at(x));
      else if (kind === 'move') r.move(id, at(x));
      else r.end(id);
    }
    expect(r.strokes).toEqual(want.map((s) => s.map(at)));
  });

  it('undo drops the last stroke and clear drops all; either stops the stroke being drawn', () => {
    const r = new StrokeRecorder();
    r.down(1, at(1));
    r.end(1);
    r.down(1, at(2));
    r.undo();
    expect(r.strokes).toEqual([[at(1)]]);
    expect(r.move(1, at(3))).toBe(false);
    r.down(1, at(4));
    r.clear();
    expect(r.strokes).toEqual([]);
    expect(r.drawing).toBe(false);
    expect(r.move(1, at(5))).toBe(false);
  });
});

import { describe, expect, it } from 'vitest';
import { buildModel, joinPicks, penStroke, type PenStroke } from './recognizer';
import { readGroups, readHandwriting, writingHeight } from './readHandwriting';
import { HARD_HAND, rng, writeLine } from './testing/handwriting';
import { testModel } from './testing/model';
import { nodeHost } from './testing/nodeCanvas';
import {
  fontMetrics,
  readSkeletons,
  skeletonPoints,
  skeletonStrokes,
  skeletonsByGlyph,
} from './testing/skeletons';

const skeletonFile = readSkeletons();
const skeletons = skeletonsByGlyph(skeletonFile);
const em = fontMetrics(skeletonFile);

/** Skeletons of the given spellings written side by side at pad size, one word after another. */
function writeWords(latins: string[][], candidates: { glyph: string; latin: string }[], scale: number) {
  const strokes: PenStroke[] = [];
  let left = 0;
  let t = 0;
  for (const [w, word] of latins.entries())
    for (const [g, latin] of word.entries()) {
      if (w > 0 || g > 0) left += (g === 0 ? 1.1 : 0.25) * 1640 * scale;
      const glyph = candidates.find((c) => c.latin === latin)!.glyph;
      const paths = skeletonPoints(skeletons.get(glyph)!);
      const minX = Math.min(...paths.flat().map((p) => p.x));
      for (const pts of paths) {
        strokes.push(
          penStroke(
            pts.map((p) => ({ x: (p.x - minX) * scale + left, y: p.y * scale })),
            t,
            t + 100,
          ),
        );
        t += 150;
      }
      left = Math.max(...strokes.map((s) => s.maxX));
    }
  return strokes;
}

describe('readHandwriting', () => {
  it('reads each candidate first from its own skeleton', async () => {
    const model = await testModel();
    const misses: string[] = [];
    for (const c of model.candidates) {
      const results = readHandwriting(model, skeletonStrokes(skeletonPoints(skeletons.get(c.glyph)!)));
      if (results.length !== 1 || results[0]!.ranked[0] !== c)
        misses.push(`${c.latin} -> ${results.map((r) => r.ranked[0]?.latin).join('|')}`);
    }
    expect(misses).toEqual([]);
  });

  it.each([
    ['small writing', 60 / 1640],
    ['large writing', 165 / 1640],
  ])('reads words with the right spaces in %s', async (_, scale) => {
    const model = await testModel();
    const strokes = writeWords(
      [
        ['ba', 'ntu'],
        ['ko', 'ngo'],
      ],
      model.candidates,
      scale,
    );
    expect(joinPicks(readHandwriting(model, strokes))).toBe('bantu kongo');
  });

  it('reads distorted handwriting of a fixed seed', async () => {
    const model = await testModel();
    const r = rng(4242);
    const spellings = [
      ['mbo', 'te'],
      ['ki', 'ku', 'mba'],
      ['nsa', 'ngu'],
    ];
    const shapes = spellings.map((w) =>
      w.map((l) => ({
        paths: skeletonPoints(skeletons.get(model.candidates.find((c) => c.latin === l)!.glyph)!),
      })),
    );
    const line = writeLine(shapes, HARD_HAND, r, em);
    const reading = readGroups(model, line.strokes);
    // Every glyph's strokes form one group, in order, with breaks exactly where the words start.
    expect(reading.groups.map((g) => line.glyphOfStroke[line.strokes.indexOf(g[0]!)])).toEqual(
      line.wordStart.map((_, i) => i),
    );
    expect(reading.results.map((r) => r.spaceBefore)).toEqual(line.wordStart);
    expect(joinPicks(reading.results)).toBe('mbote kikumba nsangu');
  });

  it('leaves strokes without points out', async () => {
    const model = await testModel();
    const strokes = writeWords([['ba', 'ntu']], model.candidates, 0.06);
    const withEmpty = [penStroke([], 0, 0), ...strokes.slice(0, 1), penStroke([], 0, 0), ...strokes.slice(1)];
    expect(joinPicks(readHandwriting(model, withEmpty))).toBe('bantu');
  });

  it('falls back to overlap ranking without shape data', () => {
    const model = buildModel(nodeHost().rasterize);
    expect(model.shapes).toBeUndefined();
    const strokes = writeWords([['ba', 'ntu'], ['ko']], model.candidates, 0.05);
    expect(joinPicks(readHandwriting(model, strokes))).toBe('bantu ko');
  });
});

describe('writingHeight', () => {
  const bar = (x0: number, x1: number, y0: number, y1: number) =>
    penStroke([
      { x: x0, y: y0 },
      { x: x1, y: y1 },
    ]);
  it.each([
    {
      name: 'strokes overlapping in x form one cluster',
      strokes: [bar(0, 10, 0, 40), bar(5, 20, 30, 100)],
      h: 100,
    },
    {
      name: 'median of the clusters',
      strokes: [bar(0, 1, 0, 50), bar(10, 11, 0, 80), bar(20, 21, 0, 200)],
      h: 80,
    },
    { name: 'taps alone give the pad scale', strokes: [penStroke([{ x: 1, y: 1 }])], h: 110 },
  ])('$name', ({ strokes, h }) => {
    expect(writingHeight(strokes)).toBe(h);
  });
});

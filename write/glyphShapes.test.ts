import { describe, expect, it } from 'vitest';
import { buildCandidates } from './candidates';
import { shapePaths, type ShapeData } from './glyphShapes';
import { encodeShapes } from './glyphShapesPlugin';
import { readSkeletons, skeletonPoints, skeletonsByGlyph } from './testing/skeletons';

describe('shape data', () => {
  it('round-trips every candidate skeleton through the bundled text', () => {
    const file = readSkeletons();
    const data = JSON.parse(JSON.stringify(encodeShapes(file))) as ShapeData;
    const byGlyph = skeletonsByGlyph(file);
    for (const c of buildCandidates()) {
      const want = skeletonPoints(byGlyph.get(c.glyph)!).map((p) =>
        p.map(({ x, y }) => ({ x: Math.round(x), y: Math.round(y) || 0 })),
      );
      const got = shapePaths(data, c.glyph)!.map((p) => p.map(({ x, y }) => ({ x, y: y || 0 })));
      expect(got, c.latin).toEqual(want);
    }
    expect(data.unitsPerEm).toBe(file.unitsPerEm);
  });

  it('gives null for a glyph it does not hold and keeps taps as one point', () => {
    const data: ShapeData = {
      unitsPerEm: 1000,
      glyphs: {
        a: [
          [10, 20],
          [1, 2, 3, 4],
        ],
      },
    };
    expect(shapePaths(data, 'b')).toBeNull();
    expect(shapePaths(data, 'a')).toEqual([
      [{ x: 10, y: -20 }],
      [
        { x: 1, y: -2 },
        { x: 3, y: -4 },
      ],
    ]);
  });
});

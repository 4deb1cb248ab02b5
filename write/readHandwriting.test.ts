import { describe, expect, it } from 'vitest';
import { buildModel, joinPicks, penStroke, type PenStroke } from './recognizer';
import { readHandwriting } from './readHandwriting';
import { nodeHost } from './testing/nodeCanvas';
import { readSkeletons, skeletonPoints, skeletonsByGlyph } from './testing/skeletons';

describe('readHandwriting', () => {
  const model = buildModel(nodeHost().rasterize);
  const skeletons = skeletonsByGlyph(readSkeletons());

  it('reads skeletons written at pad size as words with the right space', () => {
    const write = (latin: string, left: number, t0: number): PenStroke[] => {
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
    expect(joinPicks(readHandwriting(model, [...ba, ...ntu, ...ko]))).toBe('bantu ko');
  });
});

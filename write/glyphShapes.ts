// The glyph skeletons the handwriting reader compares drawings with: the pen paths the font build
// stroked for each recogniser candidate, shipped with the page as compact data.
import type { Point } from './recognizer';

/** Skeleton data as shipped: each glyph's paths, x and y interleaved, font units, y up. */
export interface ShapeData {
  unitsPerEm: number;
  glyphs: Record<string, number[][]>;
}

/** A skeleton file from the font build, as far as shape data needs it. */
export interface SkeletonSource {
  unitsPerEm: number;
  glyphs: { cp: number | null; paths: [number, number][][] }[];
}

/** A glyph's paths as points with y down, as pen strokes are recorded; null when the data lacks it. */
export function shapePaths(data: ShapeData, glyph: string): Point[][] | null {
  const paths = data.glyphs[glyph];
  if (!paths) return null;
  return paths.map((flat) => {
    const out: Point[] = [];
    for (let i = 0; i + 1 < flat.length; i += 2) out.push({ x: flat[i]!, y: -flat[i + 1]! });
    return out;
  });
}

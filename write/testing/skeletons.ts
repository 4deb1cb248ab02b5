// The glyph skeletons written beside the font (skeletons.json): each glyph's pen paths in font units.
import { existsSync, readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { penStroke, type PenStroke, type Point } from '../recognizer';
import { FONT_DIR } from './nodeCanvas';

export interface GlyphSkeleton {
  name: string;
  cp: number | null;
  label: string;
  advance: number;
  paths: [number, number][][];
  weights: number[];
}

export interface SkeletonFile {
  unitsPerEm: number;
  weight: number;
  glyphs: GlyphSkeleton[];
}

export function readSkeletons(): SkeletonFile {
  const file = resolve(FONT_DIR, 'skeletons.json');
  if (!existsSync(file)) throw new Error(`${file} is missing: build the font first (make font)`);
  return JSON.parse(readFileSync(file, 'utf8')) as SkeletonFile;
}

/** Skeletons by the glyph string they draw (one code point). */
export function skeletonsByGlyph(file: SkeletonFile): Map<string, GlyphSkeleton> {
  const out = new Map<string, GlyphSkeleton>();
  for (const g of file.glyphs) if (g.cp !== null) out.set(String.fromCharCode(g.cp), g);
  return out;
}

/** Pen paths as screen points (y down), one unit per font unit. */
export function skeletonPoints(g: GlyphSkeleton): Point[][] {
  return g.paths.map((path) => path.map(([x, y]) => ({ x, y: -y })));
}

/** The skeleton as pen strokes drawn one after another, 100 ms each, in one glyph group. */
export function skeletonStrokes(paths: Point[][]): PenStroke[] {
  return paths.map((points, i) => penStroke(points, i * 120, i * 120 + 100));
}

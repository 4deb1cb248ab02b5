// The glyph skeletons written beside the font (skeletons.json): each glyph's pen paths in font units.
import { existsSync, readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { penStroke, type PenStroke, type Point } from '../recognizer';
import { FONT_DIR, readFontFile } from './nodeCanvas';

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
  /** The font's vertical metrics, in font units (y up), when the font build writes them here. */
  ascender?: number;
  descender?: number;
  lineGap?: number;
  /** The middle of the em box: where text drawn with the 'middle' baseline is centred. */
  middleY?: number;
  weight: number;
  glyphs: GlyphSkeleton[];
}

/** The em and the vertical metrics the glyphs were drawn with, in font units (y up). */
export interface FontMetrics {
  unitsPerEm: number;
  ascender: number;
  descender: number;
  lineGap: number;
  middleY: number;
}

export function readSkeletons(): SkeletonFile {
  const file = resolve(FONT_DIR, 'skeletons.json');
  if (!existsSync(file)) throw new Error(`${file} is missing: build the font first (make font)`);
  return JSON.parse(readFileSync(file, 'utf8')) as SkeletonFile;
}

/**
 * The font's metrics: from skeletons.json when the font build writes them there, otherwise the
 * vertical metrics from the built font's hhea table (and the em from its head table).
 */
export function fontMetrics(file: SkeletonFile = readSkeletons()): FontMetrics {
  const { unitsPerEm, ascender, descender, lineGap, middleY } = file;
  if (ascender !== undefined && descender !== undefined)
    return {
      unitsPerEm,
      ascender,
      descender,
      lineGap: lineGap ?? 0,
      middleY: middleY ?? (ascender + descender) / 2,
    };
  const font = ttfMetrics(readFontFile());
  if (font.unitsPerEm !== unitsPerEm)
    throw new Error(`skeletons.json has ${unitsPerEm} units per em, the font ${font.unitsPerEm}: rebuild the font`);
  return font;
}

/** unitsPerEm (head) and ascender, descender, lineGap (hhea) of a TrueType file. */
export function ttfMetrics(ttf: Uint8Array): FontMetrics {
  const view = new DataView(ttf.buffer, ttf.byteOffset, ttf.byteLength);
  const tables = new Map<string, number>();
  const count = view.getUint16(4);
  for (let i = 0; i < count; i++) {
    const at = 12 + 16 * i;
    const tag = String.fromCharCode(...ttf.subarray(at, at + 4));
    tables.set(tag, view.getUint32(at + 8));
  }
  const head = tables.get('head');
  const hhea = tables.get('hhea');
  if (head === undefined || hhea === undefined) throw new Error('the font has no head or hhea table');
  const ascender = view.getInt16(hhea + 4);
  const descender = view.getInt16(hhea + 6);
  return {
    unitsPerEm: view.getUint16(head + 18),
    ascender,
    descender,
    lineGap: view.getInt16(hhea + 8),
    middleY: (ascender + descender) / 2,
  };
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

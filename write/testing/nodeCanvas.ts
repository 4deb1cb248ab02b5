// Node-side drawing for tests and benchmarks: @napi-rs/canvas with the built glyph font registered.
import { existsSync, readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { GlobalFonts, createCanvas } from '@napi-rs/canvas';
import { GLYPH_FONT, type DrawingSurface, type Rasterizer, type RecognizerHost } from '../recognizer';

/** Where the font build writes its products, relative to the repository root. */
export const FONT_DIR = resolve(process.cwd(), 'build/font');
export const FONT_FILE = resolve(FONT_DIR, 'MandombeSingle.ttf');

/** Registers the built glyph font once; fails with a clear message when it has not been built. */
export function registerGlyphFont(): void {
  if (GlobalFonts.has(GLYPH_FONT)) return;
  if (!existsSync(FONT_FILE)) throw new Error(`${FONT_FILE} is missing: build the font first (make font)`);
  if (!GlobalFonts.registerFromPath(FONT_FILE, GLYPH_FONT)) throw new Error(`cannot register ${FONT_FILE}`);
}

export const nodeRasterizer: Rasterizer = (width, height) =>
  createCanvas(width, height).getContext('2d') as unknown as DrawingSurface;

export function nodeHost(): RecognizerHost {
  registerGlyphFont();
  return { rasterize: nodeRasterizer, fontsReady: () => Promise.resolve() };
}

export function readFontFile(): Uint8Array {
  if (!existsSync(FONT_FILE)) throw new Error(`${FONT_FILE} is missing: build the font first (make font)`);
  return readFileSync(FONT_FILE);
}

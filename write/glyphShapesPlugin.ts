// Build step: the glyph skeletons from the font build (build/font/skeletons.json) become the module
// `virtual:velmora-glyph-shapes`, bundled with the page like any other script. Kept free of imports
// from the page's own modules, so that loading the build configuration stays light.
import { existsSync, readFileSync } from 'node:fs';
import type { Plugin } from 'vite';
import type { ShapeData, SkeletonSource } from './glyphShapes';

export const SHAPES_MODULE = 'virtual:velmora-glyph-shapes';
const resolved = `\0${SHAPES_MODULE}`;

/** Every glyph's skeleton paths, keyed by the glyph's character, coordinates rounded to font units. */
export function encodeShapes(source: SkeletonSource): ShapeData {
  const glyphs: Record<string, number[][]> = {};
  for (const g of source.glyphs)
    if (g.cp !== null)
      glyphs[String.fromCodePoint(g.cp)] = g.paths.map((path) =>
        path.flatMap(([x, y]) => [Math.round(x), Math.round(y)]),
      );
  return { unitsPerEm: source.unitsPerEm, glyphs };
}

export function glyphShapes(skeletonFile: string): Plugin {
  return {
    name: 'velmora-glyph-shapes',
    resolveId: (id) => (id === SHAPES_MODULE ? resolved : undefined),
    load(id) {
      if (id !== resolved) return undefined;
      if (!existsSync(skeletonFile))
        this.error(`${skeletonFile} is missing: build the font first (make font)`);
      this.addWatchFile(skeletonFile);
      const source = JSON.parse(readFileSync(skeletonFile, 'utf8')) as SkeletonSource;
      return `export default ${JSON.stringify(encodeShapes(source))};`;
    },
  };
}

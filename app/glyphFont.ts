/**
 * Waiting for the glyph font itself. `document.fonts.ready` resolves at once while nothing has asked for
 * the font yet, so a canvas drawn or a layout measured then would use a fallback face; asking for the
 * face with one of its glyphs starts the load and resolves when it is done.
 */
import { GLYPH_FACE } from './theme';

/** A glyph every build of the font carries (the zita "ka"). */
export const GLYPH_SAMPLE = '\ue4b0';

type FontSet = Pick<FontFaceSet, 'load'>;

/** True once the glyph font has loaded; false when it cannot load (or there is no font loading here). */
export function loadGlyphFont(
  fonts: FontSet | undefined = typeof document !== 'undefined' ? document.fonts : undefined,
  sample: string = GLYPH_SAMPLE,
): Promise<boolean> {
  if (!fonts) return Promise.resolve(false);
  const family = GLYPH_FACE.split(',')[0]!;
  return fonts.load(`32px ${family}`, sample).then(
    (faces) => faces.length > 0 && faces.every((f) => f.status === 'loaded'),
    () => false,
  );
}

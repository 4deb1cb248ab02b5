/**
 * Waiting for the glyph font itself. `document.fonts.ready` resolves at once while nothing has asked for
 * the font yet, so a canvas drawn or a layout measured then would use a fallback face; asking for the
 * face with one of its glyphs starts the load and resolves when it is done.
 */
import { GLYPH_FACE } from './theme';

/** The glyph font's family name (the first of the glyph face's list). */
const GLYPH_FAMILY = GLYPH_FACE.split(',')[0]!;

/** A glyph every build of the font carries (the zita "ka"). */
export const GLYPH_SAMPLE = '\ue4b0';

type FontSet = Pick<FontFaceSet, 'load'>;

/** True once the glyph font has loaded; false when it cannot load (or there is no font loading here). */
export function loadGlyphFont(
  fonts: FontSet | undefined = typeof document !== 'undefined' ? document.fonts : undefined,
  sample: string = GLYPH_SAMPLE,
): Promise<boolean> {
  if (!fonts) return Promise.resolve(false);
  return fonts.load(`32px ${GLYPH_FAMILY}`, sample).then(
    (faces) => faces.length > 0 && faces.every((f) => f.status === 'loaded'),
    () => false,
  );
}

/** True when the glyph font is already loaded, so that nothing laid out from now on will change when it is. */
export function glyphFontLoaded(
  fonts: Pick<FontFaceSet, 'check'> | undefined = typeof document !== 'undefined'
    ? document.fonts
    : undefined,
  sample: string = GLYPH_SAMPLE,
): boolean {
  if (!fonts) return false;
  try {
    return fonts.check(`32px ${GLYPH_FAMILY}`, sample);
  } catch {
    return false;
  }
}

/**
 * Whether a batch of newly loaded faces (what a `loadingdone` event lists) holds the glyph font. Text
 * set in the glyph font changes width only then; the interface faces loading, or failing to load with
 * no network, change nothing in it.
 */
export function holdsGlyphFace(faces: readonly Pick<FontFace, 'family'>[]): boolean {
  return faces.some((f) => f.family.replace(/^["']|["']$/g, '') === GLYPH_FAMILY);
}

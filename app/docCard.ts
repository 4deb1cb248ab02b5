/**
 * What a Docs card shows of a document. The preview is cut off at 82 px (two lines and a sliver of
 * the third at 30 px); drawing the whole text there would lay out every glyph of a long document at
 * each start, so the card draws only a prefix that fills the visible part, glyph for glyph the same.
 */
import { transliterate } from '../script';

/**
 * Glyphs that take room, more than the visible part of a preview can hold: three lines of the widest
 * card (1180 px less padding) at 4 px or more per glyph (the narrowest characters at 30 px).
 */
export const PREVIEW_GLYPHS = 1000;

/**
 * Tokens dropped from the end of a cut text: the reading of a token looks at most 13 characters ahead
 * (a spelling of up to six, a folded n or m, a spelling of up to six after it), and each token covers at
 * least one, so the tokens before the last 16 read the same as in the whole text.
 */
const UNSURE_TAIL = 16;
const FIRST_CUT = 2048;

/** Characters that take no room of their own: combining marks, format and control characters. */
const ZERO_WIDTH = /[\p{M}\p{Cf}\p{Cc}]/u;
const WHITE = /\s/;

/** Glyphs that take room; a run of white space counts once, as the preview collapses it. */
export function roomyGlyphs(glyphs: string): number {
  let n = 0;
  let white = false;
  for (const ch of glyphs) {
    if (WHITE.test(ch)) {
      if (!white) n += 1;
      white = true;
    } else {
      white = false;
      if (!ZERO_WIDTH.test(ch)) n += 1;
    }
  }
  return n;
}

/**
 * The glyph string a card previews: the whole text's glyphs when it is short, otherwise the glyphs of
 * a prefix, read exactly as in the whole text, with at least `PREVIEW_GLYPHS` glyphs that take room.
 * A single space for an empty text.
 */
export function previewGlyphs(latin: string): string {
  let cut = Math.min(latin.length, FIRST_CUT);
  for (;;) {
    const whole = cut >= latin.length;
    const tokens = transliterate(whole ? latin : latin.slice(0, cut));
    const sure = whole ? tokens.length : Math.max(0, tokens.length - UNSURE_TAIL);
    let glyphs = '';
    for (let i = 0; i < sure; i++) glyphs += tokens[i]!.g;
    if (whole || roomyGlyphs(glyphs) >= PREVIEW_GLYPHS) return glyphs || ' ';
    cut = Math.min(latin.length, cut * 2);
  }
}

/**
 * Mandombe → Latin: each glyph reads as the first spelling the tables give it. An apostrophe goes
 * between two readings that would otherwise merge into other glyphs when transliterated again.
 */
import { NCODA, PUNCT_CODES, SYL } from './tables';
import { toGlyphString } from './transliterate';

/** Code point → its one Latin reading: digits and punctuation, then plain glyphs, then coda glyphs. */
export const REVERSE_MAP: ReadonlyMap<number, string> = (() => {
  const m = new Map<number, string>();
  const add = (cp: number, reading: string): void => {
    if (!m.has(cp)) m.set(cp, reading);
  };
  for (const [ch, cp] of PUNCT_CODES) add(cp, ch);
  for (const [spelling, cp] of SYL) add(cp, spelling);
  for (const [spelling, cp] of NCODA) add(cp, spelling + 'n');
  return m;
})();

const LETTER = /\p{L}/u;
const startsWithLetter = (s: string): boolean => LETTER.test(String.fromCodePoint(s.codePointAt(0)!));
const endsWithLetter = (s: string): boolean => {
  const last = s.codePointAt(s.length - 1)!;
  // A low surrogate at the end belongs to a pair; read the whole character.
  const cp = last >= 0xdc00 && last <= 0xdfff && s.length > 1 ? s.codePointAt(s.length - 2)! : last;
  return LETTER.test(String.fromCodePoint(cp));
};

export function decodeMandombe(text: string | null | undefined): string {
  let out = '';
  let prevReading: string | null = null;
  let prevGlyph = '';
  for (const ch of text ?? '') {
    const reading = REVERSE_MAP.get(ch.codePointAt(0)!);
    if (reading === undefined) {
      out += ch;
      prevReading = null;
      continue;
    }
    if (
      prevReading !== null &&
      endsWithLetter(prevReading) &&
      startsWithLetter(reading) &&
      toGlyphString(prevReading + reading) !== prevGlyph + ch
    ) {
      out += "'";
    }
    out += reading;
    prevReading = reading;
    prevGlyph = ch;
  }
  return out;
}

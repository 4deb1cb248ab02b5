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

/** Dense index of each code point that has a reading, for the pair table below. */
const READING_INDEX: ReadonlyMap<number, number> = new Map([...REVERSE_MAP.keys()].map((cp, i) => [cp, i]));
const UNDECIDED = 0;
const JOIN = 1;
const SPLIT = 2;
/**
 * The apostrophe decision for each ordered pair of readable code points, made the first time the pair
 * is met: a long paste repeats few pairs, and the decision needs two transliterations. One byte a pair.
 */
let pairDecisions: Uint8Array | null = null;

function splitsPair(
  prevIndex: number,
  prevReading: string,
  prevGlyph: string,
  index: number,
  reading: string,
  glyph: string,
): boolean {
  pairDecisions ??= new Uint8Array(READING_INDEX.size * READING_INDEX.size);
  const slot = prevIndex * READING_INDEX.size + index;
  let d = pairDecisions[slot]!;
  if (d === UNDECIDED) {
    const split =
      endsWithLetter(prevReading) &&
      startsWithLetter(reading) &&
      toGlyphString(prevReading + reading) !== prevGlyph + glyph;
    d = split ? SPLIT : JOIN;
    pairDecisions[slot] = d;
  }
  return d === SPLIT;
}

export function decodeMandombe(text: string | null | undefined): string {
  let out = '';
  let prevReading: string | null = null;
  let prevGlyph = '';
  let prevIndex = -1;
  for (const ch of text ?? '') {
    const cp = ch.codePointAt(0)!;
    const reading = REVERSE_MAP.get(cp);
    if (reading === undefined) {
      out += ch;
      prevReading = null;
      continue;
    }
    const index = READING_INDEX.get(cp)!;
    if (prevReading !== null && splitsPair(prevIndex, prevReading, prevGlyph, index, reading, ch)) out += "'";
    out += reading;
    prevReading = reading;
    prevGlyph = ch;
    prevIndex = index;
  }
  return out;
}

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
const isLetter = (cp: number): boolean => LETTER.test(String.fromCodePoint(cp));

/** The readable code points in table order, with their readings and glyphs; a reading's index is its place here. */
const READABLE = [...REVERSE_MAP.entries()];
const READINGS: readonly string[] = READABLE.map(([, r]) => r);
const GLYPHS: readonly string[] = READABLE.map(([cp]) => String.fromCharCode(cp));
/** Reading index + 1 by UTF-16 unit (every readable code point is a single unit); 0 for none. */
const INDEX_BY_UNIT: Uint16Array = (() => {
  const t = new Uint16Array(0x10000);
  READABLE.forEach(([cp], i) => {
    if (cp > 0xffff) throw new Error(`reading of U+${cp.toString(16)} outside the basic plane`);
    t[cp] = i + 1;
  });
  return t;
})();
const STARTS_WITH_LETTER = 1;
const ENDS_WITH_LETTER = 2;
/** Whether each reading begins and ends with a letter. */
const LETTER_EDGES: Uint8Array = Uint8Array.from(
  READINGS,
  (r) =>
    (isLetter(r.codePointAt(0)!) ? STARTS_WITH_LETTER : 0) |
    (isLetter(r.codePointAt(r.length - 1)!) ? ENDS_WITH_LETTER : 0),
);

const UNDECIDED = 0;
const JOIN = 1;
const SPLIT = 2;
/**
 * The apostrophe decision for each ordered pair of readings, made the first time the pair is met: a long
 * paste repeats few pairs, and the decision needs two transliterations. One byte a pair.
 */
let pairDecisions: Uint8Array | null = null;

/** Whether two neighbouring readings need an apostrophe so that they transliterate back to their own glyphs. */
function splitsPair(prev: number, next: number): boolean {
  if (!(LETTER_EDGES[prev]! & ENDS_WITH_LETTER) || !(LETTER_EDGES[next]! & STARTS_WITH_LETTER)) return false;
  pairDecisions ??= new Uint8Array(READINGS.length * READINGS.length);
  const slot = prev * READINGS.length + next;
  let d = pairDecisions[slot]!;
  if (d === UNDECIDED) {
    d = toGlyphString(READINGS[prev]! + READINGS[next]!) !== GLYPHS[prev]! + GLYPHS[next]! ? SPLIT : JOIN;
    pairDecisions[slot] = d;
  }
  return d === SPLIT;
}

/**
 * Reads a text written in glyphs back into Latin. Characters without a reading (spaces, line breaks,
 * Latin letters, anything else) pass through unchanged and separate the readings on either side.
 */
export function decodeMandombe(text: string | null | undefined): string {
  const t = text ?? '';
  let out = '';
  let prev = -1;
  let passStart = 0;
  for (let i = 0; i < t.length; i++) {
    const index = INDEX_BY_UNIT[t.charCodeAt(i)]! - 1;
    if (index < 0) {
      prev = -1;
      continue;
    }
    if (passStart < i) out += t.slice(passStart, i);
    passStart = i + 1;
    if (prev >= 0 && splitsPair(prev, index)) out += "'";
    out += READINGS[index]!;
    prev = index;
  }
  return passStart < t.length ? out + t.slice(passStart) : out;
}

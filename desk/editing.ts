/**
 * Pure text operations of the desktop editor: caret moves by code point and by line, word prefixes
 * before the caret, and accepting a suggestion. Offsets count UTF-16 code units, as the text area does.
 */

const isHigh = (c: number): boolean => c >= 0xd800 && c <= 0xdbff;
const isLow = (c: number): boolean => c >= 0xdc00 && c <= 0xdfff;

/** `offset` moved off the middle of a surrogate pair (to the pair's start); clamped to the text. */
export function snapToCodePoint(text: string, offset: number): number {
  const p = Math.max(0, Math.min(text.length, offset));
  return p > 0 && p < text.length && isLow(text.charCodeAt(p)) && isHigh(text.charCodeAt(p - 1)) ? p - 1 : p;
}

/** The offset one code point before `p` (0 stays 0). */
export function prevCodePoint(text: string, p: number): number {
  if (p <= 0) return 0;
  const q = p - 1;
  return q > 0 && isLow(text.charCodeAt(q)) && isHigh(text.charCodeAt(q - 1)) ? q - 1 : q;
}

/** The offset one code point after `p` (the end stays the end). */
export function nextCodePoint(text: string, p: number): number {
  if (p >= text.length) return text.length;
  return isHigh(text.charCodeAt(p)) && isLow(text.charCodeAt(p + 1)) ? p + 2 : p + 1;
}

/**
 * Where a left or right move puts the caret: from the selection's start when moving left, from its
 * end when moving right, one code point further.
 */
export function moveCaret(text: string, start: number, end: number, dir: -1 | 1): number {
  return dir < 0 ? prevCodePoint(text, start) : nextCodePoint(text, end);
}

/** The caret one line up or down from `p`, keeping the column where the target line is long enough. */
export function lineMove(text: string, p: number, dir: -1 | 1): number {
  const lineStart = text.lastIndexOf('\n', p - 1) + 1;
  const column = p - lineStart;
  if (dir < 0) {
    if (lineStart === 0) return 0;
    const prevStart = text.lastIndexOf('\n', lineStart - 2) + 1;
    return snapToCodePoint(text, Math.min(prevStart + column, lineStart - 1));
  }
  const nl = text.indexOf('\n', p);
  if (nl < 0) return text.length;
  const nextStart = nl + 1;
  const following = text.indexOf('\n', nextStart);
  const nextEnd = following < 0 ? text.length : following;
  return snapToCodePoint(text, Math.min(nextStart + column, nextEnd));
}

const LETTER = /\p{L}/u;
/** The character (code point) that starts at `p`, or ''. */
function charAt(text: string, p: number): string {
  const cp = text.codePointAt(p);
  return cp === undefined ? '' : String.fromCodePoint(cp);
}

/** Longest fragment looked at before the caret. */
const MAX_FRAGMENT = 256;
const FRAGMENT = /\p{L}+(?:['\u2019]\p{L}+)*['\u2019]?$/u;

/**
 * The word fragment that ends at `caret`: letters with inner apostrophes, optionally ending in one
 * apostrophe. Empty when the caret stands inside a word (a letter follows it).
 */
export function wordPrefix(text: string, caret: number): string {
  const p = snapToCodePoint(text, caret);
  if (LETTER.test(charAt(text, p))) return '';
  const before = text.slice(Math.max(0, p - MAX_FRAGMENT), p);
  const m = FRAGMENT.exec(before);
  return m ? m[0] : '';
}

/** Number of code points of `s`. */
export function codePoints(s: string): number {
  let n = 0;
  for (let i = 0; i < s.length; i++)
    if (!isLow(s.charCodeAt(i)) || i === 0 || !isHigh(s.charCodeAt(i - 1))) n++;
  return n;
}

/** `word` with its first character upper-cased when `prefix` begins with an upper-case letter. */
export function casedLike(prefix: string, word: string): string {
  const first = charAt(prefix, 0);
  if (first === '' || first === first.toLowerCase() || first !== first.toUpperCase()) return word;
  const w = charAt(word, 0);
  return w.toUpperCase() + word.slice(w.length);
}

/** A text edit: replace [from, to) by `insert`. */
export interface TextEdit {
  from: number;
  to: number;
  insert: string;
}

/**
 * Accepting a suggested word at the caret: the word fragment that ends at the caret is replaced by the
 * word (its first letter upper-cased after an upper-case fragment). Null when the fragment no longer
 * leads to the word, or already is it: the text or the caret changed since the word was offered.
 */
export function suggestionEdit(text: string, caret: number, word: string): TextEdit | null {
  const prefix = wordPrefix(text, caret);
  const lower = prefix.toLowerCase();
  if (prefix === '' || !word.startsWith(lower) || word === lower) return null;
  const to = snapToCodePoint(text, caret);
  return { from: to - prefix.length, to, insert: casedLike(prefix, word) };
}

/**
 * Latin → Mandombe: cuts a Latin text into glyph tokens. Greedy longest match over the syllable table,
 * with a following n or m folded in as a nasal coda when it starts no syllable of its own.
 * Runs on the whole document after every keystroke, so the hot loop works on code units and a trie:
 * no substring or regular expression per position.
 */
import { HUE_BY_CODE_POINT, NCODA, PUNCT_CODES, SYL } from './tables';

export type GlyphKind = 'zita' | 'pua' | 'sp' | 'nl' | 'brk' | 'flag' | 'lit';

export interface GlyphToken {
  /** What to draw. */
  g: string;
  /** The source text the token covers, as typed ("space" and "line break" for white space). */
  latin: string;
  kind: GlyphKind;
  /** Code point drawn ("zita" and "pua" only; 46 for the full stop). */
  cp?: number;
  /** Group hue of `cp`, where it has one. */
  hue?: number;
  /** Present, and true, only on a zita that folded a nasal coda. */
  coda?: true;
  /** Offset of the token's first character in the source text, in UTF-16 code units. */
  at: number;
}

export interface NormalizedLatin {
  /** The normalised text. */
  w: string;
  /** pos[k] is the source offset of w[k]; one extra last element holds the source length. */
  pos: number[];
}

/** The longest syllable spelling at an index of a normalised text. */
export interface SyllableMatch {
  key: string;
  cp: number;
  len: number;
}

const MAX_SPELLING = 6;
const NEWLINE = 0x0a;
const APOSTROPHE = 0x27;
const RIGHT_QUOTE = 0x2019;
const CEDILLA = 0x0327;
const N = 0x6e;
const M = 0x6d;

const isCombining = (c: number): boolean => c >= 0x300 && c <= 0x36f;
const isPlainVowel = (c: number): boolean =>
  c === 0x61 || c === 0x65 || c === 0x69 || c === 0x6f || c === 0x75;

// ---- per-code-unit character facts, computed once per unit on first sight ----

const NOT_YET = -1;
/** Normalised form of a code unit outside context (lower case, open vowels, accents stripped). */
const unitMap = new Int32Array(0x10000).fill(NOT_YET);
/** 1 = Unicode letter, 2 = not a letter. */
const letterMap = new Uint8Array(0x10000);

function mapUnit(u: number): number {
  let m = unitMap[u]!;
  if (m !== NOT_YET) return m;
  const lower = String.fromCharCode(u).toLowerCase();
  m = lower.length === 1 ? lower.charCodeAt(0) : u;
  if (m === 0x025b)
    m = 0x65; // ɛ → e
  else if (m === 0x0254)
    m = 0x6f; // ɔ → o
  else if (!isCombining(m)) {
    const d = String.fromCharCode(m).normalize('NFD');
    if (d.length > 1 && isPlainVowel(d.charCodeAt(0))) {
      let marksOnly = true;
      for (let i = 1; i < d.length; i++) {
        const c = d.charCodeAt(i);
        if (!isCombining(c) || c === CEDILLA) marksOnly = false;
      }
      if (marksOnly) m = d.charCodeAt(0);
    }
  }
  unitMap[u] = m;
  return m;
}

const LETTER = /^\p{L}$/u;
function isLetterUnit(c: number): boolean {
  let f = letterMap[c]!;
  if (f === 0) {
    f = LETTER.test(String.fromCharCode(c)) ? 1 : 2;
    letterMap[c] = f;
  }
  return f === 1;
}

/** White space other than the newline: the characters of the JavaScript \s class. */
const SPACE = /^\s$/;
const spaceMap = new Uint8Array(0x10000);
function isSpaceUnit(c: number): boolean {
  let f = spaceMap[c]!;
  if (f === 0) {
    f = SPACE.test(String.fromCharCode(c)) ? 1 : 2;
    spaceMap[c] = f;
  }
  return f === 1;
}

/** Normalises into code unit buffers; `count` units of `codes` are valid, `pos` has count + 1. */
function normalizeUnits(text: string): { codes: Uint16Array; pos: Int32Array; count: number } {
  const len = text.length;
  const codes = new Uint16Array(len);
  const pos = new Int32Array(len + 1);
  let n = 0;
  for (let i = 0; i < len; i++) {
    const u = text.charCodeAt(i);
    const m = u < 0x80 ? (u >= 0x41 && u <= 0x5a ? u + 0x20 : u) : mapUnit(u);
    if (isCombining(m) && m !== CEDILLA && n > 0 && isPlainVowel(codes[n - 1]!)) continue;
    codes[n] = m;
    pos[n] = i;
    n++;
  }
  pos[n] = len;
  return { codes, pos, count: n };
}

export function normalizeLatin(text: string | null | undefined): NormalizedLatin {
  const { codes, pos, count } = normalizeUnits(text ?? '');
  let w = '';
  const CHUNK = 8192;
  for (let i = 0; i < count; i += CHUNK) {
    w += String.fromCharCode(...codes.subarray(i, Math.min(count, i + CHUNK)));
  }
  return { w, pos: Array.from(pos.subarray(0, count + 1)) };
}

// ---- the spelling trie ----

/** A trie over the spellings of SYL; each node knows its SYL and NCODA code points (or -1). */
class SpellingTrie {
  private readonly alphabet = new Int16Array(0x10000).fill(-1);
  private readonly width: number;
  private readonly next: Int32Array;
  readonly plain: Int32Array;
  readonly coda: Int32Array;
  readonly keys: string[];
  /** Each spelling followed by n and by m: the usual source of a coda token. */
  readonly keysN: string[];
  readonly keysM: string[];

  constructor(spellings: ReadonlyMap<string, number>, codas: ReadonlyMap<string, number>) {
    let width = 0;
    let nodes = 1;
    for (const key of spellings.keys()) {
      nodes += key.length;
      for (let i = 0; i < key.length; i++) {
        const c = key.charCodeAt(i);
        if (this.alphabet[c] === -1) this.alphabet[c] = width++;
      }
    }
    this.width = width;
    this.next = new Int32Array(nodes * width).fill(-1);
    this.plain = new Int32Array(nodes).fill(-1);
    this.coda = new Int32Array(nodes).fill(-1);
    this.keys = new Array<string>(nodes).fill('');
    this.keysN = new Array<string>(nodes).fill('');
    this.keysM = new Array<string>(nodes).fill('');
    let used = 1;
    for (const [key, cp] of spellings) {
      let node = 0;
      for (let i = 0; i < key.length; i++) {
        const slot = node * width + this.alphabet[key.charCodeAt(i)]!;
        if (this.next[slot] === -1) this.next[slot] = used++;
        node = this.next[slot]!;
      }
      this.plain[node] = cp;
      this.coda[node] = codas.get(key) ?? -1;
      this.keys[node] = key;
      this.keysN[node] = key + 'n';
      this.keysM[node] = key + 'm';
    }
  }

  /** The child of a node along one code unit, or -1. */
  step(node: number, c: number): number {
    const a = this.alphabet[c]!;
    return a < 0 ? -1 : this.next[node * this.width + a]!;
  }

  /**
   * Longest spelling starting at k: returns node * 8 + length, or 0 when none matches.
   * (Spellings are at most six units long, so the length fits in three bits.)
   */
  longest(codes: ArrayLike<number>, count: number, k: number): number {
    const end = Math.min(count, k + MAX_SPELLING);
    let node = 0;
    let best = 0;
    for (let i = k; i < end; i++) {
      node = this.step(node, codes[i]!);
      if (node < 0) break;
      if (this.plain[node]! >= 0) best = node * 8 + (i - k + 1);
    }
    return best;
  }

  /** Whether an n or m at k folds into the syllable before it: it begins no spelling of two or more units. */
  foldsAt(codes: ArrayLike<number>, count: number, k: number): boolean {
    if (k >= count) return false;
    const c = codes[k]!;
    if (c !== N && c !== M) return false;
    const end = Math.min(count, k + MAX_SPELLING);
    let node = this.step(0, c);
    for (let i = k + 1; i < end && node >= 0; i++) {
      node = this.step(node, codes[i]!);
      if (node >= 0 && this.plain[node]! >= 0) return false;
    }
    return true;
  }
}

const trie = new SpellingTrie(SYL, NCODA);

/** The code units of w from k, at most n of them (the helpers below look at a few units only). */
function unitsAt(w: string, k: number, n: number): Uint16Array {
  const units = new Uint16Array(Math.max(0, Math.min(w.length, k + n) - k));
  for (let i = 0; i < units.length; i++) units[i] = w.charCodeAt(k + i);
  return units;
}

function breaksAt(codes: ArrayLike<number>, count: number, k: number): boolean {
  const c = codes[k];
  if (c !== APOSTROPHE && c !== RIGHT_QUOTE) return false;
  return k > 0 && k + 1 < count && isLetterUnit(codes[k - 1]!) && isLetterUnit(codes[k + 1]!);
}

export function isWordBreak(w: string, k: number): boolean {
  if (k <= 0 || k >= w.length) return false;
  const units = unitsAt(w, k - 1, 3);
  return breaksAt(units, units.length, 1);
}

export function longestSyllableAt(w: string, k: number): SyllableMatch | undefined {
  if (k < 0 || k >= w.length) return undefined;
  const units = unitsAt(w, k, MAX_SPELLING);
  const found = trie.longest(units, units.length, 0);
  if (found === 0) return undefined;
  const node = found >> 3;
  return { key: trie.keys[node]!, cp: trie.plain[node]!, len: found & 7 };
}

export function isNasalCoda(w: string, k: number): boolean {
  if (k < 0) return false;
  const units = unitsAt(w, k, MAX_SPELLING);
  return trie.foldsAt(units, units.length, 0);
}

// ---- tokens ----

const PUNCT_BY_UNIT = new Int32Array(0x80).fill(-1);
for (const [ch, cp] of PUNCT_CODES) PUNCT_BY_UNIT[ch.charCodeAt(0)] = cp;

/** Glyph characters and hues by code point, over the private-use block that holds every glyph. */
const PUA_BASE = 0xe000;
const PUA_SIZE = 0x800;
const glyphChars: string[] = Array.from({ length: PUA_SIZE }, (_, i) => String.fromCharCode(PUA_BASE + i));
const hues = new Int16Array(PUA_SIZE).fill(-1);
for (const [cp, hue] of HUE_BY_CODE_POINT) hues[cp - PUA_BASE] = hue;

const glyphChar = (cp: number): string =>
  cp >= PUA_BASE && cp < PUA_BASE + PUA_SIZE ? glyphChars[cp - PUA_BASE]! : String.fromCharCode(cp);

/**
 * The source text under normalised units [k, e). When the source is exactly the normalised spelling
 * (lower case, nothing dropped) the table's own string is returned instead of a fresh slice.
 */
function sourceOf(
  src: string,
  codes: Uint16Array,
  pos: Int32Array,
  k: number,
  e: number,
  spelling: string,
): string {
  const from = pos[k]!;
  if (pos[e]! - from !== e - k) return src.slice(from, pos[e]);
  for (let i = k; i < e; i++) if (src.charCodeAt(from + i - k) !== codes[i]) return src.slice(from, pos[e]);
  return spelling;
}

function zita(cp: number, latin: string, at: number, coda: boolean): GlyphToken {
  const g = glyphChars[cp - PUA_BASE]!;
  const h = hues[cp - PUA_BASE]!;
  const hue = h < 0 ? undefined : h;
  // Each token shape is written as one literal, so no token changes shape after it is made.
  if (coda) {
    return hue === undefined
      ? { g, latin, kind: 'zita', cp, coda: true, at }
      : { g, latin, kind: 'zita', cp, hue, coda: true, at };
  }
  if (hue === undefined) return { g, latin, kind: 'zita', cp, at };
  return { g, latin, kind: 'zita', cp, hue, at };
}

export function transliterate(text: string | null | undefined): GlyphToken[] {
  const src = text ?? '';
  const { codes, pos, count } = normalizeUnits(src);
  // At most one token per normalised unit: filled in place, trimmed at the end.
  const out: GlyphToken[] = new Array<GlyphToken>(count);
  let n = 0;
  let k = 0;
  while (k < count) {
    const c = codes[k]!;
    const at = pos[k]!;
    if (c === NEWLINE) {
      out[n++] = { g: '\n', latin: 'line break', kind: 'nl', at };
      k += 1;
    } else if (isSpaceUnit(c)) {
      out[n++] = { g: ' ', latin: 'space', kind: 'sp', at };
      k += 1;
    } else if (breaksAt(codes, count, k)) {
      out[n++] = { g: '', latin: src.slice(at, pos[k + 1]), kind: 'brk', at };
      k += 1;
    } else if (c < 0x80 && PUNCT_BY_UNIT[c]! >= 0) {
      const cp = PUNCT_BY_UNIT[c]!;
      out[n++] = { g: glyphChar(cp), latin: src.slice(at, pos[k + 1]), kind: 'pua', cp, at };
      k += 1;
    } else {
      const found = trie.longest(codes, count, k);
      if (found !== 0) {
        const node = found >> 3;
        const e = k + (found & 7);
        const codaCp = trie.coda[node]!;
        if (codaCp >= 0 && trie.foldsAt(codes, count, e)) {
          const spelling = codes[e] === N ? trie.keysN[node]! : trie.keysM[node]!;
          out[n++] = zita(codaCp, sourceOf(src, codes, pos, k, e + 1, spelling), at, true);
          k = e + 1;
        } else {
          out[n++] = zita(trie.plain[node]!, sourceOf(src, codes, pos, k, e, trie.keys[node]!), at, false);
          k = e;
        }
      } else {
        const raw = src.slice(at, pos[k + 1]);
        out[n++] = { g: raw, latin: raw, kind: isLetterUnit(c) ? 'flag' : 'lit', at };
        k += 1;
      }
    }
  }
  out.length = n;
  return out;
}

/** The glyphs of a text joined into one string. */
export function toGlyphString(text: string | null | undefined): string {
  let s = '';
  for (const t of transliterate(text)) s += t.g;
  return s;
}

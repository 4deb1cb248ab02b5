/**
 * A plain second reading of the transliteration rules: one substring and one map lookup per candidate
 * length, no tries, no tables per code unit. Too slow for the editor; it is the yardstick that
 * `transliterate` is checked against (token by token) and measured against.
 */
import { NCODA, PUNCT_CODES, SYL } from './tables';
import { normalizeLatin } from './transliterate';

/** What the reference gives for each token: the fields that say what was read where. */
export interface ReferenceToken {
  kind: string;
  latin: string;
  cp?: number;
  at: number;
}

const LONGEST = 6;

export function referenceTransliterate(text: string): ReferenceToken[] {
  const { w, pos } = normalizeLatin(text);
  const out: ReferenceToken[] = [];
  const isLetter = (ch: string | undefined): boolean => ch !== undefined && /\p{L}/u.test(ch);
  const latin = (a: number, b: number): string => text.slice(pos[a], pos[b]);
  const longest = (k: number, shortest: number): number => {
    for (let n = Math.min(LONGEST, w.length - k); n >= shortest; n--) if (SYL.has(w.substr(k, n))) return n;
    return 0;
  };
  let k = 0;
  while (k < w.length) {
    const ch = w[k]!;
    const at = pos[k]!;
    if (ch === '\n') {
      out.push({ kind: 'nl', latin: 'line break', at });
      k++;
    } else if (/\s/.test(ch)) {
      out.push({ kind: 'sp', latin: 'space', at });
      k++;
    } else if ((ch === "'" || ch === '\u2019') && isLetter(w[k - 1]) && isLetter(w[k + 1])) {
      out.push({ kind: 'brk', latin: latin(k, k + 1), at });
      k++;
    } else if (PUNCT_CODES.has(ch)) {
      out.push({ kind: 'pua', latin: latin(k, k + 1), cp: PUNCT_CODES.get(ch)!, at });
      k++;
    } else {
      const len = longest(k, 1);
      if (len === 0) {
        out.push({ kind: isLetter(ch) ? 'flag' : 'lit', latin: latin(k, k + 1), at });
        k++;
        continue;
      }
      const key = w.substr(k, len);
      const e = k + len;
      // An n or m after the syllable folds in as a coda when it starts no spelling of two or more units.
      const folds = (w[e] === 'n' || w[e] === 'm') && longest(e, 2) === 0;
      if (NCODA.has(key) && folds) {
        out.push({ kind: 'zita', latin: latin(k, e + 1), cp: NCODA.get(key)!, at });
        k = e + 1;
      } else {
        out.push({ kind: 'zita', latin: latin(k, e), cp: SYL.get(key)!, at });
        k = e;
      }
    }
  }
  return out;
}

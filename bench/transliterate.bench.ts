/**
 * Transliteration speed on 1 MB of mixed text, against a plain substring-lookup version of the same
 * rules kept here as the baseline.
 */
import { NCODA, PUNCT_CODES, SYL, normalizeLatin, transliterate } from '../script';

const PIECES = [
  'kua',
  'Mbote',
  'mama',
  'nsango',
  'nini',
  'bantu',
  'kinsh',
  'Kúa',
  'kı',
  'ntshua',
  'bank',
  "ku'a",
  'chan',
  'xan',
  'ça',
  'ssa',
  'qua',
  'hello',
  'ɛlɔ',
  'ki\u0301a',
  'the',
  'zrú',
  'ñandu',
  'ŋ',
  '2024',
  ',',
  '.',
  '!',
  '?',
  ';',
  ':',
  'mbanza',
  'kongo',
  'lingála',
  'ẽ',
  '😀',
];
const SEPARATORS = [' ', ' ', ' ', ' ', '\n', '\t', ' '];

function mixedText(bytes: number): string {
  let seed = 7;
  const rand = (n: number): number => {
    seed = (seed * 1103515245 + 12345) & 0x7fffffff;
    return seed % n;
  };
  const parts: string[] = [];
  let size = 0;
  while (size < bytes) {
    const piece = PIECES[rand(PIECES.length)]! + SEPARATORS[rand(SEPARATORS.length)]!;
    parts.push(piece);
    size += Buffer.byteLength(piece);
  }
  return parts.join('');
}

/** The same conversion with a substring and a map lookup per candidate length. */
function baseline(text: string): { kind: string; latin: string; cp?: number }[] {
  const { w, pos } = normalizeLatin(text);
  const out: { kind: string; latin: string; cp?: number }[] = [];
  const isLetter = (ch: string | undefined): boolean => ch !== undefined && /\p{L}/u.test(ch);
  const latin = (a: number, b: number): string => text.slice(pos[a], pos[b]);
  let k = 0;
  while (k < w.length) {
    const ch = w[k]!;
    if (ch === '\n') {
      out.push({ kind: 'nl', latin: 'line break' });
      k++;
      continue;
    }
    if (/\s/.test(ch)) {
      out.push({ kind: 'sp', latin: 'space' });
      k++;
      continue;
    }
    if ((ch === "'" || ch === '\u2019') && isLetter(w[k - 1]) && isLetter(w[k + 1])) {
      out.push({ kind: 'brk', latin: latin(k, k + 1) });
      k++;
      continue;
    }
    const punct = PUNCT_CODES.get(ch);
    if (punct !== undefined) {
      out.push({ kind: 'pua', latin: ch, cp: punct });
      k++;
      continue;
    }
    let len = 0;
    for (let n = Math.min(6, w.length - k); n >= 1; n--) {
      if (SYL.has(w.substr(k, n))) {
        len = n;
        break;
      }
    }
    if (len === 0) {
      out.push({ kind: isLetter(ch) ? 'flag' : 'lit', latin: latin(k, k + 1) });
      k++;
      continue;
    }
    const key = w.substr(k, len);
    const e = k + len;
    let folds = w[e] === 'n' || w[e] === 'm';
    for (let n = Math.min(6, w.length - e); folds && n >= 2; n--) if (SYL.has(w.substr(e, n))) folds = false;
    if (NCODA.has(key) && folds) {
      out.push({ kind: 'zita', latin: latin(k, e + 1), cp: NCODA.get(key)! });
      k = e + 1;
    } else {
      out.push({ kind: 'zita', latin: latin(k, e), cp: SYL.get(key)! });
      k = e;
    }
  }
  return out;
}

function measure(
  fn: (text: string) => unknown[],
  text: string,
  rounds: number,
): { mbs: number; tokens: number } {
  let tokens = 0;
  for (let i = 0; i < 2; i++) tokens = fn(text).length; // warm-up
  const times: number[] = [];
  for (let i = 0; i < rounds; i++) {
    const t0 = performance.now();
    tokens = fn(text).length;
    times.push(performance.now() - t0);
  }
  times.sort((a, b) => a - b);
  const median = times[Math.floor(times.length / 2)]!;
  return { mbs: Buffer.byteLength(text) / 1e6 / (median / 1000), tokens };
}

/** What making that many token-shaped objects costs by itself: the floor under any list-of-records result. */
function allocationFloor(count: number): (text: string) => unknown[] {
  return (text) => {
    const out = new Array<unknown>(count);
    for (let i = 0; i < count; i++) out[i] = { g: text[0], latin: 'ka', kind: 'zita', cp: i, hue: 68, at: i };
    return out;
  };
}

const text = mixedText(1_000_000);
const ours = measure(transliterate, text, 15);
const base = measure(baseline, text, 5);
if (ours.tokens !== base.tokens) throw new Error(`token counts differ: ${ours.tokens} vs ${base.tokens}`);
const floor = measure(allocationFloor(ours.tokens), text, 15);
const bytes = Buffer.byteLength(text);
console.log(`text: ${bytes} bytes (UTF-8), ${text.length} code units, ${ours.tokens} tokens`);
console.log(`transliterate: ${ours.mbs.toFixed(1)} MB/s (median of 15)`);
console.log(`substring baseline: ${base.mbs.toFixed(1)} MB/s (median of 5)`);
console.log(`ratio: ${(ours.mbs / base.mbs).toFixed(1)}x`);
console.log(
  `allocation floor: ${ours.tokens} token objects alone take ${((bytes / 1e6 / floor.mbs) * 1000).toFixed(1)} ms ` +
    `(${floor.mbs.toFixed(1)} MB/s if nothing else were done)`,
);

/** Seeded sample texts for tests and benchmarks: the same seed always gives the same text. */

/** Words and marks of the kinds documents hold, with the tricky cases among them. */
export const SAMPLE_PIECES = [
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

/** A seeded pseudo-random source: the same seed gives the same numbers, from 0 up to below n. */
/** mulberry32: a small seeded generator of numbers in [0, 1), the same sequence everywhere. */
export function mulberry32(seed: number): () => number {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

export function seededRandom(seed: number): (n: number) => number {
  let s = seed;
  return (n) => {
    s = (s * 1103515245 + 12345) & 0x7fffffff;
    return s % n;
  };
}

/** About `bytes` bytes (UTF-8) of sample pieces and separators, the same for the same seed. */
export function mixedText(bytes: number, seed = 7): string {
  const rand = seededRandom(seed);
  const encoder = new TextEncoder();
  const parts: string[] = [];
  let size = 0;
  while (size < bytes) {
    const piece = SAMPLE_PIECES[rand(SAMPLE_PIECES.length)]! + SEPARATORS[rand(SEPARATORS.length)]!;
    parts.push(piece);
    size += encoder.encode(piece).length;
  }
  return parts.join('');
}

// The documents of the desktop editor's typing benchmark, the same in every engine: one document of
// `size` characters, written first (the current one), and 50 others of 10,000 characters, from a
// seeded mix of words, marks, letters with no zita and line breaks.
const PIECES = [
  'kua',
  'Mbote',
  'mama',
  'nsango',
  'nini',
  'bantu',
  'kinsh',
  'Kúa',
  'ntshua',
  'bank',
  "ku'a",
  'chan',
  'xan',
  'ssa',
  'qua',
  'hello',
  'ɛlɔ',
  'the',
  'zrú',
  'mbanza',
  'kongo',
  'lingála',
  '2024',
  ',',
  '.',
  '!',
  '?',
  ';',
  ':',
  '😀',
];
const SEPARATORS = [' ', ' ', ' ', ' ', ' ', ' ', '\n'];

function seeded(seed) {
  let s = seed;
  return (n) => {
    s = (s * 1103515245 + 12345) & 0x7fffffff;
    return s % n;
  };
}

/** Exactly `length` code units of sample text for `seed`, never ending inside a surrogate pair. */
export function sampleText(length, seed) {
  const rand = seeded(seed);
  let t = '';
  while (t.length < length) t += PIECES[rand(PIECES.length)] + SEPARATORS[rand(SEPARATORS.length)];
  t = t.slice(0, length);
  const last = t.charCodeAt(t.length - 1);
  return last >= 0xd800 && last <= 0xdbff ? t.slice(0, -1) + ' ' : t;
}

export const OTHER_DOCS = 50;
export const OTHER_SIZE = 10000;

/** The stored document list for one size: the measured document first, then the others. */
export function benchDocs(size) {
  const up = Date.UTC(2026, 0, 1);
  const docs = [{ id: 'bench', title: 'Bench', latin: sampleText(size, 1), up }];
  for (let i = 0; i < OTHER_DOCS; i++) {
    docs.push({
      id: `other${i}`,
      title: `Other ${i}`,
      latin: sampleText(OTHER_SIZE, 100 + i),
      up: up - 1000 * (i + 1),
    });
  }
  return docs;
}

/** The keys typed, in order: letters and spaces that make zita, with a line break now and then. */
export const BENCH_KEYS = 'mbote mama nsango kua bantu nini kongo lingala ';

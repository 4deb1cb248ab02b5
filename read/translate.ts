/**
 * The built-in phrasebook and the word-by-word translator: phrases first (longest first), then each
 * word looked up alone; words the phrasebook lacks stay in English and are flagged.
 */

export interface LanguageGroup {
  /** String-table key of the group's caption. */
  readonly key: 'afr' | 'oth';
  /** Language names, shown as they stand in every interface language. */
  readonly languages: readonly string[];
}

export const translationLanguages: readonly LanguageGroup[] = Object.freeze([
  { key: 'afr', languages: ['Kikongo', 'Lingala', 'Tshiluba', 'Kiswahili'] },
  { key: 'oth', languages: ['Français', 'Português', 'Español'] },
] as const);

const LANGUAGE_ORDER = translationLanguages.flatMap((g) => g.languages);

/** English key, then one translation per language in the order of `translationLanguages` ('' for none). */
const TABLE: readonly (readonly string[])[] = [
  ['hello', 'mbote', 'mbote', 'moyo', 'jambo', 'bonjour', 'ola', 'hola'],
  ['hi', 'mbote', 'mbote', 'moyo', 'jambo', 'salut', 'ola', 'hola'],
  [
    'good morning',
    'mbote ya menemene',
    'mbote ya ntongo',
    '',
    'habari za asubuhi',
    'bonjour',
    'bom dia',
    'buenos dias',
  ],
  ['thank you', 'matondo', 'matondi', 'tuasakidila', 'asante', 'merci', 'obrigado', 'gracias'],
  ['thanks', 'matondo', 'matondi', 'tuasakidila', 'asante', 'merci', 'obrigado', 'gracias'],
  ['friend', 'nkundi', 'moninga', 'mulunda', 'rafiki', 'ami', 'amigo', 'amigo'],
  ['water', 'maza', 'mai', 'mayi', 'maji', 'eau', 'agua', 'agua'],
  ['book', 'nkanda', 'buku', 'mukanda', 'kitabu', 'livre', 'livro', 'libro'],
  ['child', 'mwana', 'mwana', 'mwana', 'mtoto', 'enfant', 'crianca', 'nino'],
  ['mother', 'mama', 'mama', 'mamu', 'mama', 'mere', 'mae', 'madre'],
  ['father', 'tata', 'tata', 'tatu', 'baba', 'pere', 'pai', 'padre'],
  ['house', 'nzo', 'ndako', 'nzubu', 'nyumba', 'maison', 'casa', 'casa'],
  ['love', 'zola', 'bolingo', '', 'upendo', 'amour', 'amor', 'amor'],
  ['god', 'Nzambi', 'Nzambe', 'Nzambi', 'Mungu', 'Dieu', 'Deus', 'Dios'],
  ['name', 'nkumbu', 'nkombo', 'dina', 'jina', 'nom', 'nome', 'nombre'],
  ['day', 'lumbu', 'mokolo', 'dituku', 'siku', 'jour', 'dia', 'dia'],
  ['teacher', 'nlongi', 'molakisi', '', 'mwalimu', 'maitre', 'professor', 'maestro'],
  ['song', 'nkunga', 'nzembo', '', 'wimbo', 'chant', 'canto', 'canto'],
  ['word', 'mvovo', 'liloba', '', 'neno', 'mot', 'palavra', 'palabra'],
  ['yes', 'ingeta', 'ee', '', 'ndiyo', 'oui', 'sim', 'si'],
  ['no', 've', 'te', '', 'hapana', 'non', 'nao', 'no'],
  ['one', 'mosi', 'moko', 'umue', 'moja', 'un', 'um', 'uno'],
  ['two', 'zole', 'mibale', 'ibidi', 'mbili', 'deux', 'dois', 'dos'],
  ['three', 'tatu', 'misato', 'isatu', 'tatu', 'trois', 'tres', 'tres'],
  ['four', 'ya', 'minei', 'inai', 'nne', 'quatre', 'quatro', 'cuatro'],
  ['five', 'tanu', 'mitano', 'itanu', 'tano', 'cinq', 'cinco', 'cinco'],
];

/** Language name → (English key → translation), keys in table order. */
export const phrasebook: ReadonlyMap<string, ReadonlyMap<string, string>> = new Map(
  LANGUAGE_ORDER.map((lang, i) => [
    lang,
    new Map(TABLE.filter((row) => row[i + 1] !== '').map((row) => [row[0]!, row[i + 1]!] as const)),
  ]),
);

export interface Translation {
  /** The translated text, units joined by single blanks. */
  readonly latin: string;
  /** Words kept in English, each once, in order of first appearance. */
  readonly flags: readonly string[];
}

type Segment = { readonly text: string } | { readonly translation: string };

const EMPTY: ReadonlyMap<string, string> = new Map();

/**
 * Replaces the first occurrence of each phrase (keys with a blank, longest first) by its translation,
 * kept aside from the text so that nothing the user typed can open or close it.
 */
function phrasePass(text: string, book: ReadonlyMap<string, string>): Segment[] {
  const phrases = [...book.keys()].filter((k) => k.includes(' ')).sort((a, b) => b.length - a.length);
  let segments: Segment[] = [{ text }];
  for (const phrase of phrases) {
    const i = segments.findIndex((s) => 'text' in s && s.text.includes(phrase));
    if (i < 0) continue;
    const s = (segments[i] as { text: string }).text;
    const at = s.indexOf(phrase);
    segments = [
      ...segments.slice(0, i),
      { text: s.slice(0, at) },
      { translation: book.get(phrase)! },
      { text: s.slice(at + phrase.length) },
      ...segments.slice(i + 1),
    ];
  }
  return segments;
}

/** Translates `input` word by word into `language`; a language without a phrasebook translates nothing. */
export function translatePhrase(language: string, input: string): Translation {
  const book = phrasebook.get(language) ?? EMPTY;
  const out: string[] = [];
  const flags: string[] = [];
  const flagged = new Set<string>();
  for (const segment of phrasePass(input.trim().toLowerCase(), book)) {
    if ('translation' in segment) {
      out.push(...segment.translation.split(' '));
      continue;
    }
    for (const piece of segment.text.split(/\s+/)) {
      const word = piece.replace(/[^a-z']/g, '');
      if (word === '') continue;
      const t = book.get(word);
      if (t !== undefined) {
        out.push(t);
      } else {
        out.push(word);
        if (!flagged.has(word)) {
          flagged.add(word);
          flags.push(word);
        }
      }
    }
  }
  return { latin: out.join(' '), flags };
}

const TITLE_CHARS = 24;

/**
 * The title of a document opened from a translation: the language, " — " and the first 24 characters
 * of the input as typed, counted in code points (never half a surrogate pair), line breaks as spaces.
 */
export function translationTitle(language: string, input: string): string {
  const flat = input.replace(/\r\n|[\n\r\u2028\u2029]/g, ' ');
  return `${language} — ${Array.from(flat).slice(0, TITLE_CHARS).join('')}`;
}

/** The pack size shown while it installs: `pct` of 96 MB with one decimal at most. */
export function packMegabytes(pct: number): string {
  return String(Math.round(pct * 0.96 * 10) / 10);
}

/**
 * The fixed data of the script model: syllable and coda tables, consonant groups, vowels, tempo labels,
 * letter spellings, nasal prefixes, digits and punctuation, and the hue of each code point.
 * Everything is built once from rules.json, which the glyph font compiler reads too.
 */
import rules from './rules.json' with { type: 'json' };

export type Vowel = 'I' | 'U' | 'E' | 'O' | 'A';
/** A vowel choice of the input methods: one of the five vowels, or no vowel. */
export type VowelChoice = Vowel | 'NONE';

export interface ConsonantGroup {
  readonly n: string;
  readonly fam: string;
  readonly cons: readonly string[];
  readonly vk: readonly string[];
  readonly order: 'CV' | 'VC';
  readonly nv: string;
  readonly hue: number;
}

const hex = (s: string): number => parseInt(s, 16);

export const FIRST_SYLLABLE = hex(rules.firstSyllable);
export const FIRST_CODA = hex(rules.firstCoda);
export const MARK: number = hex(rules.mark);

export const VOWELS: readonly Vowel[] = Object.freeze(rules.vowels as Vowel[]);
export const TEMPO_LABELS: readonly string[] = Object.freeze([...rules.tempoLabels]);
export const NO_GROUP_HUE: number = rules.noGroupHue;

export const GROUPS: readonly ConsonantGroup[] = Object.freeze(
  rules.groups.map((g) =>
    Object.freeze({
      n: g.n,
      fam: g.fam,
      cons: Object.freeze([...g.cons]),
      vk: Object.freeze([...g.vk]),
      order: g.order as 'CV' | 'VC',
      nv: g.nv,
      hue: g.hue,
    }),
  ),
);

export const LETTER_SPELLINGS: ReadonlyMap<string, string> = new Map(Object.entries(rules.letterSpellings));
export const NASAL_PREFIXES: ReadonlyMap<string, string> = new Map(
  rules.nasalPrefixes.map(([from, to]) => [from as string, to as string]),
);
export const PUNCT_CODES: ReadonlyMap<string, number> = new Map(
  rules.punctuation.map(([ch, cp]) => [ch as string, hex(cp as string)]),
);

/** Every primary spelling, in code point order (the spelling at index n has code point FIRST_SYLLABLE + n). */
export const PRIMARY_SPELLINGS: readonly string[] = (() => {
  const longer: string[] = [];
  for (const row of rules.onsets) {
    const parts = row.parts === 'all' ? rules.vowelParts : (row.parts as string[]);
    const except = new Set<string>('except' in row ? (row.except as string[]) : []);
    for (const onset of row.onsets)
      for (const part of parts) if (!except.has(part)) longer.push(onset + part);
  }
  const byCodeUnits = (a: string, b: string): number => (a < b ? -1 : a > b ? 1 : 0);
  const single = [...rules.vowelParts.filter((p) => p.length === 1), ...rules.bareConsonants].sort(
    byCodeUnits,
  );
  return Object.freeze([...single, ...longer.sort(byCodeUnits)]);
})();

/** The aliases of the sh, tsh, nsh and ntsh kinds, each with its primary spelling, in table order. */
function prefixAliases(): [alias: string, primary: string][] {
  const out: [string, string][] = [];
  for (const { prefix, forms } of rules.prefixAliases) {
    for (const primary of PRIMARY_SPELLINGS) {
      if (!primary.startsWith(prefix)) continue;
      for (const form of forms) out.push([form + primary.slice(prefix.length), primary]);
    }
  }
  return out;
}

/** Latin spelling → code point of its plain glyph: primaries first, then their aliases. */
export const SYL: ReadonlyMap<string, number> = (() => {
  const m = new Map<string, number>();
  PRIMARY_SPELLINGS.forEach((s, i) => m.set(s, FIRST_SYLLABLE + i));
  const aliases = [...prefixAliases(), ...(rules.spellingAliases as [string, string][])];
  for (const [alias, primary] of aliases) m.set(alias, m.get(primary)!);
  return m;
})();

/** Latin spelling → code point of the same syllable with a folded nasal coda. */
export const NCODA: ReadonlyMap<string, number> = (() => {
  const m = new Map<string, number>();
  PRIMARY_SPELLINGS.filter((s) => s.length > 1).forEach((s, i) => m.set(s, FIRST_CODA + i));
  for (const [alias, primary] of prefixAliases()) m.set(alias, m.get(primary)!);
  return m;
})();

/** The spelling of a consonant letter: its own entry, or the letter in lower case. */
export function spellingOf(letter: string): string {
  return LETTER_SPELLINGS.get(letter) ?? letter.toLowerCase();
}

/** The first group whose consonants hold the letter (exact, upper case). */
export function groupOf(letter: string): ConsonantGroup | undefined {
  return GROUPS.find((g) => g.cons.includes(letter));
}

export function hasBareGlyph(letter: string): boolean {
  return SYL.has(spellingOf(letter));
}

/** A consonant's onset: its spelling, or its prenasalised form ("n" + spelling where no prefix is listed). */
export function onsetOf(letter: string, nasal: boolean): string {
  const s = spellingOf(letter);
  return nasal ? (NASAL_PREFIXES.get(s) ?? 'n' + s) : s;
}

/** Walks every key a group consonant can make: group, tempo, nasal flag, vowel suffix (VOWELS order, then none). */
function forEachGroupKey(visit: (group: number, tempo: number, key: string) => void): void {
  const suffixes = [...VOWELS.map((v) => v.toLowerCase()), ''];
  GROUPS.forEach((group, gi) =>
    group.cons.forEach((letter, tempo) => {
      for (const nasal of [false, true]) {
        const onset = onsetOf(letter, nasal);
        for (const suffix of suffixes) visit(gi, tempo, onset + suffix);
      }
    }),
  );
}

/** Code point → group hue, for the consonant syllables of the four groups (plain and coda forms). */
export const HUE_BY_CODE_POINT: ReadonlyMap<number, number> = (() => {
  const m = new Map<number, number>();
  forEachGroupKey((gi, _tempo, key) => {
    const hue = GROUPS[gi]!.hue;
    const plain = SYL.get(key);
    if (plain !== undefined) m.set(plain, hue);
    const coda = NCODA.get(key);
    if (coda !== undefined) m.set(coda, hue);
  });
  return m;
})();

export interface GlyphPlace {
  /** Index into GROUPS. */
  readonly group: number;
  /** Index into TEMPO_LABELS. */
  readonly tempo: number;
}

/** Code point → consonant group and tempo, for every plain and coda glyph built from a group consonant. */
export const glyphPlaces: ReadonlyMap<number, GlyphPlace> = (() => {
  const m = new Map<number, GlyphPlace>();
  forEachGroupKey((group, tempo, key) => {
    const place = Object.freeze({ group, tempo });
    const plain = SYL.get(key);
    if (plain !== undefined) m.set(plain, place);
    const coda = NCODA.get(key);
    if (coda !== undefined) m.set(coda, place);
  });
  return m;
})();

export function placeOf(cp: number | undefined | null): GlyphPlace | undefined {
  return cp == null ? undefined : glyphPlaces.get(cp);
}

export function hueOf(cp: number | undefined | null): number | undefined {
  return cp == null ? undefined : HUE_BY_CODE_POINT.get(cp);
}

/** The glyph of a digit or punctuation character (the full stop is itself). */
export function punctGlyph(ch: string): string {
  const cp = PUNCT_CODES.get(ch);
  return cp === undefined ? '' : String.fromCharCode(cp);
}

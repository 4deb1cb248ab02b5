import { NO_GROUP_HUE, SYL, VOWELS, groupOf, onsetOf, spellingOf, type VowelChoice } from './tables';

/** What an input method shows and inserts for one chosen syllable. */
export interface ComposedGlyph {
  /** The string to draw: one glyph character, or a legacy key pair, or the letter itself. */
  readonly g: string;
  /** The Latin spelling appended to the document. */
  readonly latin: string;
  readonly hue?: number;
}

/**
 * The glyph for a consonant letter, a vowel (or none) and the nasal flag. Falls back to the plain glyph
 * when no prenasalised form exists, and to the legacy two-key string when no glyph exists at all.
 */
export function composeSyllable(letter: string, vowel?: VowelChoice | null, nasal = false): ComposedGlyph {
  const group = groupOf(letter);
  const hue = group?.hue ?? NO_GROUP_HUE;
  const s = spellingOf(letter);
  const onset = onsetOf(letter, nasal);
  const v = vowel && vowel !== 'NONE' ? vowel.toLowerCase() : '';
  const key = onset + v;

  const cp = SYL.get(key) ?? SYL.get(onset) ?? (nasal ? (SYL.get(s + v) ?? SYL.get(s)) : undefined);
  if (cp !== undefined) return { g: String.fromCharCode(cp), latin: key, hue };
  if (!group) return { g: letter, latin: letter.toLowerCase() };

  const consonantKey = nasal ? letter.toLowerCase() : letter;
  const vowelIndex = v ? VOWELS.indexOf(vowel as (typeof VOWELS)[number]) : -1;
  const vowelKey = vowelIndex < 0 ? group.nv : group.vk[vowelIndex]!;
  const g = group.order === 'CV' ? consonantKey + vowelKey : vowelKey + consonantKey;
  return { g, latin: key, hue };
}

// The recogniser's candidates: every consonant syllable glyph of the script, in a fixed order.
import { GROUPS, VOWELS, composeSyllable, hasBareGlyph, type VowelChoice } from '../script';

export interface Candidate {
  glyph: string;
  latin: string;
}

/** Every consonant syllable of the script, plain forms before nasal fall-backs, no glyph twice. */
export function buildCandidates(): Candidate[] {
  const out: Candidate[] = [];
  const seen = new Set<string>();
  const choices: VowelChoice[] = [...VOWELS];
  for (const group of GROUPS)
    for (const letter of group.cons)
      for (const nasal of [false, true]) {
        const vowels: VowelChoice[] = hasBareGlyph(letter) ? ['NONE', ...choices] : choices;
        for (const vowel of vowels) {
          const { g, latin } = composeSyllable(letter, vowel, nasal);
          if (!g || seen.has(g)) continue;
          seen.add(g);
          out.push({ glyph: g, latin });
        }
      }
  return out;
}

/** The palette's cells: the consonant grid by group and tempo, the vowels, and digits with punctuation. */
import { GROUPS, PUNCT_CODES, SYL, composeSyllable, hasBareGlyph } from '../script';
import { onsetOf } from '../script/tables';

export interface PaletteCell {
  /** What a click inserts. */
  insert: string;
  /** The glyph shown; empty when the cell shows its label alone. */
  g: string;
  /** Group hue for consonants. */
  hue?: number;
  /** A small label under a glyph, a larger one alone. */
  small: boolean;
}

/**
 * Five rows of four consonant cells: row r holds the r-th consonant of each group, in group order.
 * With the nasal toggle on a cell inserts the nasal spelling; its glyph is the bare zita, shown only
 * when the letter has one or the toggle is on.
 */
export function consonantRows(nasal: boolean): PaletteCell[][] {
  return [0, 1, 2, 3, 4].map((r) =>
    GROUPS.map((group) => {
      const letter = group.cons[r]!;
      const bare = hasBareGlyph(letter);
      return {
        insert: onsetOf(letter, nasal),
        g: bare || nasal ? composeSyllable(letter, 'NONE', nasal).g : '',
        hue: group.hue,
        small: bare,
      };
    }),
  );
}

/** The five vowels, a e i o u, each with its own zita. */
export const VOWEL_CELLS: readonly PaletteCell[] = ['a', 'e', 'i', 'o', 'u'].map((v) => ({
  insert: v,
  g: String.fromCharCode(SYL.get(v)!),
  small: true,
}));

/** Digits and punctuation in table order, each inserting the character itself. */
export const PUNCT_CELLS: readonly PaletteCell[] = [...PUNCT_CODES].map(([ch, cp]) => ({
  insert: ch,
  g: String.fromCharCode(cp),
  small: true,
}));

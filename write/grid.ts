/**
 * The two-tap grid's arguments, worked out from the picked consonant, the nasal flag and the text:
 * the consonant grid (rows are tempos, columns the four groups), the vowel step and the two-vowel
 * continuations of the text's last syllable.
 */
import type { Strings } from '../app/strings';
import { groupInk, groupTint } from '../app/theme';
import {
  GROUPS,
  SYL,
  TEMPO_LABELS,
  VOWELS,
  composeSyllable,
  hasBareGlyph,
  spellingOf,
  type VowelChoice,
} from '../script';

export interface CvvOption {
  v: string;
  key: string;
}
export interface CvvOptions {
  stem: string;
  opts: CvvOption[];
}

const LOWER_LETTERS = /^[a-z]+$/;
const CONTINUING_VOWELS = ['a', 'e', 'i', 'o', 'u'];

/**
 * The two-vowel zita that continue the text's last syllable (ku → kua, kue, kuo, kuu), or null. The
 * stem is the longest ending of 5 to 2 letters a-z that ends in i or u, is a syllable of its own and
 * begins its syllable (no consonant letter before it).
 */
export function cvvOptions(text: string | null | undefined): CvvOptions | null {
  const t = (text ?? '').toLowerCase();
  for (const n of [5, 4, 3, 2]) {
    if (t.length < n) continue;
    const s = t.slice(-n);
    if (!LOWER_LETTERS.test(s) || !/[iu]$/.test(s) || !SYL.has(s)) continue;
    const before = t[t.length - n - 1];
    if (before !== undefined && /[a-z]/.test(before) && !'aeiou'.includes(before)) continue;
    const opts = CONTINUING_VOWELS.filter((v) => SYL.has(s + v)).map((v) => ({ v, key: s + v }));
    if (opts.length > 0) return { stem: s, opts };
  }
  return null;
}

/** The two famílias over their groups, each with the hue of its first group. */
export const FAMILIES: readonly { name: string; hue: number }[] = GROUPS.reduce<
  { name: string; hue: number }[]
>((out, g) => (out.some((f) => f.name === g.fam) ? out : [...out, { name: g.fam, hue: g.hue }]), []);

export interface GridCell {
  letter: string;
  glyph: string;
  label: string;
  hasBare: boolean;
  hue: number;
  bg: string;
  fg: string;
  selected: boolean;
  tap: () => void;
}
export interface GridRow {
  tempo: string;
  cells: GridCell[];
}
export interface VowelKey {
  vowel: VowelChoice;
  glyph: string;
  label: string;
  active: boolean;
  tap: () => void;
}
export interface CvvKey {
  glyph: string;
  label: string;
  tap: () => void;
}

/** Everything `GridKeyboard` draws, with the taps wired to the Write screen's edits. */
export interface GridArgs {
  stepLabel: string;
  nasal: boolean;
  onToggleNasal: () => void;
  famRow: { name: string; hue: number }[];
  alphaCols: { name: string; ink: string }[];
  consRows: GridRow[];
  hasCons: boolean;
  vowelKeys: VowelKey[];
  hasCvv: boolean;
  cvvStem: string;
  cvvStrip: CvvKey[];
  onSpace: () => void;
  onEnter: () => void;
  onBack: () => void;
  L: Strings;
}

/** What the grid can do to the Write screen. */
export interface GridActions {
  pick: (letter: string) => void;
  toggleNasal: () => void;
  /** The vowel step: compose the picked consonant with the vowel (the screen appends and clears). */
  vowel: (v: VowelChoice) => void;
  /** Replace the last `n` code units of the text with `text`. */
  replaceEnd: (n: number, text: string) => void;
  append: (text: string) => void;
  back: () => void;
}

const tempoName = (i: number): string =>
  i === 4 ? 'nz' : (TEMPO_LABELS[i]!.split(' · ')[1] ?? TEMPO_LABELS[i]!);
/** The glyph of a syllable spelling ('' when it has none). */
export const syllableGlyph = (spelling: string): string => {
  const cp = SYL.get(spelling);
  return cp === undefined ? '' : String.fromCharCode(cp);
};

/** The glyph a consonant key shows: bare, or with the vowel A for a letter that has no bare glyph. */
export function consonantGlyph(letter: string, nasal: boolean): string {
  return composeSyllable(letter, hasBareGlyph(letter) ? 'NONE' : 'A', nasal).g;
}

/**
 * The vowel step: the Latin to append when the picked consonant is completed with `v`, or null when
 * nothing happens (no consonant picked, or bare for a consonant without a bare glyph).
 */
export function vowelStep(picked: string | null, v: VowelChoice, nasal: boolean): string | null {
  if (!vowelActive(picked, v)) return null;
  const c = composeSyllable(picked!, v, nasal);
  return c.g ? c.latin : null;
}

/** A consonant written bare at once (the KIKAKU lock): its Latin, or null when it draws nothing. */
export function barePick(letter: string, nasal: boolean): string | null {
  const c = composeSyllable(letter, 'NONE', nasal);
  return c.g ? c.latin : null;
}

/** Whether a vowel key can complete the picked consonant. */
export function vowelActive(picked: string | null, v: VowelChoice): boolean {
  return picked !== null && (v !== 'NONE' || hasBareGlyph(picked));
}

export function gridArgs(
  state: { picked: string | null; nasal: boolean },
  text: string,
  L: Strings,
  act: GridActions,
  eink: boolean,
): GridArgs {
  const { picked, nasal } = state;
  const consRows: GridRow[] = [0, 1, 2, 3, 4].map((tempo) => ({
    tempo: tempoName(tempo),
    cells: GROUPS.map((g) => {
      const letter = g.cons[tempo]!;
      return {
        letter,
        glyph: consonantGlyph(letter, nasal),
        label: (nasal ? 'n' : '') + spellingOf(letter),
        hasBare: hasBareGlyph(letter),
        hue: g.hue,
        bg: groupTint(g.hue, eink),
        fg: groupInk(g.hue, eink),
        selected: letter === picked,
        tap: () => act.pick(letter),
      };
    }),
  }));
  const choices: VowelChoice[] = [...VOWELS, 'NONE'];
  const vowelKeys: VowelKey[] = choices.map((vowel) => {
    const active = vowelActive(picked, vowel);
    const tap = () => act.vowel(vowel);
    if (picked !== null) {
      const c = composeSyllable(picked, vowel, nasal);
      if (vowel === 'NONE') return { vowel, glyph: active ? c.g : '', label: L.bare, active, tap };
      return { vowel, glyph: c.g, label: c.latin, active, tap };
    }
    if (vowel === 'NONE') return { vowel, glyph: '', label: L.bare, active, tap };
    const v = vowel.toLowerCase();
    return { vowel, glyph: syllableGlyph(v), label: v, active, tap };
  });
  const cvv = cvvOptions(text);
  return {
    stepLabel: picked === null ? L.step1 : L.step2 + (nasal ? 'n' : '') + picked.toLowerCase(),
    nasal,
    onToggleNasal: act.toggleNasal,
    famRow: FAMILIES.map((f) => ({ ...f })),
    alphaCols: GROUPS.map((g) => ({ name: g.n, ink: groupInk(g.hue, eink) })),
    consRows,
    hasCons: picked !== null,
    vowelKeys,
    hasCvv: cvv !== null,
    cvvStem: cvv?.stem ?? '',
    cvvStrip: (cvv?.opts ?? []).map((o) => ({
      glyph: syllableGlyph(o.key),
      label: o.key,
      tap: () => act.replaceEnd(cvv!.stem.length, o.key),
    })),
    onSpace: () => act.append(' '),
    onEnter: () => act.append('\n'),
    onBack: act.back,
    L,
  };
}

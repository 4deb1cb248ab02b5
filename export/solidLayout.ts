// Where each solid of a text stands: seven characters of the glyph string to a row, rows 1.6 em
// apart, a 0.42 em gap for every character without an outline. Pure: the outline lookup is handed in.

/** Characters of the glyph string per row, whatever they are (a line feed takes a place too). */
export const ROW_LENGTH = 7;
/** Distance between rows, in em. */
export const ROW_STEP = 1.6;
/** Advance of a character without an outline, in em. */
export const GAP = 0.42;
/**
 * Most characters of the glyph string built as solids; a longer text builds its first part and says
 * so. Measured: 700 characters (100 rows) build in well under a second and still orbit smoothly with
 * software rendering (bench/solid).
 */
export const SOLID_CAP = 700;

export interface SolidPlacement {
  cp: number;
  /** Mesh name: "zita_" and the character's place in the glyph string, at least two digits. */
  name: string;
  x: number;
  row: number;
}

export interface SolidLayout {
  placed: SolidPlacement[];
  /** Characters of the glyph string that were laid out (all of them unless the cap cut the text). */
  laidOut: number;
  /** Characters of the glyph string in all. */
  total: number;
  /** Characters of the laid-out part that are not white space: the count the status line shows. */
  shown: number;
}

/** Code points that the glyph font draws as solids: digits and punctuation, the mark and the syllables. */
export function inSolidRange(cp: number): boolean {
  return (cp >= 0xe030 && cp <= 0xe03e) || (cp >= 0xe3ff && cp <= 0xe7b2);
}

/**
 * Lays out `glyphs` (a glyph string) as rows. `advanceOf` gives a code point's advance in em when the
 * font has an outline for it, null otherwise; only code points in the solid range are asked.
 */
export function layoutSolids(
  glyphs: string,
  advanceOf: (cp: number) => number | null,
  cap = SOLID_CAP,
): SolidLayout {
  const placed: SolidPlacement[] = [];
  let x = 0;
  let row = 0;
  let count = 0;
  let total = 0;
  let shown = 0;
  for (const ch of glyphs) {
    total++;
    if (count >= cap) continue;
    if (count > 0 && count % ROW_LENGTH === 0) {
      row++;
      x = 0;
    }
    count++;
    if (!/\s/u.test(ch)) shown++;
    const cp = ch.codePointAt(0)!;
    const advance = inSolidRange(cp) ? advanceOf(cp) : null;
    if (advance === null || !Number.isFinite(advance)) {
      x += GAP;
      continue;
    }
    placed.push({ cp, name: `zita_${String(count).padStart(2, '0')}`, x, row });
    x += advance;
  }
  return { placed, laidOut: count, total, shown };
}

export type FinishKey = 'clay' | 'ink' | 'bone' | 'brass';

export interface Finish {
  label: string;
  /** Swatch colour. */
  css: string;
  /** Material colour. */
  hex: number;
  rough: number;
  metal: number;
}

/** Surfaces of the solids, in swatch order: colour, roughness and metalness of a metal-roughness material. */
export const FINISHES: Readonly<Record<FinishKey, Finish>> = {
  clay: { label: 'clay', css: '#C97A45', hex: 0xc97a45, rough: 0.52, metal: 0.06 },
  ink: { label: 'ink', css: '#2A241D', hex: 0x2a241d, rough: 0.44, metal: 0.1 },
  bone: { label: 'bone', css: '#E5DED0', hex: 0xe5ded0, rough: 0.66, metal: 0.02 },
  brass: { label: 'brass', css: '#C9A227', hex: 0xc9a227, rough: 0.28, metal: 0.34 },
};

export const FINISH_KEYS = Object.keys(FINISHES) as FinishKey[];

/** The finish of `key`, clay for anything else. */
export function finishOf(key: string): Finish {
  return Object.hasOwn(FINISHES, key) ? FINISHES[key as FinishKey] : FINISHES.clay;
}

export type ViewKey = 'iso' | 'front' | 'top' | 'right' | 'left';
export type Direction = readonly [number, number, number];

/** Camera directions from the orbit target, in button order. */
export const VIEWS: readonly (readonly [ViewKey, Direction])[] = [
  ['iso', [1, 0.62, 1.25]],
  ['front', [0, 0, 1]],
  ['top', [0, 1, 0.001]],
  ['right', [1, 0, 0]],
  ['left', [-1, 0, 0]],
];

/** Extrusion depth in em: range, step and start. */
export const DEPTH = { min: 0.06, max: 1, step: 0.02, start: 0.3 } as const;

/** A depth from the slider, kept in range and on its steps (so that it can key a cache). */
export function clampDepth(value: number): number {
  if (!Number.isFinite(value)) return DEPTH.start;
  const steps = Math.round((Math.min(DEPTH.max, Math.max(DEPTH.min, value)) - DEPTH.min) / DEPTH.step);
  return Number((DEPTH.min + steps * DEPTH.step).toFixed(2));
}

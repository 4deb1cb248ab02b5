/**
 * Where a zita sits in the script: its consonant group, família and tempo. The Learn quiz, the table,
 * the desktop reader and the inspector all read a glyph's place from here.
 */
import { GROUPS, TEMPO_LABELS, glyphPlaces, groupOf, placeOf, type ConsonantGroup } from '../script';

export { glyphPlaces, placeOf };

/** A glyph's place, with the group record and tempo label already looked up. */
export interface ZitaPlace {
  /** Index into GROUPS. */
  readonly groupIndex: number;
  /** Index into TEMPO_LABELS (4 is Nzanza). */
  readonly tempoIndex: number;
  readonly group: ConsonantGroup;
  /** The group's família (`group.fam`). */
  readonly fam: string;
  /** The tempo label, for example "2º · 45°" or "Nzanza". */
  readonly tempo: string;
}

function makePlace(groupIndex: number, tempoIndex: number): ZitaPlace {
  const group = GROUPS[groupIndex]!;
  return Object.freeze({ groupIndex, tempoIndex, group, fam: group.fam, tempo: TEMPO_LABELS[tempoIndex]! });
}

/** Every (group, tempo) pair, built once: PLACES[group][tempo]. */
const PLACES: readonly (readonly ZitaPlace[])[] = GROUPS.map((g, gi) =>
  g.cons.map((_, t) => makePlace(gi, t)),
);

/** The place of a glyph's code point; undefined for an absent code point or one no group consonant makes. */
export function zitaPlace(cp: number | null | undefined): ZitaPlace | undefined {
  const p = placeOf(cp);
  return p && PLACES[p.group]![p.tempo];
}

/** The place of a consonant letter (upper case, as in a group's `cons`). */
export function letterPlace(letter: string): ZitaPlace | undefined {
  const group = groupOf(letter);
  if (!group) return undefined;
  return PLACES[GROUPS.indexOf(group)]![group.cons.indexOf(letter)];
}

/** The detail line of a place: família, group and tempo joined by " · "; empty without a place. */
export function placeDetail(place: ZitaPlace | undefined): string {
  return place ? [place.fam, place.group.n, place.tempo].join(' · ') : '';
}

// How a reading of synthetic handwriting compares with what was written: glyph groups, word breaks
// and the glyphs read, per word.
import type { Reading } from '../readHandwriting';
import type { PenStroke } from '../recognizer';

export interface LineScore {
  words: number;
  wordsGrouped: number;
  wordsRead: number;
  falseBreaks: number;
  missedBreaks: number;
  glyphsInGroupedWords: number;
  glyphsReadInGroupedWords: number;
}

/** How a reading of one written line compares with what was written. */
export function scoreLine(
  reading: Reading,
  line: { glyphOfStroke: number[]; wordStart: boolean[] },
  strokes: PenStroke[],
  latinOf: string[],
): LineScore {
  const glyphOf = new Map(strokes.map((s, i) => [s, line.glyphOfStroke[i]!]));
  const strokesOfGlyph = line.wordStart.map((_, g) => line.glyphOfStroke.filter((x) => x === g).length);
  // A group is exact when it holds all the strokes of one glyph and nothing else.
  const exactGroupOf = new Map<number, number>();
  reading.groups.forEach((group, gi) => {
    const glyphs = new Set(group.map((s) => glyphOf.get(s)!));
    if (glyphs.size === 1) {
      const g = [...glyphs][0]!;
      if (group.length === strokesOfGlyph[g]) exactGroupOf.set(g, gi);
    }
  });
  const score: LineScore = {
    words: 0,
    wordsGrouped: 0,
    wordsRead: 0,
    falseBreaks: 0,
    missedBreaks: 0,
    glyphsInGroupedWords: 0,
    glyphsReadInGroupedWords: 0,
  };
  reading.groups.forEach((group, gi) => {
    if (!reading.results[gi]!.spaceBefore) return;
    const g = glyphOf.get(group[0]!)!;
    const startsGlyph = group[0] === strokes[line.glyphOfStroke.indexOf(g)];
    if (!startsGlyph || !line.wordStart[g]) score.falseBreaks++;
  });
  const glyphs = line.wordStart.length;
  for (let first = 0; first < glyphs;) {
    let end = first + 1;
    while (end < glyphs && !line.wordStart[end]) end++;
    score.words++;
    let grouped = true;
    let read = true;
    for (let g = first; g < end; g++) {
      const gi = exactGroupOf.get(g);
      if (gi === undefined) {
        grouped = false;
        continue;
      }
      const space = reading.results[gi]!.spaceBefore;
      if (space !== (g === first && first > 0)) grouped = false;
      if (g === first && first > 0 && !space) score.missedBreaks++;
    }
    if (first > 0 && exactGroupOf.get(first) === undefined) {
      // Without an exact first group, the break counts as missed unless some group starts there with a space.
      const gi = reading.groups.findIndex((gr) => gr[0] === strokes[line.glyphOfStroke.indexOf(first)]);
      if (gi < 0 || !reading.results[gi]!.spaceBefore) score.missedBreaks++;
    }
    if (grouped) {
      score.wordsGrouped++;
      for (let g = first; g < end; g++) {
        const r = reading.results[exactGroupOf.get(g)!]!;
        score.glyphsInGroupedWords++;
        if (r.ranked[0]?.latin === latinOf[g]) score.glyphsReadInGroupedWords++;
        else read = false;
      }
      if (read) score.wordsRead++;
    }
    first = end;
  }
  return score;
}

export const emptyLineScore = (): LineScore => ({
  words: 0,
  wordsGrouped: 0,
  wordsRead: 0,
  falseBreaks: 0,
  missedBreaks: 0,
  glyphsInGroupedWords: 0,
  glyphsReadInGroupedWords: 0,
});

export function addLineScore(total: LineScore, s: LineScore): void {
  for (const k of Object.keys(total) as (keyof LineScore)[]) total[k] += s[k];
}

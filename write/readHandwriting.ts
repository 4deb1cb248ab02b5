// Reading handwriting as people write it. The strokes are grouped into glyphs and words with distances
// scaled to the size of the writing, and each group is ranked by shape: the drawing and every
// candidate's skeleton are compared as point sets, a quick estimate over all candidates first, then a
// full alignment of the leading ones. Without skeleton data, groups are ranked by overlap alone.
import {
  defaultThresholds,
  groupStrokes,
  rankCandidates,
  startsNewWord,
  type Candidate,
  type GroupResult,
  type GroupingThresholds,
  type PenStroke,
  type RecognizerModel,
} from './recognizer';
import {
  COARSE_SAMPLES,
  SAMPLES,
  defaultMatch,
  distanceGrid,
  matchShapes,
  pointSet,
  quickCost,
  type ShapeTemplates,
} from './shapeMatch';

/** The glyph groups the strokes were split into, and the reading of each. */
export interface Reading {
  groups: PenStroke[][];
  results: GroupResult[];
}

/** How many candidates the quick estimate passes on to the full comparison. */
export const LEADING = 8;

/** Gaps, as shares of the writing height, that part two glyphs and two words. */
export const GLYPH_GAP = 0.12;
export const WORD_GAP = 0.55;

/** Writing height used when the strokes give none (a line of taps): the pad's own scale. */
const FALLBACK_HEIGHT = 110;

/**
 * The size of the writing: the median height of the clusters that strokes overlapping in x form
 * (about one glyph each). Clusters without height (taps) do not count.
 */
export function writingHeight(strokes: readonly PenStroke[]): number {
  const boxes = strokes
    .filter((s) => s.points.length > 0)
    .map((s) => {
      let minY = Infinity;
      let maxY = -Infinity;
      for (const p of s.points) {
        minY = Math.min(minY, p.y);
        maxY = Math.max(maxY, p.y);
      }
      return { minX: s.minX, maxX: s.maxX, minY, maxY };
    })
    .sort((a, b) => a.minX - b.minX);
  const heights: number[] = [];
  let cur: (typeof boxes)[number] | null = null;
  for (const b of boxes) {
    if (cur && b.minX <= cur.maxX) {
      cur.maxX = Math.max(cur.maxX, b.maxX);
      cur.minY = Math.min(cur.minY, b.minY);
      cur.maxY = Math.max(cur.maxY, b.maxY);
      continue;
    }
    if (cur && cur.maxY > cur.minY) heights.push(cur.maxY - cur.minY);
    cur = { ...b };
  }
  if (cur && cur.maxY > cur.minY) heights.push(cur.maxY - cur.minY);
  if (heights.length === 0) return FALLBACK_HEIGHT;
  heights.sort((a, b) => a - b);
  return heights[heights.length >> 1]!;
}

/** The pad's time thresholds with the distance thresholds scaled to the writing. */
export function scaledThresholds(
  strokes: readonly PenStroke[],
  time: Pick<GroupingThresholds, 'pauseMs' | 'wordPauseMs'> = defaultThresholds,
): GroupingThresholds {
  const h = writingHeight(strokes);
  return {
    pauseMs: time.pauseMs,
    wordPauseMs: time.wordPauseMs,
    xGapPx: GLYPH_GAP * h,
    wordGapPx: WORD_GAP * h,
  };
}

/** The five best candidates for one glyph group by shape, best first. */
export function rankShapes(model: RecognizerModel, group: readonly PenStroke[]): Candidate[] {
  const shapes = model.shapes;
  const paths = group.map((s) => s.points).filter((p) => p.length > 0);
  if (!shapes || paths.length === 0) return rankCandidates(model, group);
  const quick = quickCosts(shapes, pointSet(paths, COARSE_SAMPLES));
  const leading = leadingOf(quick, LEADING);
  const drawn = pointSet(paths, SAMPLES);
  const cost = new Map<number, number>();
  for (const i of leading) cost.set(i, matchShapes(drawn, shapes.full[i]!, defaultMatch).cost);
  leading.sort((a, b) => cost.get(a)! - cost.get(b)! || a - b);
  // Fewer than five candidates with skeletons: the rest follow by the quick estimate.
  const order = leading.length >= 5 ? leading : leadingOf(quick, 5);
  return order.slice(0, 5).map((i) => model.candidates[i]!);
}

function quickCosts(shapes: ShapeTemplates, drawn: ReturnType<typeof pointSet>): Float64Array {
  const grid = distanceGrid(drawn, defaultMatch);
  const out = new Float64Array(shapes.coarse.length).fill(Infinity);
  shapes.coarse.forEach((t, i) => {
    if (t) out[i] = quickCost(drawn, grid, t, shapes.grids[i]!, defaultMatch);
  });
  return out;
}

/** Indices of the n lowest finite costs, lowest first (ties in list order). */
function leadingOf(costs: Float64Array, n: number): number[] {
  const idx: number[] = [];
  for (let i = 0; i < costs.length; i++) if (Number.isFinite(costs[i]!)) idx.push(i);
  idx.sort((a, b) => costs[a]! - costs[b]! || a - b);
  return idx.slice(0, n);
}

export function readGroups(model: RecognizerModel, strokes: readonly PenStroke[]): Reading {
  const thresholds = scaledThresholds(strokes);
  const groups = groupStrokes(strokes, thresholds);
  return {
    groups,
    results: groups.map((group, i) => ({
      ranked: rankShapes(model, group),
      pick: 0,
      spaceBefore: startsNewWord(groups, i, thresholds),
    })),
  };
}

export function readHandwriting(model: RecognizerModel, strokes: readonly PenStroke[]): GroupResult[] {
  return readGroups(model, strokes).results;
}

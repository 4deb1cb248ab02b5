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
  type Point,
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
  type PointSet,
  type ShapeTemplates,
} from './shapeMatch';

/** The glyph groups the strokes were split into, and the reading of each. */
export interface Reading {
  groups: PenStroke[][];
  results: GroupResult[];
}

/** How many candidates the quick estimate passes on to the full comparison. */
export const LEADING = 6;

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

/** Knobs of the grouping, in one place. */
export const tuning = {
  /** Cost of each glyph group, against the shape costs: below 0, a split is tried readily. */
  groupCost: -0.15,
  /** Weight of the mismatch between a group's height and its best candidate's at the writing size. */
  sizeWeight: 0.05,
  /** Candidates compared in full while grouping. */
  groupingLeading: 3,
  /** A stroke further right of its group than this (writing heights) never joins it. */
  maxJoinGap: 0.35,
  /** A stroke reaching further back into the group before it than this never starts a new glyph. */
  maxOverlap: 0.05,
  /** Widest group, in writing heights, and most strokes in one. */
  maxWidth: 2.2,
  maxStrokes: 8,
};

/** What comparing one group of strokes with the candidates has found so far. */
interface GroupShape {
  paths: Point[][];
  /** Candidates with skeletons, by the quick estimate. */
  quickOrder: number[];
  /** Full comparison costs of the candidates compared so far, and the drawing's point set for it. */
  cost: Map<number, number>;
  drawn: PointSet | null;
  /** The group's ink height and width, caller units. */
  height: number;
  width: number;
}

function compareGroup(shapes: ShapeTemplates, group: readonly PenStroke[]): GroupShape {
  const paths = group.map((s) => s.points).filter((p) => p.length > 0);
  let minY = Infinity;
  let maxY = -Infinity;
  let minX = Infinity;
  let maxX = -Infinity;
  for (const path of paths)
    for (const p of path) {
      minY = Math.min(minY, p.y);
      maxY = Math.max(maxY, p.y);
      minX = Math.min(minX, p.x);
      maxX = Math.max(maxX, p.x);
    }
  const coarse = pointSet(paths, COARSE_SAMPLES);
  const grid = distanceGrid(coarse, defaultMatch);
  const quick = new Float64Array(shapes.coarse.length);
  const quickOrder: number[] = [];
  shapes.coarse.forEach((t, i) => {
    if (!t) return;
    quick[i] = quickCost(coarse, grid, t, shapes.grids[i]!, defaultMatch);
    quickOrder.push(i);
  });
  quickOrder.sort((x, y) => quick[x]! - quick[y]! || x - y);
  return {
    paths,
    quickOrder,
    cost: new Map(),
    drawn: null,
    height: Math.max(0, maxY - minY),
    width: Math.max(0, maxX - minX),
  };
}

/** Compares the first `leading` candidates of the quick order in full (those not compared yet). */
function refine(shapes: ShapeTemplates, g: GroupShape, leading: number): void {
  for (const i of g.quickOrder.slice(0, leading)) {
    if (g.cost.has(i)) continue;
    g.drawn ??= pointSet(g.paths, SAMPLES);
    g.cost.set(i, matchShapes(g.drawn, shapes.full[i]!, defaultMatch).cost);
  }
}

/** Candidates fully compared, best first, then the others by the quick estimate. */
function ranking(g: GroupShape): number[] {
  const done = [...g.cost.keys()].sort((x, y) => g.cost.get(x)! - g.cost.get(y)! || x - y);
  return [...done, ...g.quickOrder.filter((i) => !g.cost.has(i))];
}

/** The five best candidates for one glyph group by shape, best first. */
export function rankShapes(model: RecognizerModel, group: readonly PenStroke[]): Candidate[] {
  const shapes = model.shapes;
  if (!shapes || !group.some((s) => s.points.length > 0)) return rankCandidates(model, group);
  const g = compareGroup(shapes, group);
  refine(shapes, g, LEADING);
  return ranking(g)
    .slice(0, 5)
    .map((i) => model.candidates[i]!);
}

/**
 * Splits strokes (with points, in drawing order) into glyph groups: of every way to cut the sequence
 * that the pauses and distances allow, the one whose groups look most like glyphs. Each group comes
 * with what comparing it found.
 */
function segment(
  shapes: ShapeTemplates,
  strokes: readonly PenStroke[],
  height: number,
  pauseMs: number,
): { group: PenStroke[]; shape: GroupShape }[] {
  const n = strokes.length;
  const best = new Float64Array(n + 1).fill(Infinity);
  const from = new Int32Array(n + 1);
  const found = new Map<number, GroupShape>();
  best[0] = 0;
  for (let i = 0; i < n; i++) {
    if (!Number.isFinite(best[i]!)) continue;
    let right = -Infinity;
    let left = Infinity;
    for (let j = i; j < n && j - i < tuning.maxStrokes; j++) {
      const s = strokes[j]!;
      if (j > i) {
        if (s.startT - strokes[j - 1]!.endT > pauseMs) break;
        if (s.minX - right > tuning.maxJoinGap * height) break;
      }
      right = Math.max(right, s.maxX);
      left = Math.min(left, s.minX);
      if (right - left > tuning.maxWidth * height) break;
      // A glyph cannot end here if the next stroke follows at once and reaches back into it.
      const next = strokes[j + 1];
      if (next && next.startT - s.endT <= pauseMs && next.minX < right - tuning.maxOverlap * height) continue;
      const g = compareGroup(shapes, strokes.slice(i, j + 1));
      refine(shapes, g, tuning.groupingLeading);
      found.set(i * (n + 1) + j + 1, g);
      const top = ranking(g)[0]!;
      const tplHeight = shapes.height[top] ?? 0;
      const size =
        g.height > 0 && tplHeight > 0
          ? Math.log(g.height / (tplHeight * height)) ** 2 * tuning.sizeWeight
          : 0;
      const c = best[i]! + g.cost.get(top)! + size + tuning.groupCost;
      if (c < best[j + 1]!) {
        best[j + 1] = c;
        from[j + 1] = i;
      }
    }
  }
  const out: { group: PenStroke[]; shape: GroupShape }[] = [];
  if (!Number.isFinite(best[n]!)) {
    // No cut passes the bounds (a glyph wider than any): fall back to grouping by gaps.
    for (const group of groupStrokes(strokes, scaledThresholds(strokes)))
      out.push({ group, shape: compareGroup(shapes, group) });
    return out;
  }
  for (let j = n; j > 0; j = from[j]!)
    out.unshift({ group: strokes.slice(from[j]!, j), shape: found.get(from[j]! * (n + 1) + j)! });
  return out;
}

/** The pause thresholds of the pad; the Boox import switches them off. */
export type Timing = Pick<GroupingThresholds, 'pauseMs' | 'wordPauseMs'>;

export function readGroups(
  model: RecognizerModel,
  strokes: readonly PenStroke[],
  timing: Timing = defaultThresholds,
): Reading {
  const shapes = model.shapes;
  if (!shapes) {
    const thresholds = scaledThresholds(strokes, timing);
    const groups = groupStrokes(strokes, thresholds);
    return {
      groups,
      results: groups.map((group, i) => ({
        ranked: rankCandidates(model, group),
        pick: 0,
        spaceBefore: startsNewWord(groups, i, thresholds),
      })),
    };
  }
  // Strokes without points carry no ink and are left out.
  const inked = strokes.filter((s) => s.points.length > 0);
  const found = segment(shapes, inked, writingHeight(inked), timing.pauseMs);
  for (const f of found) refine(shapes, f.shape, LEADING);
  const orders = found.map((f) => ranking(f.shape));
  // The writing size again, now from the glyphs read: each group's height over its glyph's.
  const sizes = found
    .map((f, i) => {
      const h = shapes.height[orders[i]![0]!] ?? 0;
      return h > 0 ? f.shape.height / h : 0;
    })
    .filter((h) => h > 0)
    .sort((x, y) => x - y);
  const height = sizes.length ? sizes[sizes.length >> 1]! : writingHeight(inked);
  const groups = found.map((f) => f.group);
  const lefts = groups.map((g) => Math.min(...g.map((s) => s.minX)));
  const rights = groups.map((g) => Math.max(...g.map((s) => s.maxX)));
  return {
    groups,
    results: orders.map((order, i) => {
      const before = groups[i - 1];
      const spaceBefore =
        before !== undefined &&
        (groups[i]![0]!.startT - before[before.length - 1]!.endT > timing.wordPauseMs ||
          lefts[i]! - rights[i - 1]! > WORD_GAP * height);
      return { ranked: order.slice(0, 5).map((k) => model.candidates[k]!), pick: 0, spaceBefore };
    }),
  };
}

/**
 * Reads handwriting: glyph groups, their five best candidates, and word breaks. `timing` holds the
 * pause thresholds (the pad's by default); distances are scaled to the writing.
 */
export function readHandwriting(
  model: RecognizerModel,
  strokes: readonly PenStroke[],
  timing: Timing = defaultThresholds,
): GroupResult[] {
  return readGroups(model, strokes, timing).results;
}

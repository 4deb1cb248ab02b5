// Shape comparison of a drawn glyph with a glyph skeleton, robust to how hands vary a glyph: both are
// resampled into point sets along their lines, the drawing is aligned to the skeleton by an affine
// map found by iterated closest points, and the cost is the symmetric mean distance between the two
// sets (a point's direction counts too) plus a charge for an unlikely alignment (strong aspect
// change, shear or turn).
import type { Point } from './recognizer';

/** A point set along lines: x, y and the line's direction (radians, modulo π) at each point. */
export interface PointSet {
  x: Float64Array;
  y: Float64Array;
  /** cos 2θ and sin 2θ of each point's direction: the same for a line drawn either way. */
  c2: Float64Array;
  s2: Float64Array;
  /** The direction as a unit vector (either way along the line; 0, 0 for a tap). */
  ux: Float64Array;
  uy: Float64Array;
  /** Width and height of the set's box (normalised sets: the longer side is 1). */
  w: number;
  h: number;
  /** Free ends of the lines (ends that touch no other line), and taps, as x, y pairs. */
  ends: Float64Array;
}

export const SAMPLES = 48;
/** An end closer than this (share of the longer side) to another line is a joint, not a free end. */
export const JOINT = 0.06;

/** Squared distance from p to the segment a–b. */
function segDist2(p: Point, a: Point, b: Point): number {
  const vx = b.x - a.x;
  const vy = b.y - a.y;
  const len2 = vx * vx + vy * vy;
  const t = len2 > 0 ? Math.max(0, Math.min(1, ((p.x - a.x) * vx + (p.y - a.y) * vy) / len2)) : 0;
  const dx = a.x + vx * t - p.x;
  const dy = a.y + vy * t - p.y;
  return dx * dx + dy * dy;
}

function nearLine(p: Point, path: readonly Point[], r2: number): boolean {
  if (path.length === 1) return segDist2(p, path[0]!, path[0]!) <= r2;
  for (let i = 1; i < path.length; i++) if (segDist2(p, path[i - 1]!, path[i]!) <= r2) return true;
  return false;
}

/** Ends of each path that lie clear of every other path (and of the path's own far part), and taps. */
function freeEnds(paths: readonly (readonly Point[])[], radius: number): Point[] {
  const out: Point[] = [];
  const r2 = radius * radius;
  paths.forEach((path, k) => {
    if (path.length === 0) return;
    const first = path[0]!;
    const last = path[path.length - 1]!;
    if (lengthOf(path) === 0) {
      out.push(first);
      return;
    }
    for (const [end, rest] of [
      [first, trimStart(path, 2 * radius)],
      [last, trimStart([...path].reverse(), 2 * radius)],
    ] as const) {
      let free = !(rest.length > 0 && nearLine(end, rest, r2));
      for (let j = 0; free && j < paths.length; j++)
        if (j !== k && nearLine(end, paths[j]!, r2)) free = false;
      if (free) out.push(end);
    }
  });
  return out;
}

/** The path without its first `d` of length. */
function trimStart(path: readonly Point[], d: number): Point[] {
  let left = d;
  for (let i = 1; i < path.length; i++) {
    const a = path[i - 1]!;
    const b = path[i]!;
    const len = Math.hypot(b.x - a.x, b.y - a.y);
    if (len > left) {
      const t = left / len;
      return [{ x: a.x + (b.x - a.x) * t, y: a.y + (b.y - a.y) * t }, ...path.slice(i)];
    }
    left -= len;
  }
  return [];
}

function lengthOf(path: readonly Point[]): number {
  let len = 0;
  for (let i = 1; i < path.length; i++)
    len += Math.hypot(path[i]!.x - path[i - 1]!.x, path[i]!.y - path[i - 1]!.y);
  return len;
}

/**
 * About `n` points spread evenly along the paths (at least one per path, a lone point for a tap),
 * centred on the box's middle and scaled so that the longer side of the box is 1.
 */
export function pointSet(paths: readonly (readonly Point[])[], n = SAMPLES): PointSet {
  const xs: number[] = [];
  const ys: number[] = [];
  const as: number[] = [];
  const total = paths.reduce((a, p) => a + lengthOf(p), 0);
  const step = total > 0 ? total / n : 1;
  for (const path of paths) {
    if (path.length === 0) continue;
    const len = lengthOf(path);
    if (len === 0) {
      xs.push(path[0]!.x);
      ys.push(path[0]!.y);
      as.push(NaN);
      continue;
    }
    const count = Math.max(1, Math.round(len / step));
    const gap = len / count;
    // Points at the middle of each of `count` equal pieces of the path.
    let seg = 1;
    let segStart = 0;
    for (let k = 0; k < count; k++) {
      const at = (k + 0.5) * gap;
      let a = path[seg - 1]!;
      let b = path[seg]!;
      let segLen = Math.hypot(b.x - a.x, b.y - a.y);
      while (segStart + segLen < at && seg < path.length - 1) {
        segStart += segLen;
        seg++;
        a = path[seg - 1]!;
        b = path[seg]!;
        segLen = Math.hypot(b.x - a.x, b.y - a.y);
      }
      const t = segLen > 0 ? (at - segStart) / segLen : 0;
      xs.push(a.x + (b.x - a.x) * t);
      ys.push(a.y + (b.y - a.y) * t);
      as.push(Math.atan2(b.y - a.y, b.x - a.x));
    }
  }
  let minX = Infinity;
  let maxX = -Infinity;
  let minY = Infinity;
  let maxY = -Infinity;
  for (const path of paths)
    for (const p of path) {
      minX = Math.min(minX, p.x);
      maxX = Math.max(maxX, p.x);
      minY = Math.min(minY, p.y);
      maxY = Math.max(maxY, p.y);
    }
  const size = Math.max(maxX - minX, maxY - minY) || 1;
  const cx = (minX + maxX) / 2;
  const cy = (minY + maxY) / 2;
  const m = xs.length;
  const ends = freeEnds(paths, JOINT * size);
  const set: PointSet = {
    x: new Float64Array(m),
    y: new Float64Array(m),
    c2: new Float64Array(m),
    s2: new Float64Array(m),
    ux: new Float64Array(m),
    uy: new Float64Array(m),
    w: (maxX - minX) / size,
    h: (maxY - minY) / size,
    ends: new Float64Array(ends.flatMap((p) => [(p.x - cx) / size, (p.y - cy) / size])),
  };
  for (let i = 0; i < m; i++) {
    set.x[i] = (xs[i]! - cx) / size;
    set.y[i] = (ys[i]! - cy) / size;
    const a = as[i]!;
    set.c2[i] = Number.isNaN(a) ? 0 : Math.cos(2 * a);
    set.s2[i] = Number.isNaN(a) ? 0 : Math.sin(2 * a);
    set.ux[i] = Number.isNaN(a) ? 0 : Math.cos(a);
    set.uy[i] = Number.isNaN(a) ? 0 : Math.sin(a);
  }
  return set;
}

/** x' = a x + b y + c, y' = d x + e y + f */
export interface Affine {
  a: number;
  b: number;
  c: number;
  d: number;
  e: number;
  f: number;
}

export interface MatchOptions {
  iterations: number;
  /** Weight of a difference in direction against squared distance (a right angle costs this much). */
  direction: number;
  /** Charges for the alignment's aspect change (log of the ratio of its stretches), shear and turn. */
  aspectCharge: number;
  turnCharge: number;
  /** Pull of the fit towards a plain scaling (ridge), per pair. */
  stiffness: number;
  /** Weight of the free ends' mean distance, and the farthest an end may count. */
  endWeight: number;
  endCap: number;
}

export const defaultMatch: MatchOptions = {
  iterations: 3,
  direction: 0.1,
  aspectCharge: 0.05,
  turnCharge: 0.05,
  stiffness: 0.02,
  endWeight: 1,
  endCap: 0.25,
};

/** Symmetric mean distance between two sets of ends (the drawing's mapped by m), each distance capped. */
function endCost(drawnEnds: Float64Array, m: Affine, model: Float64Array, cap: number): number {
  const nd = drawnEnds.length >> 1;
  const nm = model.length >> 1;
  if (nd === 0 && nm === 0) return 0;
  if (nd === 0 || nm === 0) return cap;
  const cap2 = cap * cap;
  let there = 0;
  let back = 0;
  for (let j = 0; j < nm; j++) endBack[j] = cap2;
  for (let i = 0; i < nd; i++) {
    const x = drawnEnds[2 * i]!;
    const y = drawnEnds[2 * i + 1]!;
    const px = m.a * x + m.b * y + m.c;
    const py = m.d * x + m.e * y + m.f;
    let best = cap2;
    for (let j = 0; j < nm; j++) {
      const dx = px - model[2 * j]!;
      const dy = py - model[2 * j + 1]!;
      const dd = dx * dx + dy * dy;
      if (dd < best) best = dd;
      if (dd < endBack[j]!) endBack[j] = dd;
    }
    there += Math.sqrt(best);
  }
  for (let j = 0; j < nm; j++) back += Math.sqrt(endBack[j]!);
  return (there / nd + back / nm) / 2;
}
// Nearest squared distances back from the skeleton's ends; no glyph has anywhere near this many.
const endBack = new Float64Array(256);

export interface Match {
  cost: number;
  map: Affine;
}

// Scratch space for the mapped drawing, grown as needed and reused between calls.
let mx = new Float64Array(64);
let my = new Float64Array(64);
let mc = new Float64Array(64);
let ms = new Float64Array(64);

/**
 * Aligns the drawing `drawn` to the skeleton `model` and gives the cost of the best alignment found.
 * Both are normalised point sets.
 */
export function matchShapes(drawn: PointSet, model: PointSet, o: MatchOptions = defaultMatch): Match {
  const nd = drawn.x.length;
  const nm = model.x.length;
  if (mx.length < nd) {
    mx = new Float64Array(nd);
    my = new Float64Array(nd);
    mc = new Float64Array(nd);
    ms = new Float64Array(nd);
  }
  const dX = drawn.x;
  const dY = drawn.y;
  const mX = model.x;
  const mY = model.y;
  const mC = model.c2;
  const mS = model.s2;
  const wDir = o.direction * 0.5;
  // Start by fitting the boxes: the drawing's box stretched onto the skeleton's.
  let a = drawn.w > 0.05 ? model.w / drawn.w : 1;
  let b = 0;
  let c = 0;
  let d = 0;
  let e = drawn.h > 0.05 ? model.h / drawn.h : 1;
  let f = 0;
  for (let it = 0; ; it++) {
    // The drawing under the current map; a line's direction turns with it.
    for (let i = 0; i < nd; i++) {
      const x = dX[i]!;
      const y = dY[i]!;
      mx[i] = a * x + b * y + c;
      my[i] = d * x + e * y + f;
      const vx = a * drawn.ux[i]! + b * drawn.uy[i]!;
      const vy = d * drawn.ux[i]! + e * drawn.uy[i]!;
      const v2 = vx * vx + vy * vy;
      if (v2 > 0) {
        mc[i] = (vx * vx - vy * vy) / v2;
        ms[i] = (2 * vx * vy) / v2;
      } else {
        mc[i] = 0;
        ms[i] = 0;
      }
    }
    // Pairs both ways: each drawn point with its nearest skeleton point and each skeleton point with
    // its nearest drawn point. Nearness counts direction: 1 - cos 2Δθ is 0 for parallel lines.
    let sumD = 0;
    let sumM = 0;
    let sxx = 0;
    let sxy = 0;
    let syy = 0;
    let sx = 0;
    let sy = 0;
    let sxu = 0;
    let syu = 0;
    let su = 0;
    let sxv = 0;
    let syv = 0;
    let sv = 0;
    for (let i = 0; i < nd; i++) {
      const px = mx[i]!;
      const py = my[i]!;
      const pc = mc[i]!;
      const ps = ms[i]!;
      let best = Infinity;
      let at = 0;
      for (let j = 0; j < nm; j++) {
        const dx = mX[j]! - px;
        const dy = mY[j]! - py;
        const dd = dx * dx + dy * dy + wDir * (1 - (pc * mC[j]! + ps * mS[j]!));
        if (dd < best) {
          best = dd;
          at = j;
        }
      }
      sumD += best;
      const x = dX[i]!;
      const y = dY[i]!;
      const u = mX[at]!;
      const v = mY[at]!;
      sxx += x * x;
      sxy += x * y;
      syy += y * y;
      sx += x;
      sy += y;
      sxu += x * u;
      syu += y * u;
      su += u;
      sxv += x * v;
      syv += y * v;
      sv += v;
    }
    for (let j = 0; j < nm; j++) {
      const u = mX[j]!;
      const v = mY[j]!;
      const pc = mC[j]!;
      const ps = mS[j]!;
      let best = Infinity;
      let at = 0;
      for (let i = 0; i < nd; i++) {
        const dx = mx[i]! - u;
        const dy = my[i]! - v;
        const dd = dx * dx + dy * dy + wDir * (1 - (pc * mc[i]! + ps * ms[i]!));
        if (dd < best) {
          best = dd;
          at = i;
        }
      }
      sumM += best;
      const x = dX[at]!;
      const y = dY[at]!;
      sxx += x * x;
      sxy += x * y;
      syy += y * y;
      sx += x;
      sy += y;
      sxu += x * u;
      syu += y * u;
      su += u;
      sxv += x * v;
      syv += y * v;
      sv += v;
    }
    const map = { a, b, c, d, e, f };
    const cost =
      // Rounding can leave a sum of exact matches a hair below zero.
      Math.sqrt(Math.max(0, sumD / nd)) +
      Math.sqrt(Math.max(0, sumM / nm)) +
      charge(map, o) +
      o.endWeight * endCost(drawn.ends, map, model.ends, o.endCap);
    if (it >= o.iterations) return { cost, map };
    // Least squares for x' and y' from the pairs, with a ridge that pulls the linear part towards the
    // current scaling, so the fit cannot fold the drawing onto part of the skeleton.
    const n = nd + nm;
    const k = o.stiffness * n;
    const solved = solve3(
      [sxx + k, sxy, sx, sxy, syy + k, sy, sx, sy, n],
      [sxu + k * a, syu, su],
      [sxv, syv + k * e, sv],
    );
    if (!solved) return { cost, map };
    [[a, b, c], [d, e, f]] = solved;
  }
}

/** Charge for an alignment that stretches one way much more than the other, or turns far. */
function charge(m: Affine, o: MatchOptions): number {
  // Singular values of the linear part.
  const p = m.a * m.a + m.b * m.b + m.d * m.d + m.e * m.e;
  const det = m.a * m.e - m.b * m.d;
  const q = Math.sqrt(Math.max(0, p * p - 4 * det * det));
  const s1 = Math.sqrt((p + q) / 2);
  const s2 = Math.sqrt(Math.max(1e-12, (p - q) / 2));
  const aspect = Math.log(s1 / s2);
  const turn = Math.atan2(m.d - m.b, m.a + m.e);
  const reflect = det < 0 ? 1 : 0;
  return (
    o.aspectCharge * Math.max(0, aspect - 0.2) ** 2 * 10 +
    o.turnCharge * Math.max(0, Math.abs(turn) - 0.12) ** 2 * 10 +
    reflect
  );
}

/** Solves M [p q r]ᵀ = rhs for two right-hand sides; M row-major 3 × 3. Null when singular. */
function solve3(
  m: number[],
  r1: number[],
  r2: number[],
): [[number, number, number], [number, number, number]] | null {
  const [a, b, c, d, e, f, g, h, i] = m as [
    number,
    number,
    number,
    number,
    number,
    number,
    number,
    number,
    number,
  ];
  const A = e * i - f * h;
  const B = -(d * i - f * g);
  const C = d * h - e * g;
  const det = a * A + b * B + c * C;
  if (Math.abs(det) < 1e-12) return null;
  const inv = [
    A,
    -(b * i - c * h),
    b * f - c * e,
    B,
    a * i - c * g,
    -(a * f - c * d),
    C,
    -(a * h - b * g),
    a * e - b * d,
  ].map((v) => v / det);
  const mul = (r: number[]): [number, number, number] => [
    inv[0]! * r[0]! + inv[1]! * r[1]! + inv[2]! * r[2]!,
    inv[3]! * r[0]! + inv[4]! * r[1]! + inv[5]! * r[2]!,
    inv[6]! * r[0]! + inv[7]! * r[1]! + inv[8]! * r[2]!,
  ];
  return [mul(r1), mul(r2)];
}

/**
 * Costs to a point set on a square grid over its normalised frame, one layer per line direction
 * (0°, 45°, 90°, 135°): the cost of the nearest point as matchShapes counts it.
 */
export interface DistanceGrid {
  d: Float32Array;
}

export const GRID = 16;
const GRID_HALF = 0.65;
const CELL = (2 * GRID_HALF) / GRID;
const LAYERS = 4;
const LAYER_C2 = [1, 0, -1, 0];
const LAYER_S2 = [0, 1, 0, -1];

export function distanceGrid(set: PointSet, o: MatchOptions = defaultMatch): DistanceGrid {
  const d = new Float32Array(LAYERS * GRID * GRID);
  const n = set.x.length;
  const wDir = o.direction * 0.5;
  for (let layer = 0; layer < LAYERS; layer++) {
    const lc = LAYER_C2[layer]!;
    const ls = LAYER_S2[layer]!;
    for (let gy = 0; gy < GRID; gy++)
      for (let gx = 0; gx < GRID; gx++) {
        const cx = -GRID_HALF + (gx + 0.5) * CELL;
        const cy = -GRID_HALF + (gy + 0.5) * CELL;
        let best = Infinity;
        for (let i = 0; i < n; i++) {
          const dx = set.x[i]! - cx;
          const dy = set.y[i]! - cy;
          const dd = dx * dx + dy * dy + wDir * (1 - (lc * set.c2[i]! + ls * set.s2[i]!));
          if (dd < best) best = dd;
        }
        d[(layer * GRID + gy) * GRID + gx] = Math.sqrt(best);
      }
  }
  return { d };
}

/** The grid's cost at (x, y), direction layer `layer`; outside the grid, the edge cell's plus the way out. */
function gridAt(grid: Float32Array, layer: number, x: number, y: number): number {
  const fx = (x + GRID_HALF) / CELL;
  const fy = (y + GRID_HALF) / CELL;
  let cx = Math.floor(fx);
  let cy = Math.floor(fy);
  let out = 0;
  if (cx < 0 || cx >= GRID || cy < 0 || cy >= GRID) {
    const ox = cx < 0 ? -fx : cx >= GRID ? fx - GRID : 0;
    const oy = cy < 0 ? -fy : cy >= GRID ? fy - GRID : 0;
    out = Math.sqrt(ox * ox + oy * oy) * CELL;
    cx = Math.min(GRID - 1, Math.max(0, cx));
    cy = Math.min(GRID - 1, Math.max(0, cy));
  }
  return grid[(layer * GRID + cy) * GRID + cx]! + out;
}

/** The layer nearest to the direction of the vector (vx, vy): 0°, 45°, 90° or 135°, either way. */
function layerOf(vx: number, vy: number): number {
  // tan 22.5° ≈ 0.4142: within it of an axis, the axis; otherwise a diagonal.
  const ax = Math.abs(vx);
  const ay = Math.abs(vy);
  if (ay <= 0.4142 * ax) return 0;
  if (ax <= 0.4142 * ay) return 2;
  return vx > 0 === vy > 0 ? 1 : 3;
}

/**
 * A quick estimate of matchShapes' cost without alignment: the boxes fitted, the costs read from
 * grids (a line's direction rounded to the nearest 45°).
 */
export function quickCost(
  drawn: PointSet,
  drawnGrid: DistanceGrid,
  model: PointSet,
  modelGrid: DistanceGrid,
  o: MatchOptions = defaultMatch,
): number {
  const a = drawn.w > 0.05 ? model.w / drawn.w : 1;
  const e = drawn.h > 0.05 ? model.h / drawn.h : 1;
  const mg = modelGrid.d;
  const dg = drawnGrid.d;
  let sumD = 0;
  const nd = drawn.x.length;
  for (let i = 0; i < nd; i++)
    sumD += gridAt(mg, layerOf(a * drawn.ux[i]!, e * drawn.uy[i]!), a * drawn.x[i]!, e * drawn.y[i]!);
  let sumM = 0;
  const nm = model.x.length;
  const ia = 1 / a;
  const ie = 1 / e;
  for (let j = 0; j < nm; j++)
    sumM += gridAt(dg, layerOf(model.ux[j]! * ia, model.uy[j]! * ie), model.x[j]! * ia, model.y[j]! * ie);
  const map = { a, b: 0, c: 0, d: 0, e, f: 0 };
  return (
    sumD / nd + sumM / nm + charge(map, o) + o.endWeight * endCost(drawn.ends, map, model.ends, o.endCap)
  );
}

/** Per candidate (same order as the model's candidates): what the comparison needs, or null. */
export interface ShapeTemplates {
  full: (PointSet | null)[];
  coarse: (PointSet | null)[];
  grids: (DistanceGrid | null)[];
  /** Ink height and width in writing heights (a skeleton 0.8 em tall is one writing height). */
  height: number[];
  width: number[];
}

export const COARSE_SAMPLES = 32;

/** Templates from each candidate's skeleton paths (font units, y down); null paths stay null. */
export function shapeTemplates(
  paths: readonly (Point[][] | null)[],
  unitsPerEm: number,
  o: MatchOptions = defaultMatch,
): ShapeTemplates {
  const t: ShapeTemplates = { full: [], coarse: [], grids: [], height: [], width: [] };
  const unit = 0.8 * unitsPerEm;
  for (const p of paths) {
    if (!p || p.flat().length === 0) {
      t.full.push(null);
      t.coarse.push(null);
      t.grids.push(null);
      t.height.push(0);
      t.width.push(0);
      continue;
    }
    const coarse = pointSet(p, COARSE_SAMPLES);
    t.full.push(pointSet(p, SAMPLES));
    t.coarse.push(coarse);
    t.grids.push(distanceGrid(coarse, o));
    const xs = p.flat().map((q) => q.x);
    const ys = p.flat().map((q) => q.y);
    t.height.push((Math.max(...ys) - Math.min(...ys)) / unit);
    t.width.push((Math.max(...xs) - Math.min(...xs)) / unit);
  }
  return t;
}

// Synthetic handwriting made from glyph skeletons, for benchmarks and tests: glyphs and lines of words
// written the way a hand on a 178 px pad varies them. Every random choice comes from one seeded
// generator, so a seed gives the same strokes everywhere.
import { mulberry32 } from '../../script/sampleText';
import { penStroke, type PenStroke, type Point } from '../recognizer';

/** mulberry32: small, fast, and the same sequence everywhere. */
export const rng: (seed: number) => Rand = mulberry32;
export type Rand = () => number;
export const between = (r: Rand, lo: number, hi: number) => lo + (hi - lo) * r();
const pick = (r: Rand, range: readonly [number, number]) => between(r, range[0], range[1]);

/**
 * How the hand varies. Sizes are fractions of the writing height H (the ink height of a glyph whose
 * skeleton spans 0.8 em), angles in degrees, times in milliseconds, distances on the pad in CSS px.
 */
export interface Hand {
  /** Writing height per word, px; a word whose tallest glyph would exceed maxInkPx is written smaller. */
  heightPx: readonly [number, number];
  maxInkPx: number;
  /** Size change of each glyph against its word. */
  glyphScale: readonly [number, number];
  /** Width over height, per glyph. */
  aspect: readonly [number, number];
  /** Horizontal lean per unit of height, per glyph. */
  shear: readonly [number, number];
  rotationDeg: readonly [number, number];
  /** Offset of each stroke against its glyph, fraction of H, each axis. */
  strokeOffset: number;
  /** Turn of each stroke about its own centre, degrees either way. */
  strokeTurnDeg: number;
  /** Smooth warp: two waves per axis, each up to this amplitude (fraction of H), wavelength in glyph sizes. */
  warpAmplitude: number;
  warpWavelength: readonly [number, number];
  /** Corners rounded with a radius up to this fraction of H, per glyph. */
  cornerRadius: number;
  /** Each stroke end lengthened or shortened by up to this fraction of H; at most half a stroke is cut. */
  endChange: number;
  /** Skeleton paths that meet end to start are drawn as one stroke with this probability. */
  joinTouching: number;
  /** Each stroke drawn backwards with this probability. */
  reverse: number;
  /** A glyph of two or more strokes has two of them drawn in swapped order with this probability. */
  swapOrder: number;
  /** Distance between successive pointer samples, px, drawn afresh for each step. */
  sampleStepPx: readonly [number, number];
  /** Jitter of every sample, px either way. */
  jitterPx: number;
  /** Share of samples that repeat the point before them (pointer events without movement). */
  repeatedSamples: number;
  /** Points a tap (a dot) is sampled as, all at the same place. */
  tapPoints: readonly [number, number];
  /** Horizontal space between the ink of neighbouring glyphs, fraction of H: within a word, between words. */
  glyphGap: readonly [number, number];
  wordGap: readonly [number, number];
  /** Vertical wander of each glyph against the line, fraction of H either way. */
  lineDrift: number;
  /** Pen speed, px per ms. */
  speed: readonly [number, number];
  /** Pen-up pauses: between strokes of a glyph, between glyphs of a word, between words. */
  strokePauseMs: readonly [number, number];
  glyphPauseMs: readonly [number, number];
  wordPauseMs: readonly [number, number];
}

/**
 * The benchmark's hand. Fixed before any tuning of the recogniser, and never to be narrowed: a change
 * that makes reading easier would make the figures meaningless.
 */
export const HARD_HAND: Readonly<Hand> = Object.freeze({
  heightPx: [60, 170],
  maxInkPx: 170,
  glyphScale: [0.92, 1.08],
  aspect: [0.8, 1.2],
  shear: [-0.15, 0.15],
  rotationDeg: [-7, 7],
  strokeOffset: 0.04,
  strokeTurnDeg: 4,
  warpAmplitude: 0.05,
  warpWavelength: [0.7, 2],
  cornerRadius: 0.08,
  endChange: 0.07,
  joinTouching: 0.5,
  reverse: 0.25,
  swapOrder: 0.2,
  sampleStepPx: [1.5, 8],
  jitterPx: 0.5,
  repeatedSamples: 0.05,
  tapPoints: [1, 3],
  glyphGap: [0.08, 0.4],
  wordGap: [0.7, 1.5],
  lineDrift: 0.06,
  speed: [0.3, 1.2],
  strokePauseMs: [60, 450],
  glyphPauseMs: [100, 800],
  wordPauseMs: [250, 1400],
} as const);

/** A skeleton in font units, y down (the em box's middle at y = -middleY). */
export interface GlyphShape {
  paths: Point[][];
}

/** The font's em and the height of its em box's middle above the baseline, font units. */
export interface EmBox {
  unitsPerEm: number;
  middleY: number;
}

/** Font units per writing height H: a skeleton 0.8 em tall is written H tall. */
export const unitsPerHeight = (em: EmBox) => 0.8 * em.unitsPerEm;

const dist = (a: Point, b: Point) => Math.hypot(b.x - a.x, b.y - a.y);

function pathLength(path: readonly Point[]): number {
  let len = 0;
  for (let i = 1; i < path.length; i++) len += dist(path[i - 1]!, path[i]!);
  return len;
}

const isTap = (path: readonly Point[]) => pathLength(path) === 0;

/** Paths that continue where the one before ended become one path, each join with probability p. */
function joinTouching(paths: Point[][], p: number, r: Rand): Point[][] {
  const out: Point[][] = [];
  for (const path of paths) {
    const last = out[out.length - 1];
    const end = last?.[last.length - 1];
    const start = path[0];
    if (last && end && start && !isTap(last) && !isTap(path) && dist(end, start) < 1 && r() < p)
      out[out.length - 1] = [...last, ...path.slice(1)];
    else out.push(path.map((q) => ({ ...q })));
  }
  return out;
}

/** Each corner sharper than 20° replaced by a quadratic curve cutting up to `radius` off both sides. */
function roundCorners(path: Point[], radius: number): Point[] {
  if (path.length < 3 || radius <= 0) return path;
  const out: Point[] = [path[0]!];
  for (let i = 1; i < path.length - 1; i++) {
    const a = path[i - 1]!;
    const b = path[i]!;
    const c = path[i + 1]!;
    const ab = dist(a, b);
    const bc = dist(b, c);
    if (ab === 0 || bc === 0) {
      out.push(b);
      continue;
    }
    const turn = Math.acos(
      Math.max(-1, Math.min(1, ((b.x - a.x) * (c.x - b.x) + (b.y - a.y) * (c.y - b.y)) / (ab * bc))),
    );
    if (turn < Math.PI / 9) {
      out.push(b);
      continue;
    }
    const cut = Math.min(radius, 0.45 * ab, 0.45 * bc);
    const p1 = { x: b.x + ((a.x - b.x) / ab) * cut, y: b.y + ((a.y - b.y) / ab) * cut };
    const p2 = { x: b.x + ((c.x - b.x) / bc) * cut, y: b.y + ((c.y - b.y) / bc) * cut };
    for (let k = 0; k <= 4; k++) {
      const t = k / 4;
      const u = 1 - t;
      out.push({
        x: u * u * p1.x + 2 * u * t * b.x + t * t * p2.x,
        y: u * u * p1.y + 2 * u * t * b.y + t * t * p2.y,
      });
    }
  }
  out.push(path[path.length - 1]!);
  return out;
}

/** Moves the end of a polyline by d along it: out past the end when positive, back along it when negative. */
function moveEnd(path: Point[], d: number): Point[] {
  if (path.length < 2 || d === 0) return path;
  const out = path.map((p) => ({ ...p }));
  if (d > 0) {
    const a = out[out.length - 2]!;
    const b = out[out.length - 1]!;
    const len = dist(a, b) || 1;
    out.push({ x: b.x + ((b.x - a.x) / len) * d, y: b.y + ((b.y - a.y) / len) * d });
    return out;
  }
  let cut = Math.min(-d, pathLength(path) / 4);
  while (out.length > 2 && cut > 0) {
    const a = out[out.length - 2]!;
    const b = out[out.length - 1]!;
    const len = dist(a, b);
    if (len > cut) {
      b.x -= ((b.x - a.x) / len) * cut;
      b.y -= ((b.y - a.y) / len) * cut;
      return out;
    }
    cut -= len;
    out.pop();
  }
  return out;
}

/** Pointer samples along a polyline at uneven steps, with jitter and the odd repeated sample. */
function sample(path: readonly Point[], hand: Hand, r: Rand): Point[] {
  const jitter = (p: Point) => ({
    x: p.x + between(r, -hand.jitterPx, hand.jitterPx),
    y: p.y + between(r, -hand.jitterPx, hand.jitterPx),
  });
  const out: Point[] = [jitter(path[0]!)];
  let seg = 1;
  let at = path[0]!;
  let step = pick(r, hand.sampleStepPx);
  while (seg < path.length) {
    const to = path[seg]!;
    const left = dist(at, to);
    if (left >= step) {
      at = { x: at.x + ((to.x - at.x) / left) * step, y: at.y + ((to.y - at.y) / left) * step };
      out.push(jitter(at));
      if (r() < hand.repeatedSamples) out.push({ ...out[out.length - 1]! });
      step = pick(r, hand.sampleStepPx);
    } else {
      step -= left;
      at = to;
      seg++;
    }
  }
  out.push(jitter(path[path.length - 1]!));
  return out;
}

/** What a written glyph left on the pad. */
export interface WrittenGlyph {
  strokes: PenStroke[];
  left: number;
  right: number;
  endT: number;
}

/**
 * Writes one glyph with its ink's left edge at `left` and the em box's middle at `midY`, starting at
 * time t0. `scale` is px per font unit for the word.
 */
export function writeGlyph(
  shape: GlyphShape,
  scale: number,
  left: number,
  midY: number,
  t0: number,
  hand: Hand,
  r: Rand,
  em: EmBox,
): WrittenGlyph {
  const h = unitsPerHeight(em); // font units per H
  const heightPx = h * scale;
  const s = scale * pick(r, hand.glyphScale);
  const aspect = pick(r, hand.aspect);
  const shear = pick(r, hand.shear);
  const rot = (pick(r, hand.rotationDeg) * Math.PI) / 180;
  const radius = between(r, 0, hand.cornerRadius) * h;
  const all = shape.paths.flat();
  const minX = Math.min(...all.map((p) => p.x));
  const maxX = Math.max(...all.map((p) => p.x));
  const minY = Math.min(...all.map((p) => p.y));
  const maxY = Math.max(...all.map((p) => p.y));
  const cx = (minX + maxX) / 2;
  const cy = (minY + maxY) / 2;
  const size = Math.max(maxX - minX, maxY - minY, 1);
  const waves = [0, 1, 2, 3].map(() => ({
    amp: between(r, 0, hand.warpAmplitude) * h,
    kx: (between(r, -1, 1) * 2 * Math.PI) / (pick(r, hand.warpWavelength) * size),
    ky: (between(r, -1, 1) * 2 * Math.PI) / (pick(r, hand.warpWavelength) * size),
    phase: between(r, 0, 2 * Math.PI),
  }));
  const cos = Math.cos(rot);
  const sin = Math.sin(rot);
  // Font units to pad px, about the glyph's centre: warp, aspect, shear, rotation, scale.
  const place = (p: Point): Point => {
    const wx = waves[0]!.amp * Math.sin(waves[0]!.kx * p.x + waves[0]!.ky * p.y + waves[0]!.phase);
    const wx2 = waves[1]!.amp * Math.sin(waves[1]!.kx * p.x + waves[1]!.ky * p.y + waves[1]!.phase);
    const wy = waves[2]!.amp * Math.sin(waves[2]!.kx * p.x + waves[2]!.ky * p.y + waves[2]!.phase);
    const wy2 = waves[3]!.amp * Math.sin(waves[3]!.kx * p.x + waves[3]!.ky * p.y + waves[3]!.phase);
    const x = (p.x + wx + wx2 - cx) * aspect;
    const y = p.y + wy + wy2 - cy;
    const sx = x - shear * y;
    return { x: (sx * cos - y * sin) * s, y: (sx * sin + y * cos) * s };
  };

  let paths = joinTouching(shape.paths, hand.joinTouching, r);
  paths = paths.map((path) => {
    if (isTap(path)) return [path[0]!];
    let p = roundCorners(path, radius);
    p = moveEnd(p, between(r, -hand.endChange, hand.endChange) * h);
    p = moveEnd([...p].reverse(), between(r, -hand.endChange, hand.endChange) * h).reverse();
    return p;
  });
  // Per-stroke offsets and turns, in font units about each stroke's centre.
  paths = paths.map((path) => {
    const ox = between(r, -hand.strokeOffset, hand.strokeOffset) * h;
    const oy = between(r, -hand.strokeOffset, hand.strokeOffset) * h;
    const turn = (between(r, -hand.strokeTurnDeg, hand.strokeTurnDeg) * Math.PI) / 180;
    const px = path.reduce((a, q) => a + q.x, 0) / path.length;
    const py = path.reduce((a, q) => a + q.y, 0) / path.length;
    const c = Math.cos(turn);
    const sn = Math.sin(turn);
    return path.map((q) => ({
      x: px + (q.x - px) * c - (q.y - py) * sn + ox,
      y: py + (q.x - px) * sn + (q.y - py) * c + oy,
    }));
  });
  if (paths.length >= 2 && r() < hand.swapOrder) {
    const i = Math.floor(r() * (paths.length - 1));
    [paths[i], paths[i + 1]] = [paths[i + 1]!, paths[i]!];
  }
  paths = paths.map((path) => (r() < hand.reverse ? [...path].reverse() : path));

  // To the pad: centre first, then shift so that the ink's left edge lands at `left`.
  const centred = paths.map((path) => path.map(place));
  const inkLeft = Math.min(...centred.flat().map((p) => p.x));
  const drift = between(r, -hand.lineDrift, hand.lineDrift) * heightPx;
  // The glyph keeps its height on the line: its box centre sits as far from the em middle as in the font.
  const dy = midY + (cy + em.middleY) * s + drift;
  const dx = left - inkLeft;
  const strokes: PenStroke[] = [];
  let t = t0;
  for (const path of centred) {
    const moved = path.map((p) => ({ x: p.x + dx, y: p.y + dy }));
    let points: Point[];
    if (moved.length === 1) {
      const n = Math.round(pick(r, hand.tapPoints));
      points = Array.from({ length: n }, () => ({ ...moved[0]! }));
    } else points = sample(moved, hand, r);
    if (strokes.length) t += pick(r, hand.strokePauseMs);
    const duration = pathLength(points) / pick(r, hand.speed);
    strokes.push(penStroke(points, t, t + duration));
    t += duration;
  }
  const xs = strokes.flatMap((st) => [st.minX, st.maxX]);
  return { strokes, left: Math.min(...xs), right: Math.max(...xs), endT: t };
}

/** One line of handwriting and what it says: which glyph each stroke belongs to, where words start. */
export interface WrittenLine {
  strokes: PenStroke[];
  /** Index of the glyph (over the whole line) each stroke was written for. */
  glyphOfStroke: number[];
  /** Per glyph: whether it starts a word after the first. */
  wordStart: boolean[];
  heightPx: number;
}

/**
 * Writes words (each a list of glyph shapes) from left to right on one line, one writing size for
 * the whole line.
 */
export function writeLine(
  words: readonly (readonly GlyphShape[])[],
  hand: Hand,
  r: Rand,
  em: EmBox,
): WrittenLine {
  const h = unitsPerHeight(em);
  let heightPx = pick(r, hand.heightPx);
  // The tallest glyph of the line stays within maxInkPx.
  const tallest = Math.max(
    ...words.flat().map((g) => {
      const ys = g.paths.flat().map((p) => p.y);
      return Math.max(...ys) - Math.min(...ys);
    }),
  );
  heightPx = Math.min(heightPx, (hand.maxInkPx * h) / (tallest * Math.max(...hand.glyphScale)));
  const scale = heightPx / h;
  const midY = 89;
  const out: WrittenLine = { strokes: [], glyphOfStroke: [], wordStart: [], heightPx };
  let x = 10;
  let t = 0;
  let glyph = 0;
  words.forEach((word, w) => {
    word.forEach((shape, i) => {
      if (glyph > 0) {
        const gap = i === 0 ? pick(r, hand.wordGap) : pick(r, hand.glyphGap);
        x += gap * heightPx;
        t += pick(r, i === 0 ? hand.wordPauseMs : hand.glyphPauseMs);
      }
      const written = writeGlyph(shape, scale, x, midY, t, hand, r, em);
      out.strokes.push(...written.strokes);
      for (let k = 0; k < written.strokes.length; k++) out.glyphOfStroke.push(glyph);
      out.wordStart.push(i === 0 && w > 0);
      x = written.right;
      t = written.endT;
      glyph++;
    });
  });
  return out;
}

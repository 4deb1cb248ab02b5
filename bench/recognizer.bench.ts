/**
 * The handwriting recogniser against the glyph font: template build time, time per ranking, top-1 and
 * top-5 accuracy on synthetic handwriting made from every candidate's skeleton, the trace check's
 * score of each trace syllable's own skeleton and of random scribbles, and the font's size.
 *
 * The synthetic handwriting is fixed (seed and variation below) and is not tuned to the font: random
 * scale, slant and rotation of a few degrees, wobble along the strokes, uneven stroke endings.
 */
import { readFileSync } from 'node:fs';
import { performance } from 'node:perf_hooks';
import { brotliCompressSync } from 'node:zlib';
import { createCanvas } from '@napi-rs/canvas';
import { GROUPS, VOWELS, composeSyllable } from '../script';
import {
  GLYPH_FONT,
  buildModel,
  defaultThresholds,
  groupStrokes,
  penStroke,
  rankCandidates,
  recognizeStrokes,
  type PenStroke,
  type Point,
} from '../write/recognizer';
import { inkCounts, traceResult } from '../write/overlap';
import { shapePaths } from '../write/glyphShapes';
import { encodeShapes } from '../write/glyphShapesPlugin';
import { readGroups, readHandwriting, type Reading } from '../write/readHandwriting';
import { shapeTemplates } from '../write/shapeMatch';
import {
  HARD_HAND,
  between,
  rng,
  writeLine,
  type EmBox,
  type GlyphShape,
  type Rand,
} from '../write/testing/handwriting';
import { FONT_FILE, nodeHost } from '../write/testing/nodeCanvas';
import { addLineScore, emptyLineScore, scoreLine } from '../write/testing/readingScore';
import {
  fontMetrics,
  readSkeletons,
  skeletonPoints,
  skeletonsByGlyph,
  type FontMetrics,
  type GlyphSkeleton,
} from '../write/testing/skeletons';

const SEED = 20261213;
const SAMPLES_PER_CANDIDATE = 24;
const SCRIBBLES = 300;

// The harder handwriting (write/testing/handwriting.ts, HARD_HAND): fixed before any tuning.
const HARD_SEED = 20261214;
const HARD_SAMPLES_PER_CANDIDATE = 16;
const HARD_LINES = 120;
const HARD_WORDS_PER_LINE: [number, number] = [2, 3];
const HARD_GLYPHS_PER_WORD: [number, number] = [2, 5];

function median(xs: number[]): number {
  const s = [...xs].sort((a, b) => a - b);
  const m = s.length >> 1;
  return s.length % 2 ? s[m]! : (s[m - 1]! + s[m]!) / 2;
}

function percentile(xs: number[], q: number): number {
  const s = [...xs].sort((a, b) => a - b);
  return s[Math.min(s.length - 1, Math.floor(q * s.length))]!;
}

/** Points every `step` units along a polyline (ends kept). */
function resample(path: Point[], step: number): Point[] {
  if (path.length < 2) return path.map((p) => ({ ...p }));
  const out: Point[] = [{ ...path[0]! }];
  for (let i = 1; i < path.length; i++) {
    const a = path[i - 1]!;
    const b = path[i]!;
    const len = Math.hypot(b.x - a.x, b.y - a.y);
    const n = Math.max(1, Math.ceil(len / step));
    for (let k = 1; k <= n; k++) out.push({ x: a.x + ((b.x - a.x) * k) / n, y: a.y + ((b.y - a.y) * k) / n });
  }
  return out;
}

/** Lengthens (positive) or shortens (negative) a polyline's end by d units along its last direction. */
function adjustEnd(path: Point[], d: number): Point[] {
  if (path.length < 2) return path;
  const out = path.map((p) => ({ ...p }));
  if (d >= 0) {
    const a = out[out.length - 2]!;
    const b = out[out.length - 1]!;
    const len = Math.hypot(b.x - a.x, b.y - a.y) || 1;
    b.x += ((b.x - a.x) / len) * d;
    b.y += ((b.y - a.y) / len) * d;
    return out;
  }
  let cut = -d;
  while (out.length > 2 && cut > 0) {
    const a = out[out.length - 2]!;
    const b = out[out.length - 1]!;
    const len = Math.hypot(b.x - a.x, b.y - a.y);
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

/** One hand-written sample of a skeleton (font units, y down), at pad size (about 100 px tall). */
function handwrite(paths: Point[][], r: Rand): PenStroke[] {
  const all = paths.flat();
  const minY = Math.min(...all.map((p) => p.y));
  const maxY = Math.max(...all.map((p) => p.y));
  const minX = Math.min(...all.map((p) => p.x));
  const maxX = Math.max(...all.map((p) => p.x));
  const size = Math.max(maxX - minX, maxY - minY);
  const cx = (minX + maxX) / 2;
  const cy = (minY + maxY) / 2;
  const scale = (100 / size) * between(r, 0.7, 1.3);
  const sx = scale;
  const sy = scale;
  const slant = Math.tan((between(r, -5, 5) * Math.PI) / 180);
  const rot = (between(r, -5, 5) * Math.PI) / 180;
  const cos = Math.cos(rot);
  const sin = Math.sin(rot);
  const wobble = 0.025 * size; // amplitude of the hand's wander, font units
  const strokes: PenStroke[] = [];
  let t = 0;
  for (const path of paths) {
    let pts = path;
    if (pts.length >= 2) {
      // Uneven endings: each end a little long or short (up to 8 % of the glyph).
      pts = adjustEnd(pts, between(r, -0.08, 0.08) * size);
      pts = adjustEnd([...pts].reverse(), between(r, -0.08, 0.08) * size).reverse();
      pts = resample(pts, size / 40);
    }
    // Wobble: a slow wander in x and y along the stroke plus a little jitter per point.
    const fx = between(r, 0.5, 2);
    const fy = between(r, 0.5, 2);
    const px = between(r, 0, 2 * Math.PI);
    const py = between(r, 0, 2 * Math.PI);
    const n = Math.max(1, pts.length - 1);
    const out = pts.map((p, i) => {
      const u = i / n;
      const x = p.x + wobble * Math.sin(2 * Math.PI * fx * u + px) + between(r, -0.3, 0.3) * wobble;
      const y = p.y + wobble * Math.sin(2 * Math.PI * fy * u + py) + between(r, -0.3, 0.3) * wobble;
      // Centre, slant (x leans with height), rotate, scale to the pad.
      const dx = x - cx - slant * (y - cy);
      const dy = y - cy;
      return { x: 200 + (dx * cos - dy * sin) * sx, y: 150 + (dx * sin + dy * cos) * sy };
    });
    strokes.push(penStroke(out, t, t + 80 + 20 * out.length));
    t += 200 + 20 * out.length;
  }
  return strokes;
}

// ---- The trace check (320 px area, glyph at 240 px, line 17, rounded percentages) ----

const TRACE = 320;

function traceGlyphSize(
  ctx: { font: string; measureText(t: string): { width: number } },
  glyph: string,
): number {
  ctx.font = `240px ${GLYPH_FONT}`;
  const w = ctx.measureText(glyph).width || 1;
  return w > 0.78 * TRACE ? Math.floor((240 * 0.78 * TRACE) / w) : 240;
}

function traceScore(glyph: string, strokes: Point[][]): number | null {
  const g = createCanvas(TRACE, TRACE).getContext('2d');
  const size = traceGlyphSize(g, glyph);
  g.font = `${size}px ${GLYPH_FONT}`;
  g.textAlign = 'center';
  g.textBaseline = 'middle';
  g.fillStyle = '#000';
  g.fillText(glyph, TRACE / 2, TRACE / 2);
  const s = createCanvas(TRACE, TRACE).getContext('2d');
  s.lineWidth = 17;
  s.lineCap = 'round';
  s.lineJoin = 'round';
  s.strokeStyle = '#000';
  for (const st of strokes) {
    const first = st[0];
    if (!first) continue;
    s.beginPath();
    s.moveTo(first.x, first.y);
    for (const p of st) s.lineTo(p.x, p.y);
    if (st.length === 1) s.lineTo(first.x + 0.1, first.y);
    s.stroke();
  }
  const result = traceResult(
    inkCounts(g.getImageData(0, 0, TRACE, TRACE).data, s.getImageData(0, 0, TRACE, TRACE).data),
  );
  return result && result.score;
}

/** A glyph's skeleton where the trace screen shows the glyph (canvas units). */
function skeletonOnTrace(sk: GlyphSkeleton, glyph: string, metrics: FontMetrics): Point[][] {
  const ctx = createCanvas(TRACE, TRACE).getContext('2d');
  const px = traceGlyphSize(ctx, glyph) / metrics.unitsPerEm;
  return sk.paths.map((path) =>
    path.map(([x, y]) => ({
      x: TRACE / 2 + (x - sk.advance / 2) * px,
      y: TRACE / 2 - (y - metrics.middleY) * px,
    })),
  );
}

/** A random scribble over the glyph area: one to four wandering strokes. */
function scribble(r: Rand): Point[][] {
  const strokes: Point[][] = [];
  const count = 1 + Math.floor(r() * 4);
  for (let k = 0; k < count; k++) {
    let x = between(r, 60, 260);
    let y = between(r, 60, 260);
    let dir = between(r, 0, 2 * Math.PI);
    const pts: Point[] = [{ x, y }];
    const n = 5 + Math.floor(r() * 20);
    for (let i = 0; i < n; i++) {
      dir += between(r, -1.2, 1.2);
      const step = between(r, 5, 25);
      x = Math.min(300, Math.max(20, x + Math.cos(dir) * step));
      y = Math.min(300, Math.max(20, y + Math.sin(dir) * step));
      pts.push({ x, y });
    }
    strokes.push(pts);
  }
  return strokes;
}

// ---- The harder handwriting: single glyphs and lines of words ----

const pct = (n: number, total: number) => `${((100 * n) / total).toFixed(1)} %`;

interface HardSet {
  glyphs: { candidate: number; strokes: PenStroke[] }[];
  lines: { strokes: PenStroke[]; glyphOfStroke: number[]; wordStart: boolean[]; candidates: number[] }[];
}

/** The fixed harder set: every candidate written HARD_SAMPLES_PER_CANDIDATE times alone, then the lines. */
function hardSet(shapes: GlyphShape[], em: EmBox): HardSet {
  const r = rng(HARD_SEED);
  const glyphs: HardSet['glyphs'] = [];
  for (let k = 0; k < HARD_SAMPLES_PER_CANDIDATE; k++)
    shapes.forEach((shape, candidate) => {
      glyphs.push({ candidate, strokes: writeLine([[shape]], HARD_HAND, r, em).strokes });
    });
  const count = (range: [number, number]) => range[0] + Math.floor(r() * (range[1] - range[0] + 1));
  const lines: HardSet['lines'] = [];
  for (let l = 0; l < HARD_LINES; l++) {
    const words = Array.from({ length: count(HARD_WORDS_PER_LINE) }, () =>
      Array.from({ length: count(HARD_GLYPHS_PER_WORD) }, () => Math.floor(r() * shapes.length)),
    );
    const written = writeLine(
      words.map((w) => w.map((c) => shapes[c]!)),
      HARD_HAND,
      r,
      em,
    );
    lines.push({ ...written, candidates: words.flat() });
  }
  return { glyphs, lines };
}

function reportHard(
  name: string,
  set: HardSet,
  candidates: { latin: string }[],
  readGlyph: (strokes: PenStroke[]) => { single: boolean; ranked: { latin: string }[] },
  readLine: (strokes: PenStroke[]) => Reading,
) {
  let top1 = 0;
  let top5 = 0;
  const times: number[] = [];
  const cpu: number[] = [];
  const confusions = new Map<string, number>();
  for (const { candidate, strokes } of set.glyphs) {
    const want = candidates[candidate]!.latin;
    const t0 = performance.now();
    const c0 = process.cpuUsage().user;
    const { single, ranked } = readGlyph(strokes);
    times.push(performance.now() - t0);
    cpu.push((process.cpuUsage().user - c0) / 1000);
    if (single && ranked[0]?.latin === want) top1++;
    else {
      const key = `${want}→${single ? ranked[0]?.latin : 'split'}`;
      confusions.set(key, (confusions.get(key) ?? 0) + 1);
    }
    if (single && ranked.some((c) => c.latin === want)) top5++;
  }
  const total = emptyLineScore();
  const lineTimes: number[] = [];
  const lineCpu: number[] = [];
  for (const line of set.lines) {
    const t0 = performance.now();
    const c0 = process.cpuUsage().user;
    const reading = readLine(line.strokes);
    lineTimes.push((performance.now() - t0) / line.candidates.length);
    lineCpu.push((process.cpuUsage().user - c0) / 1000 / line.candidates.length);
    const s = scoreLine(
      reading,
      line,
      line.strokes,
      line.candidates.map((c) => candidates[c]!.latin),
    );
    addLineScore(total, s);
  }
  const n = set.glyphs.length;
  console.log(
    `${name}: glyphs alone (${n}): top-1 ${pct(top1, n)}, top-5 ${pct(top5, n)}; ms per glyph median ${median(times).toFixed(2)}, p95 ${percentile(times, 0.95).toFixed(2)} (processor time median ${median(cpu).toFixed(2)})`,
  );
  console.log(
    `${name}: words (${total.words} in ${set.lines.length} lines): grouped exactly right ${pct(total.wordsGrouped, total.words)}, read exactly right ${pct(total.wordsRead, total.words)}, false breaks ${total.falseBreaks}, missed breaks ${total.missedBreaks}; glyphs of grouped words read right ${pct(total.glyphsReadInGroupedWords, total.glyphsInGroupedWords)}; ms per glyph in lines median ${median(lineTimes).toFixed(2)}, p95 ${percentile(lineTimes, 0.95).toFixed(2)} (processor time median ${median(lineCpu).toFixed(2)})`,
  );
  const worst = [...confusions].sort((a, b) => b[1] - a[1]).slice(0, 12);
  console.log(`${name}: most frequent confusions: ${worst.map(([k, c]) => `${k} ×${c}`).join(', ')}`);
}

function main() {
  const host = nodeHost();
  const skeletonFile = readSkeletons();
  const skeletons = skeletonsByGlyph(skeletonFile);
  const metrics = fontMetrics(skeletonFile);

  buildModel(host.rasterize); // warm the font and canvas once
  const builds: number[] = [];
  let model = buildModel(host.rasterize);
  for (let i = 0; i < 5; i++) {
    const t0 = performance.now();
    model = buildModel(host.rasterize);
    builds.push(performance.now() - t0);
  }
  console.log(
    `templates: ${model.candidates.length} candidates, build ${median(builds).toFixed(1)} ms (median of 5)`,
  );
  // The full model as the page builds it: overlap templates and shape templates from the bundled data.
  const shapeData = encodeShapes(skeletonFile);
  const fullBuilds: number[] = [];
  const shapeBuilds: number[] = [];
  let full = buildModel(host.rasterize, shapeData);
  const fullCpu: number[] = [];
  for (let i = 0; i < 5; i++) {
    const t0 = performance.now();
    const c0 = process.cpuUsage().user;
    full = buildModel(host.rasterize, shapeData);
    fullBuilds.push(performance.now() - t0);
    fullCpu.push((process.cpuUsage().user - c0) / 1000);
    const t1 = performance.now();
    shapeTemplates(
      full.candidates.map((c) => shapePaths(shapeData, c.glyph)),
      shapeData.unitsPerEm,
    );
    shapeBuilds.push(performance.now() - t1);
  }
  const bundled = `export default ${JSON.stringify(shapeData)};`;
  console.log(
    `full model (templates and shapes): build ${median(fullBuilds).toFixed(1)} ms (processor time ${median(fullCpu).toFixed(1)} ms), of it shapes ${median(shapeBuilds).toFixed(1)} ms (median of 5); shape data ${(bundled.length / 1024).toFixed(1)} KB raw, ${(brotliCompressSync(bundled).length / 1024).toFixed(1)} KB brotli`,
  );

  const r = rng(SEED);
  let top1 = 0;
  let top5 = 0;
  let total = 0;
  let rankMs = 0;
  const confusions = new Map<string, number>();
  for (const c of model.candidates) {
    const sk = skeletons.get(c.glyph);
    if (!sk) throw new Error(`no skeleton for ${c.latin}`);
    const paths = skeletonPoints(sk);
    for (let k = 0; k < SAMPLES_PER_CANDIDATE; k++) {
      const strokes = handwrite(paths, r);
      const t0 = performance.now();
      const ranked = rankCandidates(model, strokes);
      rankMs += performance.now() - t0;
      total++;
      if (ranked[0] === c) top1++;
      else {
        const key = `${c.latin}→${ranked[0]?.latin}`;
        confusions.set(key, (confusions.get(key) ?? 0) + 1);
      }
      if (ranked.includes(c)) top5++;
    }
  }
  console.log(`ranking: ${(rankMs / total).toFixed(3)} ms per glyph (${total} rankings)`);
  console.log(
    `synthetic handwriting (${SAMPLES_PER_CANDIDATE} per candidate, seed ${SEED}): top-1 ${((100 * top1) / total).toFixed(1)} %, top-5 ${((100 * top5) / total).toFixed(1)} %`,
  );
  const worst = [...confusions].sort((a, b) => b[1] - a[1]).slice(0, 12);
  console.log(`most frequent confusions: ${worst.map(([k, n]) => `${k} ×${n}`).join(', ')}`);

  const traceScores: { glyph: string; latin: string; score: number }[] = [];
  for (const group of GROUPS)
    for (const letter of group.cons)
      for (const vowel of VOWELS) {
        const { g, latin } = composeSyllable(letter, vowel, false);
        const sk = skeletons.get(g);
        if (!sk) throw new Error(`no skeleton for ${latin}`);
        traceScores.push({ glyph: g, latin, score: traceScore(g, skeletonOnTrace(sk, g, metrics)) ?? 0 });
      }
  const scores = traceScores.map((t) => t.score);
  const low = traceScores.filter((t) => t.score < 90);
  console.log(
    `trace, own skeleton (${traceScores.length} syllables): min ${Math.min(...scores)} %, median ${median(scores)} %, below 90 %: ${low.length}${low.length ? ` (${low.map((t) => `${t.latin} ${t.score}`).join(', ')})` : ''}`,
  );

  const rs = rng(SEED + 1);
  const scribbleScores: number[] = [];
  for (let i = 0; i < SCRIBBLES; i++) {
    const target = traceScores[Math.floor(rs() * traceScores.length)]!;
    const g = target.glyph;
    scribbleScores.push(traceScore(g, scribble(rs)) ?? 0);
  }
  console.log(
    `trace, random scribbles (${SCRIBBLES}): median ${median(scribbleScores)} %, max ${Math.max(...scribbleScores)} %, at or above 50 %: ${scribbleScores.filter((s) => s >= 50).length}`,
  );

  const shapes: GlyphShape[] = model.candidates.map((c) => ({
    paths: skeletonPoints(skeletons.get(c.glyph)!),
  }));
  const set = hardSet(shapes, metrics);
  const hand = Object.entries(HARD_HAND)
    .map(([k, v]) => `${k} ${Array.isArray(v) ? v.join('..') : v}`)
    .join(', ');
  console.log(
    `harder handwriting (seed ${HARD_SEED}; ${HARD_SAMPLES_PER_CANDIDATE} per candidate alone; ${HARD_LINES} lines of ${HARD_WORDS_PER_LINE.join('-')} words of ${HARD_GLYPHS_PER_WORD.join('-')} glyphs): ${hand}`,
  );
  reportHard(
    'ranking alone (recognizeStrokes, pad thresholds)',
    set,
    model.candidates,
    (strokes) => ({ single: true, ranked: rankCandidates(model, strokes) }),
    (strokes) => ({
      groups: groupStrokes(strokes, defaultThresholds),
      results: recognizeStrokes(model, strokes, defaultThresholds),
    }),
  );
  reportHard(
    'readHandwriting',
    set,
    full.candidates,
    (strokes) => {
      const results = readHandwriting(full, strokes);
      return { single: results.length === 1, ranked: results[0]?.ranked ?? [] };
    },
    (strokes) => readGroups(full, strokes),
  );

  const ttf = readFileSync(FONT_FILE);
  console.log(
    `font: ${(ttf.length / 1024).toFixed(1)} KB raw, ${(brotliCompressSync(ttf).length / 1024).toFixed(1)} KB brotli`,
  );
}

main();

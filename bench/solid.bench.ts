/**
 * Solid type build time: extruding and laying out the glyphs of a text into meshes (the work a depth
 * change or opening the 3D stage does before the first frame). Inputs are fixed:
 *  - 100 distinct zitas (the first 100 syllables of the code table, no spaces): every glyph extruded;
 *  - 100 zitas of running text (a fixed sentence repeated): shared geometries;
 *  - the length cap (SOLID_CAP characters, distinct syllables cycling): what the cap bounds.
 * Each build starts from a fresh builder (nothing cached) at depth 0.3 with the clay finish; a finish
 * change on the 100 distinct zitas shows the material swap.
 */
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { SYL, toGlyphString } from '../script';
import { SolidBuilder } from '../export/solidBuild';
import { SOLID_CAP } from '../export/solidLayout';
import { readTrueType } from '../export/truetype';

const font = readTrueType(readFileSync(resolve(process.cwd(), 'build/font/MandombeSingle.ttf')));

function stats(times: number[]): string {
  const t = [...times].sort((a, b) => a - b);
  const at = (q: number) => t[Math.min(t.length - 1, Math.floor(q * t.length))]!;
  return `min ${t[0]!.toFixed(1)} ms, median ${at(0.5).toFixed(1)} ms, p95 ${at(0.95).toFixed(1)} ms (${t.length} runs)`;
}

function timeBuilds(glyphs: string, runs: number): { times: number[]; meshes: number; geometries: number } {
  const times: number[] = [];
  let meshes = 0;
  let geometries = 0;
  for (let i = 0; i < runs + 2; i++) {
    const builder = new SolidBuilder(font);
    const t0 = performance.now();
    const { group } = builder.build(glyphs, 0.3, 'clay');
    const t = performance.now() - t0;
    if (i >= 2) times.push(t); // two warm-up builds
    meshes = group.children.length;
    geometries = builder.geometryCount;
    builder.dispose();
  }
  return { times, meshes, geometries };
}

const syllables = [...SYL.keys()].filter((s) => s.length > 1);
const distinct = toGlyphString(syllables.slice(0, 100).join(''));
const sentence = 'mbote mama nsangu zambote kiese kiakala ';
let running = '';
while ([...toGlyphString(running)].filter((c) => c.trim() !== '').length < 100) running += sentence;
const runningGlyphs = [...toGlyphString(running)];
// Cut to exactly 100 zitas.
let zitas = 0;
const runningText = runningGlyphs.filter((c) => (c.trim() !== '' ? ++zitas <= 100 : zitas < 100)).join('');
let capText = '';
for (let i = 0; [...toGlyphString(capText)].length < SOLID_CAP; i++)
  capText += syllables[i % syllables.length];

const a = timeBuilds(distinct, 15);
console.log(`100 distinct zitas: ${stats(a.times)}; ${a.meshes} meshes, ${a.geometries} geometries`);
const b = timeBuilds(runningText, 15);
console.log(`100 zitas of running text: ${stats(b.times)}; ${b.meshes} meshes, ${b.geometries} geometries`);
const c = timeBuilds(toGlyphString(capText), 5);
console.log(
  `the cap, ${SOLID_CAP} characters (distinct syllables cycling): ${stats(c.times)}; ${c.meshes} meshes, ${c.geometries} geometries`,
);

const builder = new SolidBuilder(font);
builder.build(distinct, 0.3, 'clay');
const swaps: number[] = [];
for (let i = 0; i < 50; i++) {
  const t0 = performance.now();
  builder.setFinish(i % 2 ? 'clay' : 'brass');
  swaps.push(performance.now() - t0);
}
console.log(`finish change on 100 zitas (material swap only): ${stats(swaps)}`);
const rebuilt: number[] = [];
for (let i = 0; i < 10; i++) {
  const t0 = performance.now();
  builder.build(distinct, 0.3, i % 2 ? 'ink' : 'bone');
  rebuilt.push(performance.now() - t0);
}
console.log(
  `rebuild of 100 distinct zitas at an unchanged depth (geometries from the cache): ${stats(rebuilt)}`,
);
builder.dispose();

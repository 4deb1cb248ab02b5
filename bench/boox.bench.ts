/**
 * Boox import in Node, on the benchmark's notebook of 20 pages × 200 glyphs (fixed seed): reading the
 * archive alone, the whole import, the time per glyph, and the longest slice of work between two
 * pauses of the sliced runner (what the page's interface thread would be blocked for, with this
 * machine's Node canvas instead of the browser's).
 */
import { performance } from 'node:perf_hooks';
import { testModel } from '../write/testing/model';
import { importNote } from '../write/boox/importNote';
import { readNoteArchive } from '../write/boox/noteFile';
import { benchNotebook } from '../write/boox/testing/benchNotebook';
import { BENCH_GLYPHS_PER_PAGE, BENCH_PAGES } from '../write/boox/testing/fixtureFiles';

const RUNS = 5;
const SLICE_MS = 25;

function stats(ms: number[]): string {
  const s = [...ms].sort((a, b) => a - b);
  const at = (q: number) => s[Math.min(s.length - 1, Math.ceil(q * s.length) - 1)]!;
  return `min ${s[0]!.toFixed(1)} ms, median ${at(0.5).toFixed(1)} ms, p95 ${at(0.95).toFixed(1)} ms`;
}

async function main() {
  const { bytes } = benchNotebook();
  const glyphs = BENCH_PAGES * BENCH_GLYPHS_PER_PAGE;
  console.log(
    `notebook: ${BENCH_PAGES} pages × ${BENCH_GLYPHS_PER_PAGE} glyphs, ${(bytes.length / 1024).toFixed(0)} KiB`,
  );

  const parse: number[] = [];
  for (let i = 0; i < RUNS; i++) {
    const t = performance.now();
    readNoteArchive(bytes);
    parse.push(performance.now() - t);
  }
  console.log(`read archive and stroke files (${RUNS} runs): ${stats(parse)}`);

  const t = performance.now();
  const model = await testModel();
  console.log(`recogniser templates: ${(performance.now() - t).toFixed(0)} ms`);

  const total: number[] = [];
  // The longest slice by the wall clock, and by the processor time this process used in it (on a
  // busy machine the wall clock also counts time the process waited for a processor).
  let longest = 0;
  let longestCpu = 0;
  const cpuMs = () => {
    const u = process.cpuUsage();
    return (u.user + u.system) / 1000;
  };
  for (let i = 0; i < RUNS; i++) {
    let sliceStart = performance.now();
    let sliceCpu = cpuMs();
    const start = sliceStart;
    const endSlice = () => {
      longest = Math.max(longest, performance.now() - sliceStart);
      longestCpu = Math.max(longestCpu, cpuMs() - sliceCpu);
    };
    await importNote(bytes, model, {
      sliceMs: SLICE_MS,
      pause: async () => {
        endSlice();
        await new Promise((r) => setImmediate(r));
        sliceStart = performance.now();
        sliceCpu = cpuMs();
      },
    });
    endSlice();
    total.push(performance.now() - start);
  }
  console.log(`import (${RUNS} runs): ${stats(total)}`);
  const median = [...total].sort((a, b) => a - b)[RUNS >> 1]!;
  console.log(`per glyph: ${(median / glyphs).toFixed(2)} ms (median run)`);
  console.log(
    `longest slice between pauses (slices of ${SLICE_MS} ms asked): ${longest.toFixed(1)} ms wall clock,` +
      ` ${longestCpu.toFixed(1)} ms processor time`,
  );
}

void main();

import { expect, it } from 'vitest';
import { testModel } from '../testing/model';
import { FUZZ_KINDS, runFuzz } from './testing/fuzz';

// A few thousand cases here; `make fuzz` runs many more with BOOX_FUZZ_CASES and prints the figures.
const CASES = Number(process.env.BOOX_FUZZ_CASES ?? 2000);
const SEED = Number(process.env.BOOX_FUZZ_SEED ?? 20261213);
/**
 * No case may use more processor time: work is bounded by the import's limits and by what a case
 * holds, so this only trips on a runaway. Processor time, not the wall clock, so that a busy machine
 * does not make it fail; the longest wall-clock case is reported beside it.
 */
const CASE_LIMIT_MS = 2000;
/** Heap and buffers together stay well below this while any case runs. */
const MEMORY_LIMIT_MIB = 1024;

it(
  'damaged, bomb-like and index-bomb-like notebooks end in a result or a NoteError, quickly, in bounded memory',
  async () => {
    const model = await testModel();
    const report = await runFuzz(model, CASES, SEED);
    if (process.env.BOOX_FUZZ_REPORT) process.stdout.write(`${JSON.stringify(report, null, 2)}\n`);
    expect(report.crashNotes).toEqual([]);
    expect(report.crashes).toBe(0);
    expect(report.tried).toBe(CASES);
    // Every kind of damage was tried, and some of each were refused or read.
    for (const k of FUZZ_KINDS) expect(report.kinds[k].tried).toBeGreaterThan(CASES / 10);
    expect(report.maxCpuMs).toBeLessThan(CASE_LIMIT_MS);
    expect(report.maxMemoryMiB).toBeLessThan(MEMORY_LIMIT_MIB);
  },
  // A generous wall-clock allowance: on a busy machine a case can take many times its processor time.
  60_000 + CASES * CASE_LIMIT_MS,
);

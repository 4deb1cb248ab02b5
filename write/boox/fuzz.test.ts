import { expect, it } from 'vitest';
import { loadRecognizer } from '../recognizer';
import { nodeHost } from '../testing/nodeCanvas';
import { FUZZ_KINDS, runFuzz } from './testing/fuzz';

// A few thousand cases here; `make fuzz` runs many more with BOOX_FUZZ_CASES and prints the figures.
const CASES = Number(process.env.BOOX_FUZZ_CASES ?? 2000);
const SEED = Number(process.env.BOOX_FUZZ_SEED ?? 20261213);
/** No case may take longer: work is bounded by the import's limits, so this only trips on a runaway. */
const CASE_LIMIT_MS = 2000;
/** Heap and buffers together stay well below this while any case runs. */
const MEMORY_LIMIT_MIB = 1024;

it(
  'damaged, bomb-like and index-bomb-like notebooks end in a result or a NoteError, quickly, in bounded memory',
  async () => {
    const model = await loadRecognizer(nodeHost());
    const report = await runFuzz(model, CASES, SEED);
    if (process.env.BOOX_FUZZ_REPORT) process.stdout.write(`${JSON.stringify(report, null, 2)}\n`);
    expect(report.crashNotes).toEqual([]);
    expect(report.crashes).toBe(0);
    expect(report.tried).toBe(CASES);
    // Every kind of damage was tried, and some of each were refused or read.
    for (const k of FUZZ_KINDS) expect(report.kinds[k].tried).toBeGreaterThan(CASES / 10);
    expect(report.maxMs).toBeLessThan(CASE_LIMIT_MS);
    expect(report.maxMemoryMiB).toBeLessThan(MEMORY_LIMIT_MIB);
  },
  60_000 + CASES * 100,
);

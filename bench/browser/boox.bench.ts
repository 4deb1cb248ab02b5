/**
 * Boox import in Chromium: a notebook of 20 pages × 200 glyphs (write/boox/testing/benchNotebook.ts,
 * fixed seed) chosen on the Boox screen. Figures: the time from choosing the file to the review
 * card, the longest stretch the interface thread is blocked while the import runs (long tasks as
 * the browser reports them, and the longest gap between two display frames), and how many of the
 * written words come back exactly. The first run of a page also builds the recogniser's templates.
 * On a machine shared with other work a task's wall time grows with the wait for a processor, so the
 * processor time of the longest task (from a trace of the page's main thread) is printed too.
 */
import { join } from 'node:path';
import { test, type CDPSession, type Page } from '@playwright/test';
import { en } from '../../app/strings/en';
import { BENCH_NOTEBOOK, writeNoteFiles } from '../../write/boox/testing/fixtureFiles';

const WARM_RUNS = 5;

function stats(ms: number[]): string {
  const s = [...ms].sort((a, b) => a - b);
  const at = (q: number) => s[Math.min(s.length - 1, Math.ceil(q * s.length) - 1)]!;
  return `min ${s[0]!.toFixed(0)} ms, median ${at(0.5).toFixed(0)} ms, p95 ${at(0.95).toFixed(0)} ms`;
}

/** Words of `a` also found in `b`, each occurrence matched once. */
function sharedWords(a: readonly string[], b: readonly string[]): number {
  const left = new Map<string, number>();
  for (const w of b) left.set(w, (left.get(w) ?? 0) + 1);
  let n = 0;
  for (const w of a) {
    const k = left.get(w) ?? 0;
    if (k > 0) {
      n++;
      left.set(w, k - 1);
    }
  }
  return n;
}

interface Run {
  totalMs: number;
  longestTaskMs: number;
  longestFrameGapMs: number;
  /** Processor time of the page main thread's longest task (by processor time) while importing. */
  longestTaskCpuMs: number;
  text: string;
}

interface TraceEvent {
  ph: string;
  name: string;
  pid: number;
  tid: number;
  dur?: number;
  tdur?: number;
  args?: { name?: string };
}

/** Traces the page's top-level tasks while `during` runs; gives the longest processor time of one. */
async function longestTaskCpu(cdp: CDPSession, during: () => Promise<void>): Promise<number> {
  const events: TraceEvent[] = [];
  const collect = (d: { value: object[] }) => {
    events.push(...(d.value as TraceEvent[]));
  };
  cdp.on('Tracing.dataCollected', collect);
  await cdp.send('Tracing.start', {
    traceConfig: { includedCategories: ['toplevel'] },
    transferMode: 'ReportEvents',
  });
  try {
    await during();
  } finally {
    const complete = new Promise((r) => cdp.once('Tracing.tracingComplete', r));
    await cdp.send('Tracing.end');
    await complete;
    cdp.off('Tracing.dataCollected', collect);
  }
  const main = new Set(
    events
      .filter((e) => e.ph === 'M' && e.name === 'thread_name' && e.args?.name === 'CrRendererMain')
      .map((e) => `${e.pid}:${e.tid}`),
  );
  let longest = 0;
  for (const e of events)
    // Tasks, and microtask checkpoints run outside one (a promise's work after a font load): the
    // longest event holds whatever nests in it.
    if (e.ph === 'X' && main.has(`${e.pid}:${e.tid}`)) longest = Math.max(longest, (e.tdur ?? 0) / 1000);
  return longest;
}

/** Chooses the notebook and waits for the review; the probes run from the choice to the review. */
async function importOnce(page: Page, cdp: CDPSession, file: string): Promise<Run> {
  await page.evaluate(() => {
    const w = window as unknown as { booxRun: { t0: number; t1: number; task: number; gap: number } };
    const run = { t0: 0, t1: 0, task: 0, gap: 0 };
    w.booxRun = run;
    const input = document.querySelector('input[type=file]')!;
    input.addEventListener(
      'change',
      () => {
        run.t0 = performance.now();
        const tasks = new PerformanceObserver((list) => {
          for (const e of list.getEntries()) run.task = Math.max(run.task, e.duration);
        });
        tasks.observe({ type: 'longtask', buffered: false });
        let last = performance.now();
        const frame = (t: number) => {
          run.gap = Math.max(run.gap, t - last);
          last = t;
          if (!run.t1) requestAnimationFrame(frame);
        };
        requestAnimationFrame(frame);
        const done = new MutationObserver(() => {
          if (!document.querySelector('.boox-review')) return;
          run.t1 = performance.now();
          done.disconnect();
          setTimeout(() => tasks.disconnect(), 0);
        });
        done.observe(document.body, { childList: true, subtree: true });
      },
      { once: true, capture: true },
    );
  });
  const longestTaskCpuMs = await longestTaskCpu(cdp, async () => {
    await page.locator('input[type=file]').setInputFiles(file);
    await page.waitForFunction(
      () => (window as unknown as { booxRun: { t1: number } }).booxRun.t1 > 0,
      null,
      {
        timeout: 300_000,
        polling: 100,
      },
    );
  });
  const r = await page.evaluate(
    () => (window as unknown as { booxRun: { t0: number; t1: number; task: number; gap: number } }).booxRun,
  );
  return {
    totalMs: r.t1 - r.t0,
    longestTaskMs: r.task,
    longestFrameGapMs: r.gap,
    longestTaskCpuMs,
    text: await page.locator('.boox-text').inputValue(),
  };
}

test('Boox import of 20 pages × 200 glyphs', async ({ page }) => {
  test.setTimeout(900_000);
  const notes = writeNoteFiles(join(process.cwd(), 'build', 'boox-notes', `bench-${process.pid}`));
  const file = join(notes.dir, BENCH_NOTEBOOK);
  await page.setViewportSize({ width: 390, height: 844 });
  await page.goto('/');
  await page.getByRole('button', { name: en.boox }).click();
  const cdp = await page.context().newCDPSession(page);
  const cold = await importOnce(page, cdp, file);
  const warm: Run[] = [];
  for (let i = 0; i < WARM_RUNS; i++) warm.push(await importOnce(page, cdp, file));

  const written = notes.texts[BENCH_NOTEBOOK]!.split(/\s+/);
  const read = warm[0]!.text.split(/\s+/);
  const right = sharedWords(written, read);

  console.log(`boox import, first on the page (templates built too): ${cold.totalMs.toFixed(0)} ms`);
  console.log(`boox import, templates ready (${WARM_RUNS} runs): ${stats(warm.map((r) => r.totalMs))}`);
  const ms = (runs: Run[], f: (r: Run) => number) => runs.map((r) => f(r).toFixed(0)).join(', ');
  console.log(
    `longest long task while importing (0: none over 50 ms): first ${cold.longestTaskMs.toFixed(0)} ms,` +
      ` then ${ms(warm, (r) => r.longestTaskMs)} ms`,
  );
  console.log(
    `processor time of the longest task while importing: first ${cold.longestTaskCpuMs.toFixed(0)} ms,` +
      ` then ${ms(warm, (r) => r.longestTaskCpuMs)} ms`,
  );
  console.log(
    `longest gap between frames while importing: first ${cold.longestFrameGapMs.toFixed(0)} ms,` +
      ` then ${ms(warm, (r) => r.longestFrameGapMs)} ms`,
  );
  console.log(
    `words read back exactly: ${right} of ${written.length} (${((100 * right) / written.length).toFixed(1)} %;` +
      ` ${read.length} words read)`,
  );
});

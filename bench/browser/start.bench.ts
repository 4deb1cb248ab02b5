/**
 * Start time with one long document stored beside the two samples: from the navigation to the frame
 * after the Docs cards are drawn, at 100,000, 1,000,000 and 4,400,000 characters of mixed text.
 */
import { test } from '@playwright/test';
import { mixedText } from '../../script/sampleText';

const SIZES = [100_000, 1_000_000, 4_400_000];
const RUNS = 7;

/** Characters of the seeded sample text, cut to exactly `n` code units. */
function textOf(n: number): string {
  let t = mixedText(Math.ceil(n * 1.1), 3);
  while (t.length < n) t += t;
  return t.slice(0, n);
}

function stats(ms: number[]): string {
  const s = [...ms].sort((a, b) => a - b);
  const at = (q: number) => s[Math.min(s.length - 1, Math.ceil(q * s.length) - 1)]!;
  return `min ${s[0]!.toFixed(0)} ms, median ${at(0.5).toFixed(0)} ms, p95 ${at(0.95).toFixed(0)} ms`;
}

test('start with a long document', async ({ page }) => {
  test.setTimeout(600_000);
  await page.setViewportSize({ width: 390, height: 844 });
  // Time from the navigation to the first frame after the long document's card is on the page.
  await page.addInitScript(() => {
    const w = window as unknown as { startedMs?: number };
    new MutationObserver((_m, obs) => {
      if (!document.querySelector('.doc-card[data-doc="dlong"]')) return;
      obs.disconnect();
      requestAnimationFrame(() => setTimeout(() => (w.startedMs = performance.now())));
    }).observe(document, { childList: true, subtree: true });
  });
  await page.goto('/');
  for (const n of SIZES) {
    const latin = textOf(n);
    await page.evaluate((text) => {
      const docs = JSON.parse(localStorage.getItem('velmora.docs') ?? '[]') as { id: string }[];
      const others = docs.filter((d) => d.id !== 'dlong');
      localStorage.setItem(
        'velmora.docs',
        JSON.stringify([{ id: 'dlong', title: 'Long', latin: text, up: Date.now() }, ...others]),
      );
    }, latin);
    const times: number[] = [];
    for (let i = 0; i < RUNS; i++) {
      await page.reload();
      await page.waitForFunction(
        () => (window as unknown as { startedMs?: number }).startedMs !== undefined,
        null,
        {
          timeout: 300_000,
          polling: 50,
        },
      );
      times.push(await page.evaluate(() => (window as unknown as { startedMs: number }).startedMs));
    }
    console.log(`start, ${n.toLocaleString('en')} characters (${RUNS} runs): ${stats(times)}`);
  }
});

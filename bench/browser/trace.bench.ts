/**
 * The Trace screen's Check at 390 × 844: the time of the Check tap's handler (drawing the tracing and,
 * the first time for a zita, the glyph into the check's rasters, and scoring them) and the time to the
 * frame that shows the result. The tracing is fixed: six strokes of a zigzag over the canvas, 24 points
 * each, drawn with the mouse. The first Check of the zita is given apart from the following ones.
 */
import { test, type Page } from '@playwright/test';

const RUNS = 30;

function stats(ms: number[]): string {
  const s = [...ms].sort((a, b) => a - b);
  const at = (q: number) => s[Math.min(s.length - 1, Math.ceil(q * s.length) - 1)]!;
  return `min ${s[0]!.toFixed(1)} ms, median ${at(0.5).toFixed(1)} ms, p95 ${at(0.95).toFixed(1)} ms`;
}

/** Taps Check; resolves with the handler's time and the time to the following frame. */
function check(page: Page): Promise<[number, number]> {
  return page.evaluate(
    () =>
      new Promise<[number, number]>((resolve) => {
        const button = [...document.querySelectorAll<HTMLButtonElement>('.trace-check')][0]!;
        const t0 = performance.now();
        button.click();
        const handler = performance.now() - t0;
        requestAnimationFrame(() => setTimeout(() => resolve([handler, performance.now() - t0])));
      }),
  );
}

test('trace check', async ({ page }) => {
  test.setTimeout(300_000);
  await page.setViewportSize({ width: 390, height: 844 });
  await page.goto('/');
  await page.locator('.tab[data-tab="trace"]').click();
  await page.waitForSelector('.trace-canvas[data-font-ready="true"]');
  const r = (await page.locator('.trace-canvas').boundingBox())!;
  for (let s = 0; s < 6; s++) {
    await page.mouse.move(r.x + 30, r.y + 30 + s * 45);
    await page.mouse.down();
    for (let k = 1; k < 24; k++)
      await page.mouse.move(r.x + 30 + (k * (r.width - 60)) / 23, r.y + 30 + s * 45 + (k % 2) * 30);
    await page.mouse.up();
  }
  const [firstHandler, firstFrame] = await check(page);
  const handlers: number[] = [];
  const frames: number[] = [];
  for (let i = 0; i < RUNS; i++) {
    const [h, f] = await check(page);
    handlers.push(h);
    frames.push(f);
  }
  const score = await page.getByTestId('trace-score').textContent();
  console.log(
    `trace: first Check of a zita: handler ${firstHandler.toFixed(1)} ms, to frame ${firstFrame.toFixed(1)} ms`,
  );
  console.log(`trace: Check handler (score ${score}): ${stats(handlers)}`);
  console.log(`trace: Check to frame: ${stats(frames)}`);
});

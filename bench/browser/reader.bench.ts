/**
 * The desktop reader at 1280 × 840 with one document of 100,000 characters of mixed text:
 * - first paint: from the key that opens the reader to the frame after its text is on the page;
 * - every page counted: from the same key to the frame after the last page was found (pages are found
 *   a few a frame after the first paint);
 * - page turn (once every page is counted): from the key to the frame after the view moved, and how many elements of the text were
 *   added or removed by it (a turn is a transform: none);
 * - hover: elements of the text added or removed while a reading is shown for a zita.
 */
import { test, type Page } from '@playwright/test';
import { mixedText } from '../../script/sampleText';

const CHARS = 100_000;
const OPENS = 7;
const TURNS = 30;

function textOf(n: number): string {
  let t = mixedText(Math.ceil(n * 1.1), 5);
  while (t.length < n) t += t;
  return t.slice(0, n);
}

function stats(ms: number[]): string {
  const s = [...ms].sort((a, b) => a - b);
  const at = (q: number) => s[Math.min(s.length - 1, Math.ceil(q * s.length) - 1)]!;
  return `min ${s[0]!.toFixed(1)} ms, median ${at(0.5).toFixed(1)} ms, p95 ${at(0.95).toFixed(1)} ms`;
}

/** Presses a key in the page and resolves after the frame that follows the page's answer to it. */
function keyToFrame(page: Page, key: string, ctrl = false): Promise<number> {
  return page.evaluate(
    ([key, ctrl]) =>
      new Promise<number>((resolve) => {
        const t0 = performance.now();
        window.dispatchEvent(
          new KeyboardEvent('keydown', { key, ctrlKey: ctrl, bubbles: true, cancelable: true }),
        );
        requestAnimationFrame(() => setTimeout(() => resolve(performance.now() - t0)));
      }),
    [key, ctrl] as const,
  );
}

test('desktop reader', async ({ page }) => {
  test.setTimeout(600_000);
  await page.setViewportSize({ width: 1280, height: 840 });
  const latin = textOf(CHARS);
  await page.addInitScript((text) => {
    localStorage.setItem(
      'velmora.docs',
      JSON.stringify([{ id: 'd', title: 'Long', latin: text, up: Date.now() }]),
    );
  }, latin);
  await page.goto('/');
  await page.evaluate(() => document.fonts.load('32px MandombeSingle', '\ue4b0'));
  await page.waitForSelector('.app-shell, .desk-shell, [class*="desk-"]');

  const opens: number[] = [];
  const counts: number[] = [];
  for (let i = 0; i < OPENS; i++) {
    const [first, all] = await page.evaluate(
      () =>
        new Promise<[number, number]>((resolve) => {
          const t0 = performance.now();
          const afterFrame = (then: (ms: number) => void) =>
            requestAnimationFrame(() => setTimeout(() => then(performance.now() - t0)));
          const counted = () =>
            document.querySelector('[data-testid=reader-page]')?.getAttribute('aria-busy') === 'false';
          new MutationObserver((_m, obs) => {
            if (!document.querySelector('.desk-reader-flow [data-i]')) return;
            obs.disconnect();
            afterFrame((first) => {
              const wait = () =>
                counted() ? afterFrame((all) => resolve([first, all])) : requestAnimationFrame(wait);
              wait();
            });
          }).observe(document.body, { childList: true, subtree: true });
          window.dispatchEvent(
            new KeyboardEvent('keydown', { key: '4', ctrlKey: true, bubbles: true, cancelable: true }),
          );
        }),
    );
    opens.push(first);
    counts.push(all);
    await keyToFrame(page, 'Escape');
    await page.waitForSelector('.desk-reader', { state: 'detached' });
  }
  console.log(`reader first paint at ${CHARS} characters: ${stats(opens)}`);
  console.log(`reader every page counted at ${CHARS} characters: ${stats(counts)}`);

  await keyToFrame(page, '4', true);
  await page.waitForSelector('[data-testid=reader-page][aria-busy=false]');
  const count = await page.locator('[data-testid=reader-page]').textContent();
  await page.evaluate(() => {
    const w = window as unknown as { textMutations: number };
    w.textMutations = 0;
    new MutationObserver((m) => {
      for (const r of m) w.textMutations += r.addedNodes.length + r.removedNodes.length;
    }).observe(document.querySelector('.desk-reader-flow')!, { childList: true, subtree: true });
  });
  const turns: number[] = [];
  for (let i = 0; i < TURNS; i++)
    turns.push(await keyToFrame(page, i % 3 === 2 ? 'ArrowLeft' : 'ArrowRight'));
  const turnMutations = await page.evaluate(
    () => (window as unknown as { textMutations: number }).textMutations,
  );
  console.log(
    `reader page turn (${count} pages): ${stats(turns)}; elements of the text added or removed: ${turnMutations}`,
  );

  // Hover a zita of the page shown: the reading appears after its delay.
  await page.evaluate(() => ((window as unknown as { textMutations: number }).textMutations = 0));
  const zita = await page.evaluate(() => {
    const area = document.querySelector('.desk-reader-area')!.getBoundingClientRect();
    for (const el of document.querySelectorAll<HTMLElement>('.desk-reader-flow [data-i]')) {
      const r = el.getBoundingClientRect();
      if (
        r.left > area.left + 20 &&
        r.right < area.right &&
        r.top > area.top &&
        (el.textContent ?? '').trim()
      )
        return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
    }
    return null;
  });
  if (zita) {
    await page.mouse.move(zita.x, zita.y);
    await page.waitForSelector('.desk-reader-tip', { timeout: 5000 }).catch(() => undefined);
    const hoverMutations = await page.evaluate(
      () => (window as unknown as { textMutations: number }).textMutations,
    );
    const shown = await page.locator('.desk-reader-tip').count();
    console.log(
      `reader hover: reading shown ${shown ? 'yes' : 'no'}; elements of the text added or removed: ${hoverMutations}`,
    );
  }
});

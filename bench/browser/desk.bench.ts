/**
 * The desktop editor in Chromium at 1280 × 840: from a key press in the Latin source to the frame
 * after the glyph page shows it, with the document at 1,000, 10,000 and 100,000 characters and 50
 * other documents of 10,000 characters in the sidebar; then the frame time while the side panel's
 * edge is dragged at 100,000 characters; last, a key in a bare copy of the text area at 100,000
 * characters (the browser's own share, measured in the same run). The documents come from the same
 * seeded generator as the desktop host's benchmark page (host/tests/pages/desk-text.js).
 */
import { expect, test, type Page } from '@playwright/test';
import { pathToFileURL } from 'node:url';
import { resolve } from 'node:path';

const SIZES = [1_000, 10_000, 100_000];
const WARM_UP = 5;
const KEYS = 60;
const DRAG_STEPS = 60;

interface TextModule {
  benchDocs(size: number): { id: string; title: string; latin: string; up: number }[];
  BENCH_KEYS: string;
}

function stats(ms: number[]): string {
  const s = [...ms].sort((a, b) => a - b);
  const at = (q: number) => s[Math.min(s.length - 1, Math.ceil(q * s.length) - 1)]!;
  return `min ${s[0]!.toFixed(1)} ms, median ${at(0.5).toFixed(1)} ms, p95 ${at(0.95).toFixed(1)} ms (${s.length} samples)`;
}

/**
 * Times each event of `type` to the frame after it (the next frame, then a task), from its handler
 * (as the desktop host's page does) and from the event's time stamp (which adds any wait behind
 * earlier work, such as the previous key's store write).
 */
async function meter(page: Page, type: string): Promise<void> {
  await page.evaluate((type) => {
    const w = window as unknown as { times: number[]; stamped: number[] };
    w.times = [];
    w.stamped = [];
    window.addEventListener(
      type,
      (e) => {
        const t0 = performance.now();
        const made = e.timeStamp;
        requestAnimationFrame(() =>
          setTimeout(() => {
            const end = performance.now();
            w.times.push(end - t0);
            w.stamped.push(end - made);
          }),
        );
      },
      true,
    );
  }, type);
}
type Meter = { times: number[]; stamped: number[] };
const taken = (page: Page) => page.evaluate(() => (window as unknown as Meter).times.length);
const times = (page: Page) =>
  page.evaluate(() => {
    const w = window as unknown as Meter;
    return { times: w.times.splice(0), stamped: w.stamped.splice(0) };
  });

async function load(page: Page, docs: unknown): Promise<void> {
  await page.goto('/');
  await page.evaluate((docs) => {
    localStorage.clear();
    localStorage.setItem('velmora.docs', JSON.stringify(docs));
  }, docs);
  await page.reload();
  await page.waitForSelector('.desk-glyphs .gb-block');
  await page.evaluate(() => document.fonts.ready);
  // Idle first: five frames in a row within 40 ms (at most 60 s), as the desktop host's page waits.
  await page.evaluate(async () => {
    const frame = () =>
      new Promise<number>((resolve) => {
        const t0 = performance.now();
        requestAnimationFrame(() => setTimeout(() => resolve(performance.now() - t0)));
      });
    const t0 = Date.now();
    for (let quick = 0; quick < 5 && Date.now() - t0 < 60000;) quick = (await frame()) < 40 ? quick + 1 : 0;
  });
}

test('desktop editor: key press to painted glyph page; panel drag', async ({ page }) => {
  test.setTimeout(900_000);
  await page.setViewportSize({ width: 1280, height: 840 });
  const text = (await import(pathToFileURL(resolve('host/tests/pages/desk-text.js')).href)) as TextModule;

  // Two paces: each key as soon as the previous one is on the screen (so a key may wait behind the
  // previous key's store write), and one key every 150 ms as the desktop host's benchmark types.
  for (const [pace, pause] of [
    ['back to back', 0],
    ['one key every 150 ms', 150],
  ] as const) {
    for (const size of SIZES) {
      const docs = text.benchDocs(size);
      await load(page, docs);
      const area = page.getByTestId('latin-source');
      await area.focus();
      await area.evaluate((el: HTMLTextAreaElement) =>
        el.setSelectionRange(el.value.length, el.value.length),
      );
      await meter(page, 'keydown');
      const keys = text.BENCH_KEYS;
      for (let i = 0; i < WARM_UP + KEYS; i++) {
        const started = Date.now();
        await page.keyboard.press(keys[i % keys.length] === ' ' ? 'Space' : keys[i % keys.length]!);
        await expect.poll(() => taken(page)).toBe(i + 1);
        const left = pause - (Date.now() - started);
        if (left > 0) await page.waitForTimeout(left);
      }
      const ms = await times(page);
      // What was typed is on the screen: the caret bar after it lies inside the glyph page's view.
      expect(
        await page.evaluate(() => {
          const view = document.querySelector('[data-testid=desk-page]')!.getBoundingClientRect();
          const bar = document.querySelector('.desk-glyphs .gb-caret')!.getBoundingClientRect();
          return bar.top >= view.top && bar.bottom <= view.bottom;
        }),
      ).toBe(true);
      // The typed text reached the stored document.
      const typed = [...Array(WARM_UP + KEYS).keys()].map((i) => keys[i % keys.length]).join('');
      // (A costly write of the whole list waits a little after the previous one, so poll for it.)
      await expect
        .poll(() =>
          page.evaluate(
            (typed) =>
              (JSON.parse(localStorage.getItem('velmora.docs')!) as { latin: string }[])[0]!.latin.endsWith(
                typed,
              ),
            typed,
          ),
        )
        .toBe(true);
      console.log(
        `desk keystroke (Chromium, ${pace}), ${size.toLocaleString('en')} characters + 50 × 10,000 in the sidebar: ${stats(ms.times.slice(WARM_UP))}; from the event's time stamp: ${stats(ms.stamped.slice(WARM_UP))}`,
      );
    }
  }

  // Dragging the panel's edge at 100,000 characters: the time from each pointer move to the frame after.
  const handle = page.locator('.desk-resize');
  const box = (await handle.boundingBox())!;
  const x = box.x + box.width / 2;
  const y = box.y + box.height / 2;
  await meter(page, 'pointermove');
  await page.mouse.move(x, y);
  await page.mouse.down();
  await times(page);
  for (let i = 1; i <= DRAG_STEPS; i++) {
    // Out and back, 6 px a step: the editor column narrows and widens again.
    const dx = i <= DRAG_STEPS / 2 ? -6 * i : -6 * (DRAG_STEPS - i);
    await page.mouse.move(x + dx, y);
    await expect.poll(() => taken(page)).toBeGreaterThanOrEqual(i);
  }
  await page.mouse.up();
  const drag = await times(page);
  console.log(
    `desk panel drag (Chromium), 100,000 characters: ${stats(drag.stamped)}; from the handler: ${stats(drag.times)}`,
  );

  // The floor, on the same machine at the same moment: the same text area (the 100,000 characters and
  // what was typed) in the same place and style, as a copy without the editor's listeners, typed into
  // back to back; what the browser itself spends on a key there.
  await page.evaluate(() => {
    const area = document.querySelector<HTMLTextAreaElement>('[data-testid=latin-source]')!;
    const bare = area.cloneNode() as HTMLTextAreaElement;
    bare.value = area.value;
    area.replaceWith(bare);
    bare.focus();
    bare.setSelectionRange(bare.value.length, bare.value.length);
  });
  const chars = await page.evaluate(
    () => document.querySelector<HTMLTextAreaElement>('[data-testid=latin-source]')!.value.length,
  );
  await times(page);
  const keys = text.BENCH_KEYS;
  for (let i = 0; i < WARM_UP + KEYS; i++) {
    await page.keyboard.press(keys[i % keys.length] === ' ' ? 'Space' : keys[i % keys.length]!);
    await expect.poll(() => taken(page)).toBe(i + 1);
  }
  const bare = await times(page);
  console.log(
    `desk baseline (Chromium): a key in the bare text area at ${chars.toLocaleString('en')} characters, back to back: ${stats(bare.times.slice(WARM_UP))}; from the event's time stamp: ${stats(bare.stamped.slice(WARM_UP))}`,
  );
});

/**
 * Exports: what the page carries and what the overlays cost.
 *  - sizes (raw and brotli, quality 11) of the start page's own JS + CSS and of the lazily loaded
 *    export chunks, read from the built folder (VELMORA_WEB_OUT, else build/web);
 *  - the image export redrawing while the text is dragged, with a 10,000-character document, over
 *    paper and over a 3000 × 2000 photo: the time of each frame's drawing callback (min/median/p95/max);
 *  - solid type of 100 zitas in the page: from the 3D button to the first frame with the solids.
 */
import { readFileSync, readdirSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { brotliCompressSync, constants } from 'node:zlib';
import { createCanvas } from '@napi-rs/canvas';
import { test, type Page } from '@playwright/test';
import { SYL } from '../../script';
import { mixedText } from '../../script/sampleText';

const out = resolve(process.env.VELMORA_WEB_OUT ?? 'build/web');
const brotli = (b: Buffer) =>
  brotliCompressSync(b, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length;

function stats(ms: number[]): string {
  const s = [...ms].sort((a, b) => a - b);
  const at = (q: number) => s[Math.min(s.length - 1, Math.ceil(q * s.length) - 1)]!;
  return `min ${s[0]!.toFixed(2)} ms, median ${at(0.5).toFixed(2)} ms, p95 ${at(0.95).toFixed(2)} ms, max ${s.at(-1)!.toFixed(2)} ms (${s.length} frames)`;
}

test('sizes of the start page and the export chunks', () => {
  const html = readFileSync(join(out, 'index.html'), 'utf8');
  const own = [...html.matchAll(/(?:src|href)="\/(assets\/[^"]+\.(?:js|css))"/g)].map((m) => m[1]!);
  let raw = 0;
  let br = 0;
  for (const f of own) {
    const b = readFileSync(join(out, f));
    raw += b.length;
    br += brotli(b);
    console.log(`  start page ${f}: ${b.length} B, brotli ${brotli(b)} B`);
  }
  console.log(`start page JS + CSS: ${raw} B, brotli ${br} B`);
  for (const f of readdirSync(join(out, 'assets')).filter((n) =>
    /^(scene3d|SolidType|ImageExport|exportNames)-.*\.js$/.test(n),
  )) {
    const b = readFileSync(join(out, 'assets', f));
    console.log(`lazy ${f}: ${b.length} B, brotli ${brotli(b)} B`);
  }
});

/** A document of exactly 10,000 characters of mixed text. */
const TEN_THOUSAND = (() => {
  let t = mixedText(12_000, 5);
  while (t.length < 10_000) t += t;
  return t.slice(0, 10_000);
})();

async function openWith(page: Page, latin: string, button: string | null): Promise<void> {
  await page.addInitScript((l) => {
    localStorage.setItem(
      'velmora.docs',
      JSON.stringify([{ id: 'b1', title: 'bench', latin: l, up: Date.now() }]),
    );
    // Every frame callback timed: the picture is drawn in one.
    const w = window as unknown as { frameMs: number[] };
    w.frameMs = [];
    const raf = window.requestAnimationFrame.bind(window);
    window.requestAnimationFrame = (cb) =>
      raf((t) => {
        const t0 = performance.now();
        cb(t);
        w.frameMs.push(performance.now() - t0);
      });
  }, latin);
  await page.goto('/');
  await page.locator('.tab[data-tab="write"]').click();
  if (button) await page.getByRole('button', { name: button, exact: true }).click();
}

async function dragTimes(page: Page): Promise<number[]> {
  const canvas = page.locator('.imgx-canvas');
  const box = (await canvas.boundingBox())!;
  const cx = box.x + box.width / 2;
  const cy = box.y + box.height / 2;
  await page.evaluate(() => ((window as unknown as { frameMs: number[] }).frameMs = []));
  await page.mouse.move(cx, cy);
  await page.mouse.down();
  for (let i = 0; i < 240; i++) {
    const a = (i / 240) * Math.PI * 4;
    await page.mouse.move(cx + Math.cos(a) * 120, cy + Math.sin(a) * 120);
  }
  await page.mouse.up();
  return page.evaluate(() => (window as unknown as { frameMs: number[] }).frameMs.filter((t) => t > 0.05));
}

test('image export: redraw while dragging the text of a 10,000-character document', async ({ page }) => {
  test.setTimeout(300_000);
  await page.setViewportSize({ width: 390, height: 844 });
  await openWith(page, TEN_THOUSAND, 'Image');
  await page.locator('.imgx-canvas[data-fonts="ok"]').waitFor();
  console.log(`over paper: ${stats(await dragTimes(page))}`);
  const c = createCanvas(3000, 2000);
  const g = c.getContext('2d');
  g.fillStyle = '#3a6';
  g.fillRect(0, 0, 3000, 2000);
  await page
    .locator('.imgx-file')
    .setInputFiles({ name: 'photo.jpg', mimeType: 'image/jpeg', buffer: c.encodeSync('jpeg', 90) });
  await page.getByRole('button', { name: 'Move text', exact: true }).click();
  console.log(`over a 3000 x 2000 photo, with the band: ${stats(await dragTimes(page))}`);
});

test('solid type of 100 zitas: from the 3D button to the first frame with the solids', async ({ page }) => {
  test.setTimeout(300_000);
  const text = [...SYL.keys()]
    .filter((s) => s.length > 1)
    .slice(0, 100)
    .join('');
  const times: number[] = [];
  for (let i = 0; i < 5; i++) {
    await page.goto('about:blank');
    await page.setViewportSize({ width: 390, height: 844 });
    await openWith(page, text, null);
    const t0 = await page.evaluate(() => performance.now());
    await page.getByRole('button', { name: '3D', exact: true }).click();
    await page.locator('.solid-status-ready').waitFor({ timeout: 120_000 });
    times.push(
      (await page.evaluate(
        () => new Promise<number>((r) => requestAnimationFrame(() => r(performance.now()))),
      )) - t0,
    );
  }
  // A depth change on the open stage: the 100 solids extruded again, uploaded and drawn.
  const rebuilds: number[] = [];
  for (const depth of ['0.5', '0.7', '0.9', '0.4', '0.6', '0.8', '1']) {
    rebuilds.push(
      await page.evaluate(async (d) => {
        const slider = document.querySelector<HTMLInputElement>('#solid-depth')!;
        const frame = () => new Promise<number>((r) => requestAnimationFrame(() => r(performance.now())));
        await frame();
        const t0 = performance.now();
        slider.value = d;
        slider.dispatchEvent(new Event('input', { bubbles: true }));
        await frame(); // the rebuild runs in this frame
        await frame(); // and the scene is drawn with it here
        return performance.now() - t0;
      }, depth),
    );
  }
  console.log(
    `100 distinct zitas, depth change to the frame that shows it: ${stats(rebuilds).replace(/ frames/, ' changes')}`,
  );
  console.log(
    `100 distinct zitas, open to first frame (chunk, font, extrusion, upload): ${stats(times).replace(/ frames/, ' openings')}`,
  );
});

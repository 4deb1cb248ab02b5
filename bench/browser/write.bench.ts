/**
 * The Write screen in Chromium: keystroke to painted glyphs, with a document of 1,000, 10,000 and
 * 100,000 characters (seeded random words in paragraphs of 200 to 1,200 characters, fixed seed).
 * A keystroke is timed from its input (or click) event to the first message after the next display
 * frame once the glyph display changed. Latin typing at 390 × 844 and 820 × 1180, grid taps at
 * 390 × 844; min / median / p95 of 40 keystrokes after 5 warm-up ones. The same at 100,000 with the
 * block cache switched off (every keystroke transliterates and redraws every block), and the ratio.
 * Also the initial JavaScript and CSS of the built page, raw and brotli.
 */
import { readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { brotliCompressSync } from 'node:zlib';
import { test, type Page } from '@playwright/test';
import { mulberry32 as rng } from '../../script/sampleText';

const SIZES = [1_000, 10_000, 100_000];
const WARM = 5;
const SAMPLES = 40;
const SEED = 20_261_213;

const SYLLABLES = [
  'ba',
  'ntu',
  'kua',
  'mbo',
  'te',
  'nsi',
  'ka',
  'ma',
  'lu',
  'ngo',
  'zi',
  'ye',
  'dji',
  'tsha',
  'mpa',
  'ndo',
  'si',
  'wa',
  'fu',
  'go',
];

/** A document of exactly `n` code units: words of one to four syllables, paragraphs of 200-1,200. */
function documentText(n: number): string {
  const r = rng(SEED);
  let s = '';
  let para = 200 + Math.floor(r() * 1000);
  while (s.length < n) {
    const syl = 1 + Math.floor(r() * 4);
    for (let i = 0; i < syl; i++) s += SYLLABLES[Math.floor(r() * SYLLABLES.length)];
    if (r() < 0.08) s += '.';
    para -= syl * 3;
    if (para <= 0) {
      s += '\n';
      para = 200 + Math.floor(r() * 1000);
    } else s += ' ';
  }
  return s.slice(0, n);
}

function stats(ms: number[]): { min: number; median: number; p95: number } {
  const s = [...ms].sort((a, b) => a - b);
  const at = (q: number) => s[Math.min(s.length - 1, Math.ceil(q * s.length) - 1)]!;
  return { min: s[0]!, median: at(0.5), p95: at(0.95) };
}
const show = (x: { min: number; median: number; p95: number }) =>
  `min ${x.min.toFixed(1)} ms, median ${x.median.toFixed(1)} ms, p95 ${x.p95.toFixed(1)} ms`;

/** Opens Write on a stored document of `n` characters, the block cache on or off, in `mode`. */
async function open(page: Page, n: number, cache: boolean, mode: 'type' | 'grid') {
  await page.addInitScript(
    ([latin, cacheOn, kb]) => {
      localStorage.setItem('velmora.docs', JSON.stringify([{ id: 'd1000', title: 'bench', latin, up: 1 }]));
      localStorage.setItem('velmora.kb', JSON.stringify(kb));
      if (!cacheOn) (window as unknown as { velmoraTest: object }).velmoraTest = { blockCache: false };
    },
    [documentText(n), cache, mode] as const,
  );
  await page.goto('/');
  await page.locator('.tab[data-tab="write"]').click();
  await page.getByTestId('write-glyphs').waitFor();
  await page.evaluate(() => document.fonts.ready);
  // The probe: the event that starts a keystroke, the first change of the glyphs after it, then the
  // next frame and the first task after that frame.
  await page.evaluate(() => {
    const w = window as unknown as { keyTimes: number[] };
    w.keyTimes = [];
    let t0 = -1;
    const glyphs = document.querySelector('[data-testid=write-glyphs]')!;
    const start = () => {
      t0 = performance.now();
    };
    document.addEventListener('input', start, true);
    document.addEventListener('click', start, true);
    new MutationObserver(() => {
      if (t0 < 0) return;
      const from = t0;
      t0 = -1;
      requestAnimationFrame(() => {
        const ch = new MessageChannel();
        ch.port1.onmessage = () => w.keyTimes.push(performance.now() - from);
        ch.port2.postMessage(0);
      });
    }).observe(glyphs, { childList: true, subtree: true, characterData: true });
  });
}

async function typeKeys(page: Page, count: number): Promise<number[]> {
  await page.locator('.type-field textarea').focus();
  await page.evaluate(() => {
    const box = document.querySelector('textarea')!;
    box.setSelectionRange(box.value.length, box.value.length);
  });
  for (let i = 0; i < count; i++) {
    await page.keyboard.press(i % 6 === 5 ? 'Space' : 'KeyA');
    await page.waitForTimeout(30);
  }
  return page.evaluate(() => (window as unknown as { keyTimes: number[] }).keyTimes.splice(0));
}

async function tapKeys(page: Page, count: number): Promise<number[]> {
  for (let i = 0; i < count; i += 2) {
    await page.getByRole('button', { name: 'k', exact: true }).click();
    await page.getByRole('button', { name: 'ka', exact: true }).click();
    await page.waitForTimeout(30);
  }
  return page.evaluate(() => (window as unknown as { keyTimes: number[] }).keyTimes.splice(0));
}

async function measure(page: Page, n: number, cache: boolean, mode: 'type' | 'grid') {
  await open(page, n, cache, mode);
  const run = mode === 'type' ? typeKeys : tapKeys;
  await run(page, WARM);
  await page.evaluate(() => ((window as unknown as { keyTimes: number[] }).keyTimes = []));
  return stats(await run(page, SAMPLES));
}

test.describe.configure({ mode: 'serial' });

for (const viewport of [
  { width: 390, height: 844 },
  { width: 820, height: 1180 },
]) {
  test(`Latin typing at ${viewport.width} × ${viewport.height}`, async ({ browser }) => {
    const lines: string[] = [];
    let on100 = 0;
    for (const n of SIZES) {
      const page = await browser.newPage({ viewport });
      const s = await measure(page, n, true, 'type');
      if (n === 100_000) on100 = s.median;
      lines.push(`write: Latin typing ${viewport.width}×${viewport.height}, ${n} chars: ${show(s)}`);
      await page.close();
    }
    const page = await browser.newPage({ viewport });
    const off = await measure(page, 100_000, false, 'type');
    await page.close();
    lines.push(
      `write: Latin typing ${viewport.width}×${viewport.height}, 100000 chars, block cache off: ${show(off)}`,
    );
    lines.push(
      `write: block cache at 100000 chars: median ${(off.median / on100).toFixed(1)}× faster with it`,
    );
    for (const l of lines) console.log(l);
  });
}

test('grid taps at 390 × 844', async ({ browser }) => {
  const viewport = { width: 390, height: 844 };
  const lines: string[] = [];
  let on100 = 0;
  for (const n of SIZES) {
    const page = await browser.newPage({ viewport });
    const s = await measure(page, n, true, 'grid');
    if (n === 100_000) on100 = s.median;
    lines.push(`write: grid taps 390×844, ${n} chars: ${show(s)}`);
    await page.close();
  }
  const page = await browser.newPage({ viewport });
  const off = await measure(page, 100_000, false, 'grid');
  await page.close();
  lines.push(`write: grid taps 390×844, 100000 chars, block cache off: ${show(off)}`);
  lines.push(
    `write: block cache at 100000 chars (grid): median ${(off.median / on100).toFixed(1)}× faster with it`,
  );
  for (const l of lines) console.log(l);
});

test('initial JavaScript and CSS of the built page', () => {
  const out = process.env.VELMORA_WEB_OUT ?? resolve(process.cwd(), 'build/web');
  const html = readFileSync(join(out, 'index.html'), 'utf8');
  // The start page's script, its preloaded modules and its style sheets: what loads before any screen.
  const refs = [...html.matchAll(/(?:src|href)="\/?(assets\/[^"]+\.(?:js|css))"/g)].map((m) => m[1]!);
  let js = 0;
  let jsBr = 0;
  let css = 0;
  let cssBr = 0;
  for (const ref of new Set(refs)) {
    const bytes = readFileSync(join(out, ref));
    const br = brotliCompressSync(bytes).length;
    if (ref.endsWith('.js')) {
      js += bytes.length;
      jsBr += br;
    } else {
      css += bytes.length;
      cssBr += br;
    }
  }
  const kb = (b: number) => `${(b / 1024).toFixed(1)} KB`;
  console.log(
    `write: initial JS ${kb(js)} raw, ${kb(jsBr)} brotli; CSS ${kb(css)} raw, ${kb(cssBr)} brotli (${refs.length} files)`,
  );
});

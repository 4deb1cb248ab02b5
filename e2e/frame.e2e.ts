import { expect, test, type Locator, type Page } from '@playwright/test';
import { toGlyphString } from '../script';
import { mixedText } from '../script/sampleText';

/** Stores the given documents before the page's own script runs (first load only). */
async function seed(page: Page, entries: Record<string, string>): Promise<void> {
  await page.addInitScript((all) => {
    if (sessionStorage.getItem('seeded')) return;
    sessionStorage.setItem('seeded', '1');
    for (const [k, v] of Object.entries(all)) localStorage.setItem(k, v);
  }, entries);
}

const doc = (id: string, latin: string) => JSON.stringify([{ id, title: id, latin, up: Date.now() }]);

async function glyphFontReady(page: Page): Promise<void> {
  await page.evaluate(async () => {
    await document.fonts.load('30px MandombeSingle', '\ue4b0');
    await document.fonts.ready;
  });
}

test.describe('Docs card previews', () => {
  for (const width of [390, 900]) {
    test(`a long document's card shows exactly what its whole text would show (${width} px)`, async ({
      page,
    }) => {
      const latin = mixedText(40_000, 5);
      await page.setViewportSize({ width, height: 844 });
      await seed(page, { 'velmora.docs': doc('dlong', latin) });
      await page.goto('/');
      await glyphFontReady(page);
      const preview = page.locator('.doc-card[data-doc="dlong"] .doc-preview');
      const drawn = (await preview.textContent()) ?? '';
      const whole = toGlyphString(latin);
      expect(whole.startsWith(drawn)).toBe(true);
      expect(drawn.length * 5).toBeLessThan(whole.length);
      expect((await preview.boundingBox())!.height).toBeCloseTo(82, 0);
      const cut = await preview.screenshot();
      await preview.evaluate((el, text) => {
        el.firstElementChild!.textContent = text;
      }, whole);
      expect((await preview.textContent())!.length).toBe(whole.length);
      expect((await preview.screenshot()).equals(cut)).toBe(true);
    });
  }
});

/**
 * The ink of an element's picture as separate patches: each stroke, mark and dot that touches no other
 * is one; a pixel is ink when it is nearer the ink's shade than the paper's. Also the narrowest gap
 * between two patches, in pixels of paper between their nearest pixels. Marks that fill in and join
 * their zita make the count drop; marks about to join leave a narrow gap.
 */
async function inkPatches(page: Page, el: Locator): Promise<{ patches: number; gap: number }> {
  const png = (await el.screenshot()).toString('base64');
  return page.evaluate(async (data) => {
    const bytes = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const ctx = canvas.getContext('2d')!;
    ctx.drawImage(bitmap, 0, 0);
    const { data: px, width, height } = ctx.getImageData(0, 0, bitmap.width, bitmap.height);
    const shade = new Uint16Array(width * height);
    for (let i = 0; i < shade.length; i++) shade[i] = px[i * 4]! + px[i * 4 + 1]! + px[i * 4 + 2]!;
    const paper = shade.reduce((a, b) => Math.max(a, b));
    const ink = shade.reduce((a, b) => Math.min(a, b));
    // 0: paper, -1: ink not yet in a patch, n > 0: ink of patch n.
    const label = new Int32Array(width * height);
    for (let i = 0; i < label.length; i++) label[i] = shade[i]! - ink < paper - shade[i]! ? -1 : 0;
    const inside = (x: number, y: number) => x >= 0 && y >= 0 && x < width && y < height;
    let patches = 0;
    const stack: number[] = [];
    for (let start = 0; start < label.length; start++) {
      if (label[start] !== -1) continue;
      patches += 1;
      label[start] = patches;
      stack.push(start);
      while (stack.length) {
        const i = stack.pop()!;
        const x = i % width;
        const y = (i - x) / width;
        for (let dy = -1; dy <= 1; dy++) {
          for (let dx = -1; dx <= 1; dx++) {
            const j = (y + dy) * width + x + dx;
            if (inside(x + dx, y + dy) && label[j] === -1) {
              label[j] = patches;
              stack.push(j);
            }
          }
        }
      }
    }
    // The nearest pixels of two patches face paper, so only ink beside paper needs comparing.
    const edge: [number, number, number][] = [];
    for (let y = 0; y < height; y++) {
      for (let x = 0; x < width; x++) {
        const n = label[y * width + x]!;
        const paperBeside = [
          [x - 1, y],
          [x + 1, y],
          [x, y - 1],
          [x, y + 1],
        ].some(([nx, ny]) => inside(nx!, ny!) && label[ny! * width + nx!] === 0);
        if (n > 0 && paperBeside) edge.push([x, y, n]);
      }
    }
    let gap = Infinity;
    for (let a = 0; a < edge.length; a++) {
      const [ax, ay, an] = edge[a]!;
      for (let b = a + 1; b < edge.length; b++) {
        const [bx, by, bn] = edge[b]!;
        if (an !== bn) gap = Math.min(gap, Math.max(Math.abs(ax - bx), Math.abs(ay - by)) - 1);
      }
    }
    return { patches, gap };
  }, png);
}

// Small marks set apart from their zita: a bold synthesised on the glyph face, or a gap not much wider
// than the e-ink outline (0.5 px), joins them at 30 px. The words stand apart, so the narrowest gap
// between two patches of ink lies inside one zita. `pieces`: the patches of ink that each word is.
const SET_APART = [
  {
    marks: 'nasal marks and prenasal signs',
    words: 'kan bin nzan mpen ndon ngin mbua nsie mfin ntshua',
    pieces: 2,
  },
  { marks: 'second vowels', words: 'kia kie sua lua kuo bio ruu yio', pieces: 2 },
  { marks: 'a second vowel and a nasal mark', words: 'kuan kian suen luun', pieces: 3 },
];

// Paper left between a mark and its zita with the outline on, in CSS px: at least as much as the
// outline is wide. Measured at three device pixels per CSS pixel as well, where a pixel of paper is a
// third of a CSS pixel.
const MIN_EINK_GAP = 0.5;

for (const scale of [1, 3]) {
  test.describe(`e-ink mode (${scale} device px per CSS px)`, () => {
    test.use({ deviceScaleFactor: scale });

    for (const { marks, words, pieces } of SET_APART) {
      test(`${marks} stay apart from their zita at 30 px`, async ({ page }) => {
        await page.setViewportSize({ width: 390, height: 844 });
        await seed(page, { 'velmora.docs': doc('dmarks', words) });
        await page.goto('/');
        await glyphFontReady(page);
        const preview = page.locator('.doc-card[data-doc="dmarks"] .doc-preview');
        const plain = await inkPatches(page, preview);
        expect(plain.patches).toBe(pieces * words.split(' ').length);
        await page.evaluate(() => document.documentElement.setAttribute('data-eink', 'on'));
        const glyphs = preview.locator('span');
        await expect(glyphs).toHaveCSS('font-weight', '600');
        await expect(glyphs).toHaveCSS('font-synthesis-weight', 'none');
        const eink = await inkPatches(page, preview);
        expect(eink.patches).toBe(plain.patches);
        expect(eink.gap / scale).toBeGreaterThanOrEqual(MIN_EINK_GAP);
      });
    }
  });
}

test.describe('Settings', () => {
  test.use({ serviceWorkers: 'block' });

  test('in the desktop program the app is reported ready offline; in a browser without a worker it is not', async ({
    page,
  }) => {
    await page.goto('/');
    await page.getByRole('button', { name: 'Settings' }).click();
    await expect(page.getByTestId('sw-state')).toHaveText('No offline cache');
    await page.addInitScript(() => {
      Object.defineProperty(window, 'velmoraHost', { value: { invoke: () => Promise.resolve('') } });
    });
    await page.reload();
    await page.getByRole('button', { name: 'Settings' }).click();
    await expect(page.getByTestId('sw-state')).toHaveText('Offline ready');
  });
});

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
 * Separate patches of ink in an element's picture: each stroke, mark and dot that touches no other
 * is one. Marks that fill in and join their zita make the count drop.
 */
async function inkPatches(page: Page, el: Locator): Promise<number> {
  const png = (await el.screenshot()).toString('base64');
  return page.evaluate(async (data) => {
    const bytes = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const ctx = canvas.getContext('2d')!;
    ctx.drawImage(bitmap, 0, 0);
    const { data: px, width, height } = ctx.getImageData(0, 0, bitmap.width, bitmap.height);
    const ink = new Uint8Array(width * height);
    for (let i = 0; i < ink.length; i++)
      ink[i] = px[i * 4]! + px[i * 4 + 1]! + px[i * 4 + 2]! < 3 * 128 ? 1 : 0;
    let patches = 0;
    const stack: number[] = [];
    for (let start = 0; start < ink.length; start++) {
      if (ink[start] !== 1) continue;
      patches += 1;
      ink[start] = 2;
      stack.push(start);
      while (stack.length) {
        const i = stack.pop()!;
        const x = i % width;
        const y = (i - x) / width;
        for (let dy = -1; dy <= 1; dy++) {
          for (let dx = -1; dx <= 1; dx++) {
            const nx = x + dx;
            const ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
            const j = ny * width + nx;
            if (ink[j] === 1) {
              ink[j] = 2;
              stack.push(j);
            }
          }
        }
      }
    }
    return patches;
  }, png);
}

test.describe('e-ink mode', () => {
  // Zitas with a nasal coda (a dot) or a prenasalised onset (a small S before the consonant): a bold
  // synthesised on the glyph face joins these marks to their zita at 30 px.
  const MARKED = 'kan bin nzan mpen ndon ngin mbua nsie mfin ntshua';

  test('nasal marks and prenasal signs stay apart from their zita at 30 px', async ({ page }) => {
    await page.setViewportSize({ width: 390, height: 844 });
    await seed(page, { 'velmora.docs': doc('dmarks', MARKED) });
    await page.goto('/');
    await glyphFontReady(page);
    const preview = page.locator('.doc-card[data-doc="dmarks"] .doc-preview');
    const plain = await inkPatches(page, preview);
    // Each of these zitas is two patches: the zita and its mark.
    expect(plain).toBe(2 * MARKED.split(' ').length);
    await page.evaluate(() => document.documentElement.setAttribute('data-eink', 'on'));
    const glyphs = preview.locator('span');
    await expect(glyphs).toHaveCSS('font-weight', '600');
    await expect(glyphs).toHaveCSS('font-synthesis-weight', 'none');
    expect(await inkPatches(page, preview)).toBe(plain);
  });
});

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

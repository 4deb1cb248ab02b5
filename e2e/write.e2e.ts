import AxeBuilder from '@axe-core/playwright';
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { expect, test, type Page } from '@playwright/test';
import { en } from '../app/strings/en';
import { toGlyphString } from '../script';

interface Skeleton {
  label: string;
  paths: [number, number][][];
}
const skeletons = new Map(
  (
    JSON.parse(readFileSync(resolve(process.cwd(), 'build/font/skeletons.json'), 'utf8')) as {
      glyphs: Skeleton[];
    }
  ).glyphs.map((g) => [g.label, g]),
);

function collectErrors(page: Page): string[] {
  const errors: string[] = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  page.on('console', (m) => {
    if (m.type() === 'error') errors.push(m.text());
  });
  return errors;
}

const storedLatin = (page: Page) =>
  page.evaluate(
    () => (JSON.parse(localStorage.getItem('velmora.docs') ?? '[]') as { latin: string }[])[0]?.latin,
  );
/** The glyphs drawn by the display (the caret and the pending zita draw no text of their own). */
const shownGlyphs = (page: Page) =>
  page
    .getByTestId('write-glyphs')
    .evaluate((el) => [...el.querySelectorAll('[data-i]')].map((s) => s.textContent).join(''));

async function newDocument(page: Page) {
  await page.goto('/');
  await page.getByRole('button', { name: en.newDoc }).click();
  await expect(page.locator('.app-shell')).toHaveAttribute('data-screen', 'write');
}

const key = (page: Page, name: string) => page.getByRole('button', { name, exact: true });

/**
 * Brings each chip to its expected reading by tapping through the guesses: the right one must be
 * among the five. Gives how many chips were right at once.
 */
async function pickReadings(page: Page, want: string[]): Promise<number> {
  const chips = page.locator('.pad-chip');
  await expect(chips).toHaveCount(want.length);
  let first = 0;
  for (const [i, latin] of want.entries()) {
    const chip = chips.nth(i);
    if ((await chip.getAttribute('aria-label')) === latin) first++;
    for (let tap = 0; tap < 5 && (await chip.getAttribute('aria-label')) !== latin; tap++) await chip.click();
    await expect(chip).toHaveAttribute('aria-label', latin);
  }
  return first;
}

/** Draws glyph skeletons on the pad with the mouse, left to right, each a clear gap after the last. */
async function drawGlyphs(page: Page, labels: string[], gapPx = 40) {
  const box = (await page.locator('.pad-canvas').boundingBox())!;
  // Glyphs about 110 px tall: a gap of 40 px then parts two glyphs of one word by any measure.
  const scale = 150 / 2048;
  let left = box.x + 14;
  for (const label of labels) {
    const sk = skeletons.get(label)!;
    const xs = sk.paths.flat().map(([x]) => x);
    const minX = Math.min(...xs);
    for (const path of sk.paths) {
      const at = ([x, y]: [number, number]) => [left + (x - minX) * scale, box.y + 150 - y * scale] as const;
      await page.mouse.move(...at(path[0]!));
      await page.mouse.down();
      // Straight from point to point: the skeleton's segments are straight lines.
      for (const p of path.slice(1)) await page.mouse.move(...at(p));
      await page.mouse.up();
    }
    left += (Math.max(...xs) - minX) * scale + gapPx;
  }
}

for (const size of [
  { width: 390, height: 844 },
  { width: 820, height: 1180 },
]) {
  test.describe(`Write at ${size.width} × ${size.height}`, () => {
    test.use({ viewport: size });

    test('the grid writes ka, then nasal mbe; backspace takes one unit', async ({ page }) => {
      const errors = collectErrors(page);
      await newDocument(page);
      await key(page, 'k').click();
      await key(page, 'ka').click();
      await key(page, en.nasal).click();
      await key(page, 'nb').click();
      await key(page, 'mbe').click();
      await expect.poll(() => storedLatin(page)).toBe('kambe');
      expect(await shownGlyphs(page)).toBe(toGlyphString('kambe'));
      await key(page, en.bksp).click();
      await expect.poll(() => storedLatin(page)).toBe('kamb');
      await expect(page.getByTestId('write-latin')).toHaveText('kamb');
      expect(errors).toEqual([]);
    });

    test('Latin typing: the text box has the focus after New document and the glyphs follow it', async ({
      page,
    }) => {
      await page.goto('/');
      await page.locator('.tab[data-tab="write"]').click();
      await page.getByRole('button', { name: 'Latin typing' }).click();
      await page.locator('.tab[data-tab="docs"]').click();
      await page.getByRole('button', { name: en.newDoc }).click();
      const box = page.locator('.type-field textarea');
      await expect(box).toBeFocused();
      await page.keyboard.type('mbote kua');
      await expect.poll(() => storedLatin(page)).toBe('mbote kua');
      expect(await shownGlyphs(page)).toBe(toGlyphString('mbote kua'));
      await expect(page.locator('.write-info')).toHaveText('56px · 4 mazita');
    });

    test('the Basa board writes ba (or the grid stands in for it on a narrow window)', async ({ page }) => {
      await newDocument(page);
      const room = size.width >= 760;
      const basa = page.getByRole('button', { name: 'Basa board' });
      await expect(basa).toHaveCount(room ? 1 : 0);
      if (!room) {
        await page.evaluate(() => localStorage.setItem('velmora.kb', '"basa"'));
        await page.reload();
        await page.locator('.tab[data-tab="write"]').click();
        await expect(page.locator('.grid-kb')).toBeVisible();
        await expect(page.locator('.basa')).toHaveCount(0);
        return;
      }
      await basa.click();
      await key(page, 'b').click();
      await page.locator('.basa-vowel', { hasText: /^.?a$/ }).click();
      await page.getByRole('button', { name: 'KIKAKU' }).first().click();
      await key(page, 'k').click();
      await expect.poll(() => storedLatin(page)).toBe('bak');
      expect(await shownGlyphs(page)).toBe(toGlyphString('bak'));
    });

    test('handwriting: drawn skeletons of ba and ntu read back as bantu and are inserted', async ({
      page,
    }) => {
      test.setTimeout(90_000);
      // The page's clock stands still while the pen moves, so no pause between glyphs reads as a word break
      // however slowly the machine draws; it is moved on by hand past the pause before recognising.
      await page.clock.install();
      await newDocument(page);
      await page.getByRole('button', { name: 'Handwriting' }).click();
      await expect(page.getByText(en.handEmpty)).toBeVisible();
      await page.clock.pauseAt((await page.evaluate(() => Date.now())) + 60_000);
      await drawGlyphs(page, ['ba', 'ntu']);
      await page.getByRole('button', { name: en.handConvert }).click();
      await expect(page.locator('.pad-main')).toBeDisabled();
      await page.clock.runFor(100);
      const right = await pickReadings(page, ['ba', 'ntu']);
      test.info().annotations.push({ type: 'first guesses right', description: `${right} of 2` });
      await page.getByRole('button', { name: en.handInsert }).click();
      await expect.poll(() => storedLatin(page)).toBe('bantu');
      await expect(page.getByText(en.handEmpty)).toBeVisible();
      // A second insert into the non-empty text comes after one space.
      await drawGlyphs(page, ['te']);
      await page.getByRole('button', { name: en.handConvert }).click();
      await page.clock.runFor(100);
      await pickReadings(page, ['te']);
      await page.getByRole('button', { name: en.handInsert }).click();
      await expect.poll(() => storedLatin(page)).toBe('bantu te');
      expect(await shownGlyphs(page)).toBe(toGlyphString('bantu te'));
    });

    test('the automatic size steps with the text length; the slider fixes it, AUTO returns', async ({
      page,
    }) => {
      await newDocument(page);
      await page.getByRole('button', { name: 'Latin typing' }).click();
      const box = page.locator('.type-field textarea');
      const glyphs = page.getByTestId('write-glyphs');
      for (const [n, px] of [
        [24, '56px'],
        [60, '41px'],
        [200, '20px'],
      ] as const) {
        await box.fill('a'.repeat(n));
        await expect(glyphs).toHaveCSS('font-size', px);
      }
      await expect(page.getByRole('button', { name: en.autoSize })).toHaveCount(0);
      await page.getByRole('slider', { name: en.fontSize }).fill('30');
      await expect(glyphs).toHaveCSS('font-size', '30px');
      expect(await page.evaluate(() => localStorage.getItem('velmora.writeFontSize'))).toBe('30');
      await page.getByRole('button', { name: en.autoSize }).click();
      await expect(glyphs).toHaveCSS('font-size', '20px');
    });

    test('Share falls back to the clipboard and reads Copied', async ({ page, context }) => {
      await context.grantPermissions(['clipboard-read', 'clipboard-write']);
      await newDocument(page);
      await page.evaluate(() => {
        // Whatever the platform offers, this page has no share sheet.
        Object.defineProperty(navigator, 'share', { value: undefined, configurable: true });
      });
      await key(page, 'k').click();
      await key(page, 'ka').click();
      await page.getByRole('button', { name: en.share }).click();
      await expect(page.getByRole('button', { name: en.copied })).toBeVisible();
      expect(await page.evaluate(() => navigator.clipboard.readText())).toBe(
        `${toGlyphString('ka')}\n\n(ka)`,
      );
      await expect(page.getByRole('button', { name: en.share })).toBeVisible({ timeout: 3000 });
    });

    test('the caret line stays in view as the text grows', async ({ page }) => {
      // A document of forty lines, then three more lines typed on the grid.
      const lines = Array.from({ length: 40 }, (_, i) => `mbote ${i} kua ntu`).join('\n');
      await page.addInitScript((latin) => {
        localStorage.setItem('velmora.docs', JSON.stringify([{ id: 'd9', title: 'long', latin, up: 1 }]));
      }, lines);
      await page.goto('/');
      await page.locator('.tab[data-tab="write"]').click();
      const caretInView = () =>
        page.evaluate(() => {
          const caret = document.querySelector('.gb-caret')!.getBoundingClientRect();
          const box = document.querySelector('.write-scroll')!.getBoundingClientRect();
          return (
            caret.height > 0 &&
            caret.top >= box.top &&
            caret.bottom <= box.bottom &&
            caret.bottom <= innerHeight
          );
        });
      expect(await caretInView()).toBe(true);
      for (let i = 0; i < 3; i++) {
        await key(page, '↵').click();
        await key(page, 'k').click();
        await key(page, 'ka').click();
        expect(await caretInView()).toBe(true);
      }
      await expect.poll(() => storedLatin(page)).toBe(`${lines}\nka\nka\nka`);
      // The keyboard stays in the window.
      const panel = (await page.locator('.write-panel').boundingBox())!;
      expect(panel.y + panel.height).toBeLessThanOrEqual(page.viewportSize()!.height);
    });

    test('a long title ends in an ellipsis and the save state keeps its width', async ({ page }) => {
      // The clock stands still so that "Saving…" stays until it is moved on.
      await page.clock.install();
      await newDocument(page);
      await page.clock.pauseAt((await page.evaluate(() => Date.now())) + 60_000);
      const title = page.locator('.write-title');
      await title.fill('Nkanda ya ntama '.repeat(12));
      const state = page.getByTestId('save-state');
      await expect(state).toHaveText(en.saving);
      const saving = (await state.boundingBox())!;
      await page.clock.runFor(1000);
      await expect(state).toHaveText(en.saved);
      const saved = (await state.boundingBox())!;
      expect([saved.x, saved.width]).toEqual([saving.x, saving.width]);
      await page.locator('.tab[data-tab="docs"]').focus();
      await expect(title).toHaveCSS('text-overflow', 'ellipsis');
      const cut = await title.evaluate((el) => el.scrollWidth > el.clientWidth);
      expect(cut).toBe(true);
    });

    test('axe finds no violations in any mode', async ({ page }) => {
      test.setTimeout(120_000);
      await newDocument(page);
      for (const mode of en.kbNames) {
        const button = page.getByRole('button', { name: mode });
        if ((await button.count()) === 0) continue;
        await button.click();
        await expect(button).toHaveAttribute('aria-pressed', 'true');
        const result = await new AxeBuilder({ page }).include('.write').analyze();
        expect(
          result.violations.map((v) => `${mode}: ${v.id} ${v.nodes.map((n) => n.target).join(' ')}`),
        ).toEqual([]);
      }
    });
  });
}

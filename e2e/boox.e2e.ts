import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { expect, test, type Page } from '@playwright/test';
import { en } from '../app/strings/en';
import {
  BENCH_NOTEBOOK,
  BENCH_PAGES,
  writeNoteFiles,
  type NoteFiles,
} from '../write/boox/testing/fixtureFiles';

interface StoredDoc {
  id: string;
  title: string;
  latin: string;
}

function collectErrors(page: Page): string[] {
  const errors: string[] = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  page.on('console', (m) => {
    if (m.type() === 'error') errors.push(m.text());
  });
  return errors;
}

// One worker builds the files once for every test here.
test.describe.configure({ mode: 'serial' });

let notes: NoteFiles;
test.beforeAll(() => {
  notes = writeNoteFiles(join(process.cwd(), 'build', 'boox-notes', `e2e-${process.pid}`));
});
const notebook = () => readFileSync(join(notes.dir, 'two-pages.note'));

/** The glyphs of each word of a preview: every character a private-use glyph code point. */
function glyphWords(text: string | null): number[] {
  const words = (text ?? '').split(/\s+/).filter(Boolean);
  for (const w of words) for (const c of w) expect(c.codePointAt(0)!).toBeGreaterThanOrEqual(0xe000);
  return words.map((w) => [...w].length);
}

/** From Docs in the narrow layout, from the File menu in the desktop workspace. */
async function openBoox(page: Page) {
  await page.goto('/');
  if ((page.viewportSize()?.width ?? 0) >= 960) {
    await page.getByRole('button', { name: en.desk.menuFile }).click();
    await page.getByRole('menuitem', { name: en.boox }).click();
  } else await page.getByRole('button', { name: en.boox }).click();
  await expect(page.locator('.screen-title')).toHaveText(en.booxTitle);
}

for (const size of [
  { width: 390, height: 844 },
  { width: 1280, height: 840 },
]) {
  test(`a chosen notebook is read, shown in glyphs, edited and opened in Write (${size.width} px)`, async ({
    page,
  }) => {
    const errors = collectErrors(page);
    await page.setViewportSize(size);
    await openBoox(page);
    await expect(page.locator('input[type=file]')).toHaveAttribute('accept', /(^|,)\.NOTE(,|$)/);
    // The button opens the system chooser.
    const chooser = page.waitForEvent('filechooser');
    await page.getByRole('button', { name: en.booxPick }).click();
    await (
      await chooser
    ).setFiles({ name: 'Page1.NOTE', mimeType: 'application/octet-stream', buffer: notebook() });
    const text = page.locator('.boox-text');
    await expect(text).toHaveValue(notes.texts['two-pages.note']!, { timeout: 20000 });
    const preview = page.locator('.boox-preview');
    // ba·ntu, ko·ngo, mbo·te: two glyphs a word; the blank line between the pages kept.
    expect(glyphWords(await preview.textContent())).toEqual([2, 2, 2]);
    expect(await preview.textContent()).toMatch(/^\S+\n\n\S+ \S+$/);
    // Drawn in the glyph font, not a fallback.
    expect(await preview.evaluate((el) => getComputedStyle(el).fontFamily)).toContain('MandombeSingle');
    await page.screenshot({ path: `/tmp/g/boox-done-${size.width}.png` });
    await text.fill('bantu\n\nkongo mbote na');
    await expect.poll(async () => glyphWords(await preview.textContent())).toEqual([2, 2, 2, 1]);
    await page.getByRole('button', { name: en.openInWrite }).click();
    // The Boox screen gives way to Write (the narrow frame's screen, or the desktop editor).
    await expect(page.locator('.boox')).toHaveCount(0);
    if (size.width < 960) await expect(page.locator('.app-shell')).toHaveAttribute('data-screen', 'write');
    const docs = await page.evaluate(
      () => JSON.parse(localStorage.getItem('velmora.docs') ?? '[]') as StoredDoc[],
    );
    expect(docs[0]).toMatchObject({ title: 'Page1', latin: 'bantu\n\nkongo mbote na' });
    expect(errors).toEqual([]);
  });
}

test('a damaged file shows the error, and a good one chosen next is read', async ({ page }) => {
  const errors = collectErrors(page);
  await page.setViewportSize({ width: 390, height: 844 });
  await openBoox(page);
  const input = page.locator('input[type=file]');
  const bytes = notebook();
  await input.setInputFiles({
    name: 'broken.note',
    mimeType: 'application/octet-stream',
    buffer: bytes.subarray(0, bytes.length - 30),
  });
  await expect(page.locator('.boox-error')).toHaveText(en.booxError);
  await expect(page.locator('.boox-review')).toHaveCount(0);
  await page.screenshot({ path: '/tmp/g/boox-error-390.png' });
  await input.setInputFiles({ name: 'fine.note', mimeType: 'application/octet-stream', buffer: bytes });
  await expect(page.locator('.boox-text')).toHaveValue(notes.texts['two-pages.note']!, { timeout: 20000 });
  await expect(page.locator('.boox-error')).toHaveCount(0);
  expect(errors).toEqual([]);
});

test('while a large notebook is read the busy state shows and the page keeps responding', async ({
  page,
}) => {
  test.setTimeout(300_000);
  await page.setViewportSize({ width: 390, height: 844 });
  await openBoox(page);
  await page.locator('input[type=file]').setInputFiles(join(notes.dir, BENCH_NOTEBOOK));
  const pick = page.locator('.boox-pick');
  await expect(pick).toHaveText(en.booxParsing);
  await expect(pick).toBeDisabled();
  // Frames keep coming while the import runs (an import run in one piece would draw none for
  // seconds): count animation frames over one second. How long the longest block lasts is a figure
  // of bench/browser/boox.bench.ts, not a test.
  const frames = await page.evaluate(
    () =>
      new Promise<number>((resolve) => {
        let n = 0;
        const end = performance.now() + 1000;
        const tick = () => (performance.now() < end ? (n++, requestAnimationFrame(tick)) : resolve(n));
        requestAnimationFrame(tick);
      }),
  );
  expect(await pick.textContent()).toBe(en.booxParsing);
  expect(frames).toBeGreaterThan(3);
  await expect(page.locator('.boox-review')).toBeVisible({ timeout: 280_000 });
  // One paragraph a page.
  expect((await page.locator('.boox-text').inputValue()).split('\n\n')).toHaveLength(BENCH_PAGES);
});

import AxeBuilder from '@axe-core/playwright';
import { expect, test, type Page } from '@playwright/test';
import { collectErrors } from './pageErrors';

test.use({ viewport: { width: 390, height: 844 } });
// Several screens and a simulated pack install per test, on machines shared by many builds.
test.describe.configure({ timeout: 90_000 });

// Glyph code points of a few zita (the script's table), as a pasted text would hold them.
const CODE_POINTS = { a: 0xe400, ka: 0xe49c, ku: 0xe4af, kua: 0xe4b0, mbo: 0xe4c7, te: 0xe572, ban: 0xe600 };
const g = (s: keyof typeof CODE_POINTS) => String.fromCharCode(CODE_POINTS[s]);

/** The glyphs of the sample documents, as the Docs screen draws them: what a user copies. */
async function sampleGlyphs(page: Page): Promise<string[]> {
  await page.goto('/');
  await expect(page.locator('.doc-card')).toHaveCount(2);
  return page.locator('.doc-preview').allTextContents();
}

test.describe('Read', () => {
  test('a paste of glyphs reads back as Latin, and the box grows with it', async ({ page }) => {
    const errors = collectErrors(page);
    const [umuntu, mbote] = await sampleGlyphs(page);
    await page.locator('.tab[data-tab="read"]').click();
    const out = page.getByTestId('read-out');
    await expect(out).toHaveText('Nothing to decode yet.');
    const box = page.getByTestId('read-text');
    const before = (await box.boundingBox())!.height;
    await box.focus();
    const pasted = [mbote, g('ku') + g('a') + ' ' + g('kua') + ' ' + g('ban') + g('a'), umuntu, mbote].join(
      '\n',
    );
    await page.keyboard.insertText(pasted);
    await expect(out).toHaveText(
      "mbote mama, nsango nini?\nku'a kua ban'a\numuntu ngumuntu ngabantu.\nmbote mama, nsango nini?",
      { useInnerText: true },
    );
    // The box takes its new height with the layout that follows the input.
    await expect.poll(async () => (await box.boundingBox())!.height).toBeGreaterThan(before);
    // Typing on edits the reading at once.
    await page.keyboard.press('End');
    await page.keyboard.insertText(' ' + g('ka'));
    await expect(out).toContainText('nsango nini? ka');
    // Emptied, it shows the note again and shrinks back.
    await box.fill('');
    await expect(out).toHaveText('Nothing to decode yet.');
    await expect.poll(async () => (await box.boundingBox())!.height).toBe(before);
    expect(errors).toEqual([]);
  });

  test('#read= lands on Read with its text and reading; leaving and coming back empties it', async ({
    page,
  }) => {
    const text = g('ku') + g('a') + ' ' + g('mbo') + g('te');
    await page.goto(`/#read=${encodeURIComponent(text)}`);
    await expect(page.locator('.app-shell')).toHaveAttribute('data-screen', 'read');
    await expect(page.getByTestId('read-text')).toHaveValue(text);
    await expect(page.getByTestId('read-out')).toHaveText("ku'a mbote");
    await page.locator('.tab[data-tab="docs"]').click();
    await page.locator('.tab[data-tab="read"]').click();
    await expect(page.getByTestId('read-text')).toHaveValue('');
    await expect(page.getByTestId('read-out')).toHaveText('Nothing to decode yet.');
  });

  test('markup in a paste is shown as text', async ({ page }) => {
    await page.goto(`/#read=${encodeURIComponent('<img src=x onerror="window.hit=1">' + g('ka'))}`);
    await expect(page.getByTestId('read-out')).toHaveText('<img src=x onerror="window.hit=1">ka');
    await expect(page.locator('.read-out img')).toHaveCount(0);
    expect(await page.evaluate(() => (window as unknown as { hit?: number }).hit)).toBeUndefined();
  });
});

test.describe('Translate', () => {
  test('the pack installs from Settings; a phrase translates and opens as a document on Docs', async ({
    page,
  }) => {
    const errors = collectErrors(page);
    await page.goto('/');
    await page.locator('.tab[data-tab="translate"]').click();
    await expect(page.getByRole('heading', { name: 'Translation pack not installed' })).toBeVisible();

    await page.getByRole('button', { name: 'Settings' }).click();
    const pack = page.locator('.card-row', { hasText: 'Translation pack' }).getByRole('button');
    await expect(pack).toHaveText('Download');
    await pack.click();
    await expect(pack).toHaveText(/^\d+%$/);
    await expect(pack).toHaveText('Remove', { timeout: 10_000 });
    expect(await page.evaluate(() => localStorage.getItem('velmora.model'))).toBe('"ready"');

    await page.locator('.tab[data-tab="translate"]').click();
    await page.getByRole('textbox', { name: 'English…' }).fill('Good morning, my dear friend');
    await page.locator('main').getByRole('button', { name: 'Translate', exact: true }).click();
    await expect(page.getByTestId('trans-latin')).toHaveText('mbote ya menemene my dear nkundi');
    const glyphs = await page.locator('.trans-glyphs').textContent();
    expect(glyphs).toMatch(/^[\ue400-\ue7b2 ]+$/u);
    await expect(page.locator('.trans-flag')).toHaveText([
      'my — not in the on-device pack, left in English',
      'dear — not in the on-device pack, left in English',
    ]);
    await page.getByRole('button', { name: 'Open in Write →' }).click();
    await expect(page.locator('.app-shell')).toHaveAttribute('data-screen', 'write');

    await page.locator('.tab[data-tab="docs"]').click();
    await expect(page.locator('.doc-card')).toHaveCount(3);
    await expect(page.locator('.doc-card').first().locator('.doc-title')).toHaveText(
      'Kikongo — Good morning, my dear fr',
    );
    await expect(page.locator('.doc-card').first().locator('.doc-preview')).toHaveText(glyphs!);
    const stored = await page.evaluate(
      () => JSON.parse(localStorage.getItem('velmora.docs')!) as { title: string; latin: string }[],
    );
    expect(stored[0]).toMatchObject({
      title: 'Kikongo — Good morning, my dear fr',
      latin: 'mbote ya menemene my dear nkundi',
    });

    // Removing the pack in Settings brings the install card back.
    await page.getByRole('button', { name: 'Settings' }).click();
    await pack.click();
    await expect(pack).toHaveText('Download');
    await page.locator('.tab[data-tab="translate"]').click();
    await expect(page.getByRole('heading', { name: 'Translation pack not installed' })).toBeVisible();
    expect(errors).toEqual([]);
  });
});

test.describe('accessibility', () => {
  const screens = {
    read: async (page: Page) => {
      await page.goto(`/#read=${encodeURIComponent(g('ku') + g('a') + ' mbote')}`);
      await expect(page.getByTestId('read-out')).toHaveText("ku'a mbote");
    },
    'read (empty)': async (page: Page) => {
      await page.goto('/');
      await page.locator('.tab[data-tab="read"]').click();
    },
    translate: async (page: Page) => {
      await page.addInitScript(() => localStorage.setItem('velmora.model', '"ready"'));
      await page.goto('/');
      await page.locator('.tab[data-tab="translate"]').click();
      await page.locator('main').getByRole('button', { name: 'Translate', exact: true }).click();
      await expect(page.getByTestId('trans-result')).toBeVisible();
    },
    'translate (pack)': async (page: Page) => {
      await page.goto('/');
      await page.locator('.tab[data-tab="translate"]').click();
    },
  };
  for (const [name, open] of Object.entries(screens))
    for (const theme of ['light', 'dark'] as const)
      test(`axe finds no violations on ${name} (${theme})`, async ({ page }) => {
        test.setTimeout(120_000);
        await page.emulateMedia({ colorScheme: theme });
        await open(page);
        await page.evaluate(() => document.fonts.ready);
        const result = await new AxeBuilder({ page }).analyze();
        expect(
          result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`),
        ).toEqual([]);
      });
});

import { expect, test, type Page } from '@playwright/test';

// The desktop reader and the readable page, at the desktop window's size.
test.use({ viewport: { width: 1280, height: 840 } });

const WORDS = ['mbote', 'kiadi', 'nzambi', 'kuenda', 'longa', 'matondo', 'nsangu', 'kanda', 'ntoto', 'mvula'];

/** A text of `n` words with a line break now and then. */
function text(n: number): string {
  let t = '';
  for (let i = 0; i < n; i++) t += WORDS[(i * 7) % WORDS.length] + (i % 23 === 22 ? '\n' : ' ');
  return t.trimEnd();
}

async function openReader(page: Page, latin: string, title = 'A long letter') {
  await page.addInitScript(
    ([latin, title]) => {
      if (!localStorage.getItem('velmora.docs'))
        localStorage.setItem('velmora.docs', JSON.stringify([{ id: 'd1', title, latin, up: Date.now() }]));
    },
    [latin, title],
  );
  await page.goto('/');
  await page.evaluate(() => document.fonts.load('32px MandombeSingle', '\ue4b0'));
  await page.keyboard.press('Control+4');
  await expect(page.getByTestId('desk-reader')).toBeVisible();
}

const counter = (page: Page) => page.getByTestId('reader-page');

/** Pages are counted a few a frame: waits until every page has been found. */
async function counted(page: Page): Promise<void> {
  await expect(counter(page)).toHaveAttribute('aria-busy', 'false', { timeout: 20000 });
}

/** The page counter's shown page and count, once it has settled. */
async function pages(page: Page): Promise<[number, number]> {
  const t = (await counter(page).textContent()) ?? '';
  const [a, b] = t.split('/').map((s) => Number(s.trim()));
  return [a!, b!];
}

test('pages turn by key and by the edges, and Escape closes', async ({ page }) => {
  test.setTimeout(90000);
  await openReader(page, text(1200));
  await counted(page);
  const [, count] = await pages(page);
  expect(count).toBeGreaterThan(5);

  await page.keyboard.press('ArrowRight');
  await expect(counter(page)).toHaveText(`2 / ${count}`);
  await page.keyboard.press(' ');
  await expect(counter(page)).toHaveText(`3 / ${count}`);
  // Two keys in quick succession, the second before the first turn's page has been painted: both turn.
  await page.evaluate(async () => {
    const key = (k: string) =>
      window.dispatchEvent(new KeyboardEvent('keydown', { key: k, cancelable: true }));
    key('ArrowRight');
    await new Promise((resolve) => setTimeout(resolve, 0));
    key('ArrowRight');
  });
  await expect(counter(page)).toHaveText(`5 / ${count}`);
  await page.keyboard.press('ArrowLeft');
  await page.keyboard.press('ArrowLeft');
  await expect(counter(page)).toHaveText(`3 / ${count}`);
  await page.keyboard.press('Shift+ ');
  await expect(counter(page)).toHaveText(`2 / ${count}`);
  await page.keyboard.press('Control+ArrowRight');
  await expect(counter(page)).toHaveText(`2 / ${count}`);
  await page.keyboard.press('End');
  await expect(counter(page)).toHaveText(`${count} / ${count}`);
  await page.keyboard.press('PageDown');
  await expect(counter(page)).toHaveText(`${count} / ${count}`);
  // Interface faces loading (or failing to, with no network) leave the pages as they are.
  await page.evaluate(
    () =>
      new Promise((done) => {
        document.fonts.dispatchEvent(new FontFaceSetLoadEvent('loadingdone', { fontfaces: [] }));
        requestAnimationFrame(() => requestAnimationFrame(done));
      }),
  );
  expect(await counter(page).getAttribute('aria-busy')).toBe('false');
  expect(await counter(page).textContent()).toBe(`${count} / ${count}`);
  // The glyph font arriving counts the pages again; a turn while they are counted keeps the last page.
  await page.evaluate(
    () =>
      new Promise((done) => {
        const face = new FontFace('MandombeSingle', 'local(MandombeSingle)');
        document.fonts.dispatchEvent(new FontFaceSetLoadEvent('loadingdone', { fontfaces: [face] }));
        requestAnimationFrame(() => {
          window.dispatchEvent(new KeyboardEvent('keydown', { key: 'PageDown', bubbles: true }));
          done(null);
        });
      }),
  );
  await counted(page);
  await expect(counter(page)).toHaveText(`${count} / ${count}`);
  await page.keyboard.press('Home');
  await expect(counter(page)).toHaveText(`1 / ${count}`);

  await page.locator('.desk-reader-edge.right').click();
  await expect(counter(page)).toHaveText(`2 / ${count}`);
  await page.locator('.desk-reader-edge.left').click();
  await expect(counter(page)).toHaveText(`1 / ${count}`);
  // No previous page: the left edge does nothing.
  await page.locator('.desk-reader-edge.left').click();
  await expect(counter(page)).toHaveText(`1 / ${count}`);

  // A page turn moves the view; no element of the text is added or removed.
  await page.locator('.desk-reader-flow').evaluate((el) => {
    const w = window as unknown as { textChanges: number };
    w.textChanges = 0;
    new MutationObserver((m) => {
      for (const r of m) w.textChanges += r.addedNodes.length + r.removedNodes.length;
    }).observe(el, { childList: true, subtree: true, characterData: true });
  });
  await page.keyboard.press('ArrowRight');
  await expect(counter(page)).toHaveText(`2 / ${count}`);
  // Page 2 is in view: the area shows it from its left edge.
  const offset = await page.locator('.desk-reader-area').evaluate((area) => {
    const page2 = area.querySelector('[data-p="1"]')!.getBoundingClientRect();
    return page2.left - area.getBoundingClientRect().left;
  });
  expect(Math.abs(offset)).toBeLessThanOrEqual(1);
  expect(await page.evaluate(() => (window as unknown as { textChanges: number }).textChanges)).toBe(0);

  // Space on a focused button presses it rather than turning the page.
  await page.getByRole('switch').focus();
  const [shown] = await pages(page);
  await page.keyboard.press(' ');
  await expect(page.getByRole('switch')).toHaveAttribute('aria-checked', 'true');
  await expect(counter(page)).toHaveText(new RegExp(`^${shown} / `));

  await page.keyboard.press('Escape');
  await expect(page.getByTestId('desk-reader')).toHaveCount(0);
});

test('a reading shows on hover after the delay, pins on click, and offers practice', async ({ page }) => {
  await openReader(page, text(60));
  const zita = page.locator('.desk-reader-flow [data-i]').first();
  await expect(zita).toBeVisible();
  const box = (await zita.boundingBox())!;
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  const tip = page.locator('.desk-reader-tip');
  await expect(tip).toBeVisible();
  await expect(tip).toContainText('mbo');
  await expect(tip).not.toHaveClass(/pinned/);
  // Above the zita, unless the zita is less than 150 px from the window's top.
  const tb = (await tip.boundingBox())!;
  if (box.y >= 150) expect(tb.y + tb.height).toBeLessThanOrEqual(box.y);
  else expect(tb.y).toBeGreaterThanOrEqual(box.y + box.height);

  await page.mouse.move(5, 5);
  await expect(tip).toHaveCount(0);

  await zita.click();
  await expect(tip).toHaveClass(/pinned/);
  await page.mouse.move(5, 5);
  await expect(tip).toBeVisible();
  // Any change of zoom hides a pinned reading.
  await page.getByRole('button', { name: 'Larger' }).click();
  await expect(tip).toHaveCount(0);
  await expect(page.locator('.desk-reader-zoom')).toHaveText(/36px|32px/);

  await page.locator('.desk-reader-flow [data-i]').first().click();
  await page.getByRole('button', { name: /Practice in Learn/ }).click();
  await expect(page.getByTestId('desk-reader')).toHaveCount(0);
});

test('readings are written above the zitas without changing where lines break', async ({ page }) => {
  await openReader(page, text(300));
  await page.getByRole('switch').click();
  await counted(page);
  // Every glyph lies within its column on its page.
  const overflow = await page.locator('.desk-reader-flow').evaluate((flow) => {
    let worst = 0;
    for (const pageEl of flow.querySelectorAll<HTMLElement>('.desk-reader-page')) {
      const fr = pageEl.getBoundingClientRect();
      const columns = getComputedStyle(pageEl).columnCount === '2' ? 2 : 1;
      const colW = (fr.width - 72 * (columns - 1)) / columns;
      const pitch = colW + 72;
      for (const s of pageEl.querySelectorAll<HTMLElement>('[data-i]')) {
        if (s.textContent === ' ' || s.textContent === '\n') continue;
        const r = s.getBoundingClientRect();
        const x = r.left - fr.left;
        const col = Math.floor((x + 0.5) / pitch);
        // A glyph past the page's columns would never be shown.
        worst = Math.max(worst, r.right - fr.left - (col * pitch + colW), col >= columns ? 1e9 : 0);
      }
    }
    return worst;
  });
  expect(overflow).toBeLessThanOrEqual(1);
  const reading = await page
    .locator('.desk-reader-flow .gb-reading')
    .first()
    .evaluate((el) => getComputedStyle(el, '::before').content);
  expect(reading).toBe('"mbo"');
});

for (const height of [620, 840, 1100]) {
  test(`at the last page nothing is hidden (window ${height} px tall)`, async ({ page }) => {
    test.setTimeout(90000);
    await page.setViewportSize({ width: 1280, height });
    await openReader(page, text(1800));
    await counted(page);
    await page.keyboard.press('End');
    const [shown, count] = await pages(page);
    expect(shown).toBe(count);
    // Every token lies inside one of the pages: at the last page, the last token is in view.
    const inView = await page.locator('.desk-reader-area').evaluate((area) => {
      const ar = area.getBoundingClientRect();
      const flow = area.querySelector('.desk-reader-flow')!;
      let el = flow.lastElementChild!;
      while (el.lastElementChild) el = el.lastElementChild;
      const last = el.getBoundingClientRect();
      return (
        last.left >= ar.left - 1 &&
        last.left < ar.right &&
        last.top >= ar.top - 1 &&
        last.bottom <= ar.bottom + 1
      );
    });
    expect(inView).toBe(true);
  });
}

test('letters typed while reading go nowhere; closing gives the Latin source the focus back', async ({
  page,
}) => {
  await openReader(page, 'mbote kiadi');
  await page.keyboard.type('zz');
  await page.keyboard.press('Escape');
  const source = page.getByTestId('latin-source');
  await expect(source).toBeFocused();
  await expect(source).toHaveValue('mbote kiadi');
  await page.keyboard.type(' nzambi');
  await expect(source).toHaveValue('mbote kiadi nzambi');
});

test('an empty document shows the hint and one page', async ({ page }) => {
  await openReader(page, text(10));
  await page.keyboard.press('Escape');
  await page.keyboard.press('Control+n');
  await page.keyboard.press('Control+4');
  await expect(page.getByText('Nothing to read yet — write something first.')).toBeVisible();
  await expect(counter(page)).toHaveText('1 / 1');
  await page.keyboard.press('ArrowRight');
  await expect(counter(page)).toHaveText('1 / 1');
});

test('File → Export readable page gives one HTML file that draws the glyph font on its own', async ({
  page,
  browser,
}) => {
  await openReader(page, "Mbote, ku'a!\nhe 7 😀", 'Mbote & "salut"');
  await page.keyboard.press('Escape');
  await page.getByRole('button', { name: 'File' }).click();
  const [download] = await Promise.all([
    page.waitForEvent('download'),
    page.getByRole('menuitem', { name: /Export readable page/ }).click(),
  ]);
  expect(download.suggestedFilename()).toMatch(/\.html$/);
  const path = await download.path();
  const html = (await import('node:fs')).readFileSync(path, 'utf8');
  expect(html).toContain('<title>Mbote &amp; &quot;salut&quot;</title>');

  // Opened alone, with no network: the font comes from inside the file.
  const context = await browser.newContext({ offline: true });
  const alone = await context.newPage();
  await alone.setContent(html);
  const drawn = await alone.evaluate(async () => {
    await document.fonts.load('34px MandombeSingle', '\ue4b0');
    // check() is also true when no face matches at all, so the face itself must be there and loaded.
    const face = [...document.fonts].find((f) => f.family.replace(/"/g, '') === 'MandombeSingle');
    return face?.status === 'loaded' && document.fonts.check('34px MandombeSingle', '\ue4b0');
  });
  expect(drawn).toBe(true);
  await expect(alone.locator('.glyphs')).toContainText('😀');
  await context.close();
});

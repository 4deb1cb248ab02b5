/**
 * A long document in the text boxes that hold a whole document (Read, Write's Latin typing, the
 * desktop editor's Latin source): the box edits a window of it and shows the rest around it. Whatever
 * a person does, the whole text stays right, and what is seen is the whole text.
 */
import { expect, test, type Locator, type Page } from '@playwright/test';

/** Numbered paragraphs (with an empty one now and then), about 30,000 characters. */
const BOOK = Array.from(
  { length: 300 },
  (_, p) => `para${p} ${'lorem ipsum dolor '.repeat(3 + (p % 5))}${p % 7 === 0 ? '\n' : ''}`,
).join('\n');

/** The whole text, as the page's scripts see it. */
const wholeValue = (box: Locator) => box.evaluate((el) => (el as HTMLTextAreaElement).value);
const selection = (box: Locator) =>
  box.evaluate((el) => [
    (el as HTMLTextAreaElement).selectionStart,
    (el as HTMLTextAreaElement).selectionEnd,
  ]);

/** What the box shows, top to bottom: the blocks before the window, the window, the blocks after. */
const shownText = (box: Locator) =>
  box.evaluate((el) => {
    const own = Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value')!.get!;
    return [...el.closest('.lt')!.children]
      .map((c) => (c === el ? (own.call(el) as string) : c.textContent!.slice(0, -1)))
      .join('\n');
  });
const windowLength = (box: Locator) =>
  box.evaluate(
    (el) =>
      (Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value')!.get!.call(el) as string)
        .length,
  );

/** Clicks `dx` pixels in and on the second line of block `n` of the box. */
async function clickBlock(page: Page, box: Locator, n: number, dx: number): Promise<number> {
  const block = box.locator('xpath=..').locator('.lt-chunk').nth(n);
  await block.evaluate((e) => e.scrollIntoView({ block: 'start' }));
  // A block before the window gives its place from the text's start, one after it from the end.
  const fromStart = await block.getAttribute('data-at');
  const at =
    fromStart !== null
      ? Number(fromStart)
      : (await box.evaluate((el: HTMLTextAreaElement) => el.value.length)) -
        Number(await block.getAttribute('data-end'));
  const b = (await block.boundingBox())!;
  await page.mouse.click(b.x + dx, b.y + 30);
  return at;
}

/** The Read box holding the book, with the focus. */
async function readBook(page: Page): Promise<Locator> {
  await page.goto('/');
  await page.locator('.tab[data-tab="read"]').click();
  const box = page.getByTestId('read-text');
  await box.fill(BOOK);
  await box.focus();
  return box;
}

test.describe('a long text in a document box', () => {
  test('Read: filled twice, typed into at a block, Ctrl+End, Ctrl+Home, Ctrl+A', async ({ page }) => {
    await page.goto('/');
    await page.locator('.tab[data-tab="read"]').click();
    const box = page.getByTestId('read-text');
    await box.fill(BOOK);
    expect(await wholeValue(box)).toBe(BOOK);
    // A second fill replaces the whole text, not the window only.
    await box.fill(BOOK.toUpperCase());
    expect(await wholeValue(box)).toBe(BOOK.toUpperCase());
    await box.fill(BOOK);
    expect(await windowLength(box)).toBeLessThan(BOOK.length / 4);
    expect(await shownText(box)).toBe(BOOK);

    // A click on the first block puts the caret there; typing goes in there.
    await clickBlock(page, box, 0, 3);
    await expect(box).toBeFocused();
    // Typing in the window draws none of the blocks around it again.
    await box.evaluate((el) => {
      const w = window as unknown as { blockChanges: number };
      w.blockChanges = 0;
      new MutationObserver((m) => {
        for (const r of m)
          if ((r.target as Element).closest?.('.lt-chunk') ?? r.target.parentElement?.closest('.lt-chunk'))
            w.blockChanges++;
      }).observe(el.parentElement!, {
        subtree: true,
        childList: true,
        attributes: true,
        characterData: true,
      });
    });
    await page.keyboard.type('ZZ');
    expect(await page.evaluate(() => (window as unknown as { blockChanges: number }).blockChanges)).toBe(0);
    let text = await wholeValue(box);
    const z = text.indexOf('ZZ');
    expect(z).toBeGreaterThanOrEqual(0);
    expect(z).toBeLessThan(200);
    expect(text.replace('ZZ', '')).toBe(BOOK);
    expect(await shownText(box)).toBe(text);

    await page.keyboard.press('Control+End');
    await page.keyboard.type('END');
    text = await wholeValue(box);
    expect(text.endsWith('END')).toBe(true);
    await page.keyboard.press('Control+Home');
    await page.keyboard.type('HOME');
    text = await wholeValue(box);
    expect(text.startsWith('HOME')).toBe(true);
    expect(await shownText(box)).toBe(text);
    // The reading follows the whole text.
    await expect(page.getByTestId('read-out')).toContainText('para299');

    await page.keyboard.press('Control+a');
    expect(await selection(box)).toEqual([0, text.length]);
    await page.keyboard.press('Backspace');
    expect(await wholeValue(box)).toBe('');
    await expect(page.getByTestId('read-out')).toHaveText('Nothing to decode yet.');
  });

  test('Read: arrows walk out of the window into the text before it', async ({ page }) => {
    const box = await readBook(page);
    await box.evaluate((el) => (el as HTMLTextAreaElement).setSelectionRange(20_000, 20_000));
    const [start] = await selection(box);
    expect(start).toBe(20_000);
    // More lines up than the window holds above the caret (1,500 characters and the paragraph).
    for (let i = 0; i < 150; i++) await page.keyboard.press('ArrowUp');
    const [after] = await selection(box);
    expect(after).toBeLessThan(18_000);
    await page.keyboard.type('Q');
    const text = await wholeValue(box);
    expect(text.indexOf('Q')).toBe(after);
    expect(await shownText(box)).toBe(text);
  });

  test('Read: undo after the window moved takes back the last typing and nothing else', async ({ page }) => {
    const box = await readBook(page);
    await page.keyboard.press('Control+End');
    await page.keyboard.type('AAA');
    await page.keyboard.press('Control+Home');
    await page.keyboard.type('BBB');
    for (let i = 0; i < 3; i++) {
      await page.keyboard.press('Control+z');
      const text = await wholeValue(box);
      expect(text).toBe(`${BOOK}AAA`);
      expect(await shownText(box)).toBe(text);
    }
  });

  test('Write: Latin typing at the end of a long document is stored whole', async ({ page }) => {
    await page.addInitScript((latin) => {
      if (sessionStorage.getItem('seeded')) return;
      sessionStorage.setItem('seeded', '1');
      localStorage.setItem('velmora.docs', JSON.stringify([{ id: 'd1', title: 'Long', latin, up: 1 }]));
      localStorage.setItem('velmora.kb', JSON.stringify('type'));
    }, BOOK);
    await page.goto('/');
    await page.locator('.tab[data-tab="write"]').click();
    const box = page.locator('.type-field textarea');
    await expect(box).toBeFocused();
    await page.keyboard.type(' kua');
    await expect
      .poll(() =>
        page.evaluate(
          () => (JSON.parse(localStorage.getItem('velmora.docs')!) as { latin: string }[])[0]!.latin,
        ),
      )
      .toBe(`${BOOK} kua`);
    expect(await windowLength(box)).toBeLessThan(BOOK.length / 4);
    expect(await shownText(box)).toBe(`${BOOK} kua`);
  });

  test('desktop editor: a block click puts the caret there; typing and a Basa delete land there and are stored', async ({
    page,
  }) => {
    await page.setViewportSize({ width: 1280, height: 840 });
    await page.addInitScript((latin) => {
      if (sessionStorage.getItem('seeded')) return;
      sessionStorage.setItem('seeded', '1');
      localStorage.setItem('velmora.docs', JSON.stringify([{ id: 'd1', title: 'Long', latin, up: 1 }]));
    }, BOOK);
    await page.goto('/');
    const box = page.getByTestId('latin-source');
    await expect(box).toBeVisible();
    const at = await clickBlock(page, box, 2, 3);
    await page.keyboard.type('mbote');
    let text = await wholeValue(box);
    const m = text.indexOf('mbote');
    expect(m).toBeGreaterThanOrEqual(at);
    expect(m).toBeLessThan(at + 200);
    expect(text.replace('mbote', '')).toBe(BOOK);
    // The board's delete key takes the last syllable before the caret, through the box.
    await page.locator('.desk-source-head .desk-toggle').first().click();
    await page.keyboard.press('Backspace');
    text = await wholeValue(box);
    expect(text.slice(m, m + 5)).not.toBe('mbote');
    expect(text.length).toBeLessThan(BOOK.length + 5);
    expect(await shownText(box)).toBe(text);
    await expect
      .poll(() =>
        page.evaluate(
          () => (JSON.parse(localStorage.getItem('velmora.docs')!) as { latin: string }[])[0]!.latin,
        ),
      )
      .toBe(text);
  });
});

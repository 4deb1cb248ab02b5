import AxeBuilder from '@axe-core/playwright';
import { expect, test, type Page } from '@playwright/test';
import { toGlyphString, transliterate } from '../script';

interface StoredDoc {
  id: string;
  title: string;
  latin: string;
  up: number;
}

const UP = Date.UTC(2026, 11, 13, 9);
const DOCS: StoredDoc[] = [
  { id: 'd3', title: 'Nsango', latin: 'mbote mama', up: UP },
  { id: 'd2', title: 'Letter', latin: 'Nkongo na Lingala', up: UP - 1000 },
];

test.use({ viewport: { width: 1280, height: 840 } });
// The machines that run these are shared; the steps wait for the page, not for a clock.
test.describe.configure({ timeout: 120_000 });

/** Stores documents and desk preferences before the first load only (reloads keep what the page stored). */
async function open(page: Page, docs: StoredDoc[] = DOCS, desk?: object): Promise<void> {
  await page.addInitScript(
    ({ docs, desk }) => {
      const w = window as unknown as { printed: number };
      w.printed = 0;
      window.print = () => {
        w.printed += 1;
      };
      if (sessionStorage.getItem('seeded')) return;
      sessionStorage.setItem('seeded', '1');
      localStorage.setItem('velmora.docs', JSON.stringify(docs));
      if (desk) localStorage.setItem('velmora.desk', JSON.stringify(desk));
    },
    { docs, desk },
  );
  await page.goto('/');
  await expect(page.locator('.desk-shell')).toBeVisible();
}

const stored = (page: Page, key: string) =>
  page.evaluate((k) => JSON.parse(localStorage.getItem(k) ?? 'null') as unknown, key);
const storedDocs = (page: Page) => stored(page, 'velmora.docs') as Promise<StoredDoc[]>;
const desk = (page: Page) => stored(page, 'velmora.desk') as Promise<Record<string, unknown> | null>;

async function menuItem(page: Page, menu: string, cmd: string): Promise<void> {
  await page.locator('.desk-menu-btn', { hasText: menu }).click();
  await page.locator(`.desk-strip [data-cmd="${cmd}"]`).click();
  await expect(page.locator('.desk-strip')).toHaveCount(0);
}

const source = (page: Page) => page.getByTestId('latin-source');
const glyphPage = (page: Page) => page.getByTestId('desk-glyphs');
const status = (page: Page) => page.getByTestId('desk-status');
const zoom = (page: Page) => page.getByTestId('zoom');
const pageText = async (page: Page) => (await glyphPage(page).locator('[data-i]').allTextContents()).join('');

/** Records the id of every board key that lights, so that a light that is out again is still seen. */
async function watchLights(page: Page): Promise<void> {
  await page.evaluate(() => {
    const w = window as unknown as { lit: string[] };
    w.lit = [];
    new MutationObserver((records) => {
      for (const r of records) {
        const el = r.target as Element;
        if (el.classList?.contains('dbk-lit')) w.lit.push(el.getAttribute('data-key') ?? '');
      }
    }).observe(document.body, {
      attributes: true,
      attributeFilter: ['class'],
      subtree: true,
      childList: true,
    });
  });
}
const lights = (page: Page) => page.evaluate(() => (window as unknown as { lit: string[] }).lit.splice(0));

function collectErrors(page: Page): string[] {
  const errors: string[] = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  page.on('console', (m) => {
    if (m.type() === 'error') errors.push(m.text());
  });
  return errors;
}

test.describe('the desktop shell', () => {
  test('a fresh install: split view at 32 px, sidebar, board, palette, Latin typing, and the editor has the focus', async ({
    page,
  }) => {
    const errors = collectErrors(page);
    await open(page);
    await expect(page.locator('.desk-view.is-on')).toHaveText('split');
    await expect(zoom(page)).toHaveText('32px');
    await expect(page.locator('.desk-rail')).not.toHaveClass(/is-collapsed/);
    await expect(page.locator('.dbk')).toBeVisible();
    await expect(page.locator('.desk-side-tab.is-on')).toHaveText('palette');
    await expect(page.locator('.desk-side')).not.toHaveClass(/desk-side-sized/);
    await expect(page.locator('.desk-toggle').first()).toHaveText('latin keys');
    await expect(source(page)).toBeFocused();
    await expect(page.getByTestId('screen-label')).toHaveText('');
    await expect(status(page)).toHaveText('saved locally');
    expect(errors).toEqual([]);
  });

  test('File menu: new, delete with undo, share, export readable page, export image, print, import Boox', async ({
    page,
    context,
  }) => {
    await context.grantPermissions(['clipboard-read', 'clipboard-write']);
    await open(page);
    await menuItem(page, 'File', 'new');
    let docs = await storedDocs(page);
    expect(docs).toHaveLength(3);
    expect(docs[0]).toMatchObject({ title: '', latin: '' });
    await expect(page.locator('.desk-card.is-current .desk-card-title')).toHaveText('Untitled');

    await menuItem(page, 'File', 'delete');
    expect(await storedDocs(page)).toHaveLength(2);
    await expect(status(page)).toContainText('Document deleted');
    await page.locator('.desk-card', { hasText: 'Letter' }).click();
    await menuItem(page, 'File', 'delete');
    docs = await storedDocs(page);
    expect(docs.map((d) => d.title)).toEqual(['Nsango']);
    await page.getByRole('button', { name: 'Undo' }).click();
    docs = await storedDocs(page);
    expect(docs.map((d) => [d.title, d.latin])).toContainEqual(['Letter', 'Nkongo na Lingala']);
    await expect(status(page)).toHaveText(/saved locally|Saving…/);

    await page.locator('.desk-card', { hasText: 'Nsango' }).click();
    await menuItem(page, 'File', 'share');
    await expect(status(page)).toHaveText('Copied');
    expect(await page.evaluate(() => navigator.clipboard.readText())).toBe(
      `${toGlyphString('mbote mama')}\n\n(mbote mama)`,
    );

    const download = page.waitForEvent('download');
    await menuItem(page, 'File', 'exportPage');
    expect((await download).suggestedFilename()).toBe('Nsango.html');
    await expect(status(page)).toHaveText('saved to Nsango.html');

    await menuItem(page, 'File', 'exportImage');
    await expect(page.getByRole('dialog')).toBeVisible();
    // Shortcuts wait while the overlay is open.
    await page.keyboard.press('Control+b');
    expect(await desk(page)).toBeNull();
    await page.keyboard.press('Escape');
    await expect(page.getByRole('dialog')).toHaveCount(0);

    await menuItem(page, 'File', 'print');
    expect(await page.evaluate(() => (window as unknown as { printed: number }).printed)).toBe(1);

    await menuItem(page, 'File', 'boox');
    await expect(page.getByTestId('screen-label')).toHaveText('Import Boox');
  });

  test('View menu: views, reader, documents, side panel, sizes, colour by group, solid type', async ({
    page,
  }) => {
    await open(page);
    const item = (cmd: string) => page.locator(`.desk-strip [data-cmd="${cmd}"]`);

    await menuItem(page, 'View', 'glyph');
    await expect(page.locator('.desk-source')).toHaveClass(/is-hidden/);
    await expect(glyphPage(page)).toBeVisible();
    await menuItem(page, 'View', 'latin');
    await expect(glyphPage(page)).toHaveCount(0);
    await expect(page.locator('.desk-source')).toHaveClass(/is-full/);
    await menuItem(page, 'View', 'both');
    await expect(page.locator('.desk-view.is-on')).toHaveText('split');
    expect(await desk(page)).toMatchObject({ view: 'both' });

    await menuItem(page, 'View', 'reader');
    await expect(page.locator('.desk-editor')).toBeHidden();
    await page.locator('.desk-menu-btn', { hasText: 'View' }).click();
    await expect(item('reader')).toHaveAttribute('aria-checked', 'true');
    await expect(item('both')).toHaveAttribute('aria-checked', 'false');
    await item('reader').click();
    await expect(page.locator('.desk-editor')).toBeVisible();

    await menuItem(page, 'View', 'rail');
    await expect(page.locator('.desk-rail')).toHaveClass(/is-collapsed/);
    await menuItem(page, 'View', 'side');
    await expect(page.locator('.desk-side')).toHaveClass(/is-collapsed/);
    expect(await desk(page)).toMatchObject({ rail: false, side: false });

    await menuItem(page, 'View', 'larger');
    await expect(zoom(page)).toHaveText('36px');
    await menuItem(page, 'View', 'smaller');
    await menuItem(page, 'View', 'smaller');
    await expect(zoom(page)).toHaveText('28px');
    await expect(glyphPage(page)).toHaveCSS('font-size', '28px');

    const firstZita = glyphPage(page).locator('[data-i="0"]');
    const plain = await firstZita.evaluate((el) => getComputedStyle(el).color);
    await menuItem(page, 'View', 'color');
    expect(await stored(page, 'velmora.color')).toBe(true);
    await expect(firstZita).not.toHaveCSS('color', plain);

    await menuItem(page, 'View', 'solid');
    await expect(page.getByRole('dialog')).toBeVisible();
  });

  test('Insert and Go menus', async ({ page }) => {
    await open(page);
    await menuItem(page, 'Insert', 'inspect');
    await expect(page.locator('.desk-side-tab.is-on')).toHaveText('inspect');
    await menuItem(page, 'Insert', 'palette');
    await expect(page.locator('.desk-side-tab.is-on')).toHaveText('palette');
    await menuItem(page, 'Insert', 'board');
    await expect(page.locator('.dbk')).toHaveCount(0);
    await menuItem(page, 'Insert', 'board');
    await menuItem(page, 'Insert', 'input');
    await expect(page.locator('.desk-toggle.is-basa')).toHaveText('basa keys');
    expect(await desk(page)).toMatchObject({ panel: 'palette', board: true, input: 'basa' });

    for (const [cmd, label] of [
      ['go:read', 'Read'],
      ['go:learn', 'Learn'],
      ['go:trace', 'Trace'],
      ['go:translate', 'Translate'],
      ['go:settings', 'Settings'],
      ['go:write', ''],
    ]) {
      await menuItem(page, 'Go', cmd!);
      await expect(page.getByTestId('screen-label')).toHaveText(label!);
    }
    await expect(page.locator('.desk-editor')).toBeVisible();

    // From another screen, a view choice goes to write first; the brand button goes to write.
    await menuItem(page, 'Go', 'go:learn');
    await menuItem(page, 'Insert', 'inspect');
    await expect(page.locator('.desk-editor')).toBeVisible();
    await menuItem(page, 'Go', 'go:read');
    await page.locator('.desk-brand').click();
    await expect(page.locator('.desk-editor')).toBeVisible();
  });

  test('a menu closes with Escape, with its name again, or with a press outside', async ({ page }) => {
    await open(page);
    const view = page.locator('.desk-menu-btn', { hasText: 'View' });
    await view.click();
    await expect(view).toHaveAttribute('aria-expanded', 'true');
    await page.keyboard.press('Escape');
    await expect(page.locator('.desk-strip')).toHaveCount(0);
    await view.click();
    await view.click();
    await expect(page.locator('.desk-strip')).toHaveCount(0);
    await view.click();
    await page.locator('.desk-page-card').click();
    await expect(page.locator('.desk-strip')).toHaveCount(0);
    await expect(view).toHaveAttribute('aria-expanded', 'false');
  });

  test('shortcuts', async ({ page }) => {
    await open(page);
    const cases: [string, () => Promise<void>][] = [
      ['Control+1', () => expect(page.locator('.desk-source')).toHaveClass(/is-hidden/)],
      ['Control+3', () => expect(glyphPage(page)).toHaveCount(0)],
      ['Control+2', () => expect(page.locator('.desk-view.is-on')).toHaveText('split')],
      ['Control+4', () => expect(page.locator('.desk-editor')).toBeHidden()],
      ['Control+4', () => expect(page.locator('.desk-editor')).toBeVisible()],
      ['Control+b', () => expect(page.locator('.desk-rail')).toHaveClass(/is-collapsed/)],
      ['Control+b', () => expect(page.locator('.desk-rail')).not.toHaveClass(/is-collapsed/)],
      ['Control+j', () => expect(page.locator('.desk-side')).toHaveClass(/is-collapsed/)],
      ['Control+j', () => expect(page.locator('.desk-side')).not.toHaveClass(/is-collapsed/)],
      ['Control+k', () => expect(page.locator('.dbk')).toHaveCount(0)],
      ['Control+k', () => expect(page.locator('.dbk')).toBeVisible()],
      ['Control+m', () => expect(page.locator('.desk-toggle.is-basa')).toBeVisible()],
      ['Control+m', () => expect(page.locator('.desk-toggle.is-basa')).toHaveCount(0)],
      ['Control+=', () => expect(zoom(page)).toHaveText('36px')],
      ['Control+Shift+=', () => expect(zoom(page)).toHaveText('40px')],
      ['Control+-', () => expect(zoom(page)).toHaveText('36px')],
      ['Meta+=', () => expect(zoom(page)).toHaveText('40px')],
    ];
    for (const [keys, check] of cases) {
      await page.keyboard.press(keys);
      await check();
    }

    // Ctrl+Alt+1 does nothing; a bare 1 types itself.
    await page.keyboard.press('Control+Alt+1');
    await expect(page.locator('.desk-view.is-on')).toHaveText('split');
    const before = await source(page).inputValue();
    await page.keyboard.press('1');
    await expect(source(page)).toHaveValue(before + '1');

    // Ctrl+1 on Learn goes to write with glyphs only; Ctrl+N from anywhere makes one document even held down.
    await menuItem(page, 'Go', 'go:learn');
    await page.keyboard.press('Control+1');
    await expect(page.locator('.desk-source')).toHaveClass(/is-hidden/);
    await expect(page.getByTestId('screen-label')).toHaveText('');
    await menuItem(page, 'Go', 'go:settings');
    const count = (await storedDocs(page)).length;
    await page.keyboard.down('Control');
    for (let i = 0; i < 6; i++) await page.keyboard.down('n');
    await page.keyboard.up('n');
    await page.keyboard.up('Control');
    expect(await storedDocs(page)).toHaveLength(count + 1);
    await expect(page.locator('.desk-editor')).toBeVisible();

    // Larger stops at 56 and Smaller at 16.
    for (let i = 0; i < 8; i++) await page.keyboard.press('Control+=');
    await expect(zoom(page)).toHaveText('56px');
    for (let i = 0; i < 12; i++) await page.keyboard.press('Control+-');
    await expect(zoom(page)).toHaveText('16px');
    expect(await desk(page)).toMatchObject({ zoom: 16 });
  });
});

test.describe('the desktop editor', () => {
  const empty = [{ id: 'e1', title: 'Blank', latin: '', up: UP }];

  test('typing Latin: glyphs, counts, lit keys and the stored text', async ({ page }) => {
    await open(page, empty);
    await watchLights(page);
    await source(page).pressSequentially('kua');
    await expect.poll(() => pageText(page)).toBe(toGlyphString('kua'));
    expect(await lights(page)).toEqual(['c:K', 'v:U', 'v:A']);
    await expect(page.getByTestId('status-bar')).toContainText('1 zita');
    await source(page).fill('');
    await source(page).pressSequentially("ku'a");
    await expect.poll(() => pageText(page)).toBe(toGlyphString("ku'a"));
    await expect(page.getByTestId('status-bar')).toContainText('2 zita');
    await lights(page);
    await source(page).pressSequentially(' tch');
    await page.keyboard.press('Enter');
    expect(await lights(page)).toEqual(['s:NZILA', 'c:T', 'c:Q', 'k:YINGETA', 'k:YINGETA']);
    await source(page).pressSequentially('h7?');
    expect(await lights(page)).toEqual(['n:7']);
    const flags = transliterate("ku'a tch\nh7?").filter((t) => t.kind === 'flag').length;
    await expect(page.getByTestId('status-bar')).toContainText(`${flags} letters with no zita`);
    await expect.poll(async () => (await storedDocs(page))[0]!.latin).toBe("ku'a tch\nh7?");
    await expect(page.locator('.desk-card.is-current .desk-card-preview')).toHaveText(
      toGlyphString("ku'a tch h7?"),
    );
    await source(page).fill('h');
    await expect(page.getByTestId('status-bar')).toContainText('1 letter with no zita');
    await source(page).fill('');
    await expect(page.getByTestId('status-bar')).toContainText('every letter converted');
  });

  test('space, Enter and Backspace light their board key in the same redraw that draws what they typed', async ({
    page,
  }) => {
    await open(page, empty);
    await source(page).pressSequentially('kua');
    await expect.poll(() => pageText(page)).toBe(toGlyphString('kua'));
    for (const [key, id] of [
      ['Space', 's:NZILA'],
      ['Enter', 'k:YINGETA'],
      ['Backspace', 'k:VUTUKISA'],
    ] as const) {
      // Each batch of changes the page gets at once: whether the glyph page is among them, and which
      // board keys were lit by them.
      await page.evaluate(() => {
        const w = window as unknown as { batches: string[][]; watch?: MutationObserver };
        w.batches = [];
        w.watch?.disconnect();
        w.watch = new MutationObserver((records) => {
          const seen = new Set<string>();
          for (const r of records) {
            const el = (r.target.nodeType === 1 ? r.target : r.target.parentElement) as Element | null;
            if (el?.closest('.desk-glyphs')) seen.add('page');
            if (r.type === 'attributes' && el?.classList.contains('dbk-lit'))
              seen.add(el.getAttribute('data-key') ?? '');
          }
          w.batches.push([...seen]);
        });
        w.watch.observe(document.body, {
          attributes: true,
          attributeFilter: ['class'],
          childList: true,
          characterData: true,
          subtree: true,
        });
      });
      await page.keyboard.press(key);
      await expect(page.locator(`.dbk-lit[data-key="${id}"]`).first()).toBeVisible();
      const batches = await page.evaluate(() => (window as unknown as { batches: string[][] }).batches);
      expect(
        batches.find((b) => b.includes(id)),
        key,
      ).toContain('page');
    }
    // Backspace with nothing before the caret types nothing, and still lights its key.
    await source(page).fill('');
    await page.waitForTimeout(500);
    await page.keyboard.press('Backspace');
    await expect(page.locator('.dbk-lit[data-key="k:VUTUKISA"]').first()).toBeVisible();
  });

  test('the glyph page keeps the caret in view as the Latin source is typed in or its caret moved; a click on the page leaves it', async ({
    page,
  }) => {
    // Long enough that the page scrolls many screens: 400 lines.
    const lines = Array.from({ length: 400 }, (_, i) => `mbote mama ${i} nsango nini`);
    const longer = [...lines, ...lines].join('\n');
    await open(page, [
      { id: 'l1', title: 'Long', latin: lines.join('\n'), up: UP },
      { id: 'l2', title: 'Longer', latin: longer, up: UP - 1000 },
    ]);
    const scroller = page.getByTestId('desk-page');
    const caretShown = () =>
      page.evaluate(() => {
        const box = document.querySelector('[data-testid=desk-page]')!.getBoundingClientRect();
        const bar = document.querySelector('.desk-glyphs .gb-caret')!.getBoundingClientRect();
        return bar.height > 0 && bar.top >= box.top && bar.bottom <= box.bottom;
      });
    const scrollTop = () => scroller.evaluate((el) => el.scrollTop);
    expect(await scrollTop()).toBe(0);
    // The editor opens with the caret at the end: the first key brings the end into view.
    await source(page).press('k');
    await expect.poll(caretShown).toBe(true);
    expect(await scrollTop()).toBeGreaterThan(1000);
    // Back to the top of the Latin source (the caret moves with the keyboard), then typing there.
    await source(page).press('Control+Home');
    await expect.poll(scrollTop).toBeLessThan(300);
    await source(page).press('Z');
    await expect.poll(caretShown).toBe(true);
    expect(await scrollTop()).toBeLessThan(300);
    // A click on the page (its card's right margin) puts the caret at the end but does not move the page.
    const before = await scrollTop();
    const box = (await scroller.boundingBox())!;
    await page.mouse.click(box.x + box.width - 22 - 12, box.y + box.height / 2);
    await expect(source(page)).toBeFocused();
    const length = lines.join('\n').length + 2;
    await expect
      .poll(() => source(page).evaluate((el: HTMLTextAreaElement) => el.selectionStart))
      .toBe(length);
    expect(await scrollTop()).toBe(before);
    await expect.poll(async () => (await storedDocs(page))[0]!.latin.startsWith('Zmbote')).toBe(true);
    // Another document comes up where the page stands: a key before (here one that moves nothing) does
    // not carry the page to the new document's caret at its end.
    await source(page).press('Shift');
    await page.locator('.desk-card-title', { hasText: 'Longer' }).click();
    await expect(page.locator('.desk-title')).toHaveValue('Longer');
    expect(await scrollTop()).toBeLessThan(300);
  });

  test('a long document draws only the glyphs near the page view; scrolling draws the rest in place, and printing draws all', async ({
    page,
  }) => {
    // Lines of one to five rows, which the estimate of a group's height does not get exactly right.
    const lines = Array.from(
      { length: 3000 },
      (_, i) => `${'mbote nsango kongo lingala '.repeat(1 + (i % 5))}${i}`,
    );
    await open(page, [{ id: 'l1', title: 'Long', latin: lines.join('\n'), up: UP }]);
    const scroller = page.getByTestId('desk-page');
    const counts = () =>
      page.evaluate(() => ({
        groups: document.querySelectorAll('.desk-glyphs > .gb-group').length,
        far: document.querySelectorAll('.desk-glyphs > .gb-far').length,
        tokens: document.querySelectorAll('.desk-glyphs [data-i]').length,
      }));
    // Far groups are empty boxes: most of the text is not in the page at all.
    await expect.poll(async () => (await counts()).far).toBeGreaterThan(30);
    const start = await counts();
    /** Whether the middle of the page's view shows drawn glyphs. */
    const middleDrawn = () =>
      page.evaluate(() => {
        const box = document.querySelector('[data-testid=desk-page]')!.getBoundingClientRect();
        const at = document.elementFromPoint(box.left + 120, box.top + box.height / 2);
        return !!at?.closest('.gb-group:not(.gb-far)') && !!at.closest('.gb-block');
      });
    await scroller.evaluate((el) => (el.scrollTop = el.scrollHeight / 2));
    await expect.poll(middleDrawn).toBe(true);
    // What is drawn is laid out in full: no group or block of this page skips its content (WebKit gives
    // every box that may skip its content a compositing layer of its own).
    const skipping = () =>
      page.evaluate(
        () =>
          [...document.querySelectorAll('.desk-glyphs .gb-group, .desk-glyphs .gb-block')].filter(
            (el) => getComputedStyle(el).contentVisibility !== 'visible',
          ).length,
      );
    expect(await skipping()).toBe(0);
    // Back at the top, the group in the middle is an empty box again, of the height it was drawn at
    // (not of the estimate it had before, which differs: its lines wrap into more rows than guessed).
    const middle = await page.evaluate(() => {
      const box = document.querySelector('[data-testid=desk-page]')!.getBoundingClientRect();
      const group = document
        .elementFromPoint(box.left + 120, box.top + box.height / 2)!
        .closest('.gb-group')!;
      return { g: group.getAttribute('data-g')!, height: group.getBoundingClientRect().height };
    });
    await scroller.evaluate((el) => (el.scrollTop = 0));
    const middleNow = () =>
      page.evaluate((g) => {
        const group = document.querySelector(`.desk-glyphs > [data-g="${g}"]`)!;
        return { far: group.classList.contains('gb-far'), height: group.getBoundingClientRect().height };
      }, middle.g);
    await expect.poll(async () => (await middleNow()).far).toBe(true);
    expect(Math.abs((await middleNow()).height - middle.height)).toBeLessThanOrEqual(1);
    // Printing draws every group before the page is laid out for print, and afterwards only the near ones again.
    const printed = await page.evaluate(() => {
      window.dispatchEvent(new Event('beforeprint'));
      return {
        far: document.querySelectorAll('.desk-glyphs > .gb-far').length,
        tokens: document.querySelectorAll('.desk-glyphs [data-i]').length,
      };
    });
    expect(printed.far).toBe(0);
    expect(printed.tokens).toBeGreaterThan(3000 * 5);
    expect(start.tokens).toBeLessThan(printed.tokens / 10);
    await page.evaluate(() => window.dispatchEvent(new Event('afterprint')));
    await expect.poll(async () => (await counts()).far).toBeGreaterThan(30);
    // Typing at the end while the page shows its top: the caret's group is drawn and comes into view.
    await source(page).press('k');
    await expect
      .poll(() =>
        page.evaluate(() => {
          const box = document.querySelector('[data-testid=desk-page]')!.getBoundingClientRect();
          const bar = document.querySelector('.desk-glyphs .gb-caret')?.getBoundingClientRect();
          return !!bar && bar.top >= box.top && bar.bottom <= box.bottom;
        }),
      )
      .toBe(true);
  });

  test('Basa keys: physical keys type spellings, Shift the nasal form, Backspace a whole tch', async ({
    page,
  }) => {
    await open(page, empty, { input: 'basa' });
    await watchLights(page);
    const ta = source(page);
    await ta.focus();
    for (const key of [
      'KeyW',
      'KeyM',
      'Space',
      'Shift+KeyW',
      'KeyM',
      'KeyU',
      'Period',
      'Shift+Period',
      'KeyC',
    ]) {
      await page.keyboard.press(key);
    }
    await expect(ta).toHaveValue('ba mbau.tch');
    expect(await lights(page)).toContain('code:KeyC');
    await page.keyboard.press('Backspace');
    await expect(ta).toHaveValue('ba mbau.');
    await page.keyboard.press('KeyM');
    await page.keyboard.press('Backspace');
    await expect(ta).toHaveValue('ba mbau.');
    // Ctrl combinations stay the shell's.
    await page.keyboard.press('Control+m');
    await expect(page.locator('.desk-toggle.is-basa')).toHaveCount(0);
    await expect.poll(async () => (await storedDocs(page))[0]!.latin).toBe('ba mbau.');
    await expect.poll(() => pageText(page)).toBe(toGlyphString('ba mbau.'));
  });

  test('held Basa keys repeat at the live caret and one undo step per key stays', async ({ page }) => {
    await open(page, [{ id: 'e1', title: '', latin: 'xy', up: UP }], { input: 'basa' });
    const ta = source(page);
    await ta.evaluate((el: HTMLTextAreaElement) => el.setSelectionRange(1, 1));
    await page.keyboard.down('KeyM');
    await page.keyboard.down('KeyM');
    await page.keyboard.down('KeyM');
    await page.keyboard.up('KeyM');
    await expect(ta).toHaveValue('xaaay');
    await page.keyboard.press('Control+z');
    await expect(ta).not.toHaveValue('xaaay');
    await expect.poll(async () => (await storedDocs(page))[0]!.latin).toBe(await ta.inputValue());
  });

  test('the board: SOBA arms the nasal form, arrows move the caret by character, the delete key removes a whole emoji', async ({
    page,
  }) => {
    await open(page, [{ id: 'e1', title: '', latin: 'a😀', up: UP }]);
    const ta = source(page);
    const key = (id: string) => page.locator(`.dbk [data-key="${id}"]`).first();
    await key('k:SOBA').click();
    await expect(page.locator('.dbk-lit')).toHaveCount(2);
    await key('c:B').click();
    await expect(ta).toHaveValue('a😀mb');
    await key('k:SOBA').click();
    await key('v:A').click();
    await expect(ta).toHaveValue('a😀mba');
    await key('f:←').click();
    await key('f:←').click();
    await key('f:←').click();
    await key('f:←').click();
    expect(await ta.evaluate((el: HTMLTextAreaElement) => el.selectionStart)).toBe(1);
    await key('f:→').click();
    expect(await ta.evaluate((el: HTMLTextAreaElement) => el.selectionStart)).toBe(3);
    await key('k:VUTUKISA').click();
    await expect(ta).toHaveValue('amba');
    await expect(ta).toBeFocused();
  });

  test('palette inserts at the caret, replaces a selection, keeps undo; nasal toggle changes the spelling', async ({
    page,
  }) => {
    await open(page, [{ id: 'e1', title: '', latin: 'ka ma', up: UP }]);
    const ta = source(page);
    await ta.evaluate((el: HTMLTextAreaElement) => el.setSelectionRange(3, 3));
    await page.locator('.desk-pal-cell[aria-label="b"]').click();
    await expect(ta).toHaveValue('ka bma');
    await page.locator('.desk-pal-nasal').click();
    await expect(page.locator('.desk-pal-nasal')).toHaveAttribute('aria-pressed', 'true');
    await ta.evaluate((el: HTMLTextAreaElement) => el.setSelectionRange(0, 2));
    await page.locator('.desk-pal-cell[aria-label="mp"]').click();
    await expect(ta).toHaveValue('mp bma');
    await page.locator('.desk-pal-cell[aria-label="."]').click();
    await expect(ta).toHaveValue('mp. bma');
    await expect(ta).toBeFocused();
    await page.keyboard.press('Control+z');
    await expect(ta).toHaveValue('mp bma');
    await expect(page.locator('.desk-pal-nasal')).toHaveAttribute('aria-pressed', 'true');
    await expect.poll(async () => (await storedDocs(page))[0]!.latin).toBe('mp bma');
  });

  test('the inspector: a coda zita, a digit, a flagged letter; a space selects nothing and puts the caret at the end', async ({
    page,
  }) => {
    const latin = 'kan 7 h';
    await open(page, [{ id: 'e1', title: '', latin, up: UP }]);
    const tokens = transliterate(latin);
    const click = (i: number) => glyphPage(page).locator(`[data-i="${i}"]`).click();
    const rows = () =>
      page
        .locator('.desk-insp-row')
        .evaluateAll((els) =>
          els.map((el) => `${el.querySelector('dt')!.textContent} ${el.querySelector('dd')!.textContent}`),
        );

    await click(0);
    await expect(page.locator('.desk-side-tab.is-on')).toHaveText('inspect');
    await expect(glyphPage(page).locator('.gb-sel')).toHaveCount(1);
    const cp = tokens[0]!.cp!.toString(16).toUpperCase();
    await expect(page.locator('.desk-insp-cp')).toHaveText(`U+${cp}`);
    expect(await rows()).toEqual([
      'spelling kan',
      'group Nkandu',
      'família Pakundungu',
      'tempo 2º · 45°',
      'nasal coda yes — folded into this block',
      `codepoint U+${cp} · private use area`,
    ]);

    await click(tokens.findIndex((t) => t.latin === '7'));
    await expect(page.locator('.desk-insp-cp')).toHaveText('U+E037');
    expect(await rows()).toEqual(['kind kisinsu or numeral']);

    await click(tokens.findIndex((t) => t.kind === 'flag'));
    await expect(page.locator('.desk-insp-cp')).toHaveText('—');
    const flagRows = await rows();
    expect(flagRows[1]).toContain('no zita for this letter');
    expect(flagRows[2]).toContain('the font covers ASCII too');

    await source(page).evaluate((el: HTMLTextAreaElement) => el.setSelectionRange(0, 0));
    // The click goes to the space itself: a mouse click at its centre could land on a neighbour when
    // the caret bar (drawn where the caret now is) shifts the line under a loaded machine.
    await glyphPage(page)
      .locator(`[data-i="${tokens.findIndex((t) => t.kind === 'sp')}"]`)
      .dispatchEvent('click');
    await expect(glyphPage(page).locator('.gb-sel')).toHaveCount(1);
    await expect(page.locator('.desk-insp-cp')).toHaveText('—');
    await expect
      .poll(() => source(page).evaluate((el: HTMLTextAreaElement) => el.selectionStart))
      .toBe(latin.length);
    await expect(source(page)).toBeFocused();
    // Writing clears the selection.
    await page.keyboard.type('a');
    await expect(glyphPage(page).locator('.gb-sel')).toHaveCount(0);
  });

  test('suggestions: ranked by count, Tab accepts the first with the case of the prefix', async ({
    page,
  }) => {
    await open(page, [
      { id: 'e1', title: '', latin: '', up: UP },
      { id: 'o1', title: '', latin: 'mbote mbote mbote mbongo', up: UP - 1 },
    ]);
    await source(page).pressSequentially('M');
    await expect(page.getByTestId('suggestions')).toHaveCount(0);
    await source(page).pressSequentially('b');
    await expect(page.locator('.desk-chip-latin')).toHaveText(['mbote', 'mbongo']);
    await page.keyboard.press('Tab');
    await expect(source(page)).toHaveValue('Mbote');
    await expect(source(page)).toBeFocused();
    // A chip accepts its own word for the fragment at the caret.
    await source(page).pressSequentially(' mbo');
    await page.locator('.desk-chip-word', { hasText: 'mbongo' }).click();
    await expect(source(page)).toHaveValue('Mbote mbongo');
    // Glyphs only: no suggestions.
    await page.keyboard.press('Control+1');
    await source(page).pressSequentially(' mb');
    await expect(page.getByTestId('suggestions')).toHaveCount(0);
    await expect(source(page)).toBeFocused();
    await expect.poll(() => pageText(page)).toBe(toGlyphString('Mbote mbongo mb'));
  });

  test('a failed save shows "Couldn\'t save" and never "saved locally"', async ({ page }) => {
    await open(page, empty);
    await page.evaluate(() => {
      const set = Storage.prototype.setItem;
      Storage.prototype.setItem = function (k: string, v: string) {
        if (k === 'velmora.docs') throw new DOMException('full', 'QuotaExceededError');
        return set.call(this, k, v);
      };
    });
    await source(page).pressSequentially('ka');
    await expect(status(page)).toHaveText("Couldn't save");
    await page.waitForTimeout(900);
    await expect(status(page)).toHaveText("Couldn't save");
  });

  test('sidebar: search, cards, delete from a card, collapsed chips', async ({ page }) => {
    await open(page);
    await page.locator('.desk-search').fill('  MBOTE ');
    await expect(page.locator('.desk-card')).toHaveCount(1);
    await page.locator('.desk-search').fill('zzz');
    await expect(page.locator('.desk-empty')).toHaveText('Nothing here. Press + to start.');
    await page.locator('.desk-rail-collapse').click();
    await expect(page.locator('.desk-chip')).toHaveCount(0);
    await expect(page.locator('.desk-rail-count')).toHaveText('2');
    await page.getByRole('button', { name: 'Show documents' }).click();
    await expect(page.locator('.desk-search')).toHaveValue('zzz');
    await page.locator('.desk-search').fill('');
    await page.locator('.desk-card', { hasText: 'Letter' }).click();
    await expect(page.locator('.desk-title')).toHaveValue('Letter');
    await expect(source(page)).toBeFocused();
    await page.getByRole('button', { name: 'Delete this document: Letter' }).click();
    await expect(page.locator('.desk-card')).toHaveCount(1);
    await expect(page.locator('.desk-card.is-current .desk-card-title')).toHaveText('Nsango');
    await page.getByRole('button', { name: 'Undo' }).click();
    await expect(page.locator('.desk-card')).toHaveCount(2);
  });
});

test.describe('the side panel width', () => {
  test('drag clamps to the editor 330 px and the panel 260 px, stores on release, double-click resets', async ({
    page,
  }) => {
    await open(page);
    const handle = page.locator('.desk-resize');
    const panel = page.locator('.desk-side');
    const editor = page.locator('.desk-editor');
    const box = (await handle.boundingBox())!;
    const y = box.y + box.height / 2;
    const x = box.x + box.width / 2;

    await page.mouse.move(x, y);
    await page.mouse.down();
    await page.mouse.move(x - 2000, y, { steps: 4 });
    expect((await desk(page))?.sideWidth ?? null).toBeNull();
    await page.mouse.up();
    await expect.poll(async () => (await editor.boundingBox())!.width).toBeCloseTo(330, 0);
    const wide = Math.round((await panel.boundingBox())!.width);
    expect((await desk(page))?.sideWidth).toBe(wide);
    await expect(panel).toHaveClass(/desk-side-sized/);

    const h2 = (await handle.boundingBox())!;
    await page.mouse.move(h2.x + 4, y);
    await page.mouse.down();
    await page.mouse.move(h2.x + 3000, y, { steps: 4 });
    await page.mouse.up();
    await expect.poll(async () => Math.round((await panel.boundingBox())!.width)).toBe(260);
    expect((await desk(page))?.sideWidth).toBe(260);

    await handle.dblclick();
    await expect(panel).not.toHaveClass(/desk-side-sized/);
    expect((await desk(page))?.sideWidth).toBeNull();
  });
});

test.describe('printing and accessibility', () => {
  test('print media shows only the page card: title, glyphs and the Latin text', async ({ page }) => {
    await open(page);
    // Text typed just before printing is in the printed Latin text as soon as printing starts.
    const source = page.getByTestId('latin-source');
    await source.press('End');
    await source.pressSequentially(' kua');
    const printedLatin = await page.evaluate(() => {
      window.dispatchEvent(new Event('beforeprint'));
      const text = document.querySelector('.desk-print-latin')!.textContent;
      window.dispatchEvent(new Event('afterprint'));
      return text;
    });
    expect(printedLatin).toBe('mbote mama kua');
    await page.emulateMedia({ media: 'print' });
    for (const sel of [
      '.desk-menubar',
      '.desk-rail',
      '.desk-side',
      '.desk-head',
      '.desk-source',
      '.dbk',
      '.desk-status-bar',
    ]) {
      await expect(page.locator(sel)).toBeHidden();
    }
    await expect(page.locator('.desk-doc-heading')).toHaveText('Nsango');
    await expect(page.locator('.desk-doc-heading')).toBeVisible();
    await expect(page.locator('.desk-print-latin')).toHaveText('mbote mama kua');
    await expect(glyphPage(page)).toBeVisible();
    await expect(glyphPage(page).locator('.gb-caret')).toBeHidden();
  });

  for (const theme of ['light', 'dark']) {
    test(`axe finds no violations in the workspace (${theme})`, async ({ page }) => {
      test.setTimeout(240_000);
      await page.emulateMedia({ colorScheme: theme as 'light' | 'dark' });
      await open(page, [...DOCS, { id: 'f', title: 'Flags', latin: 'kan 7 h', up: UP - 5 }]);
      await page.evaluate(() => document.fonts.ready);
      const check = async () => {
        const result = await new AxeBuilder({ page }).analyze();
        expect(
          result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`),
        ).toEqual([]);
      };
      await check();
      await page.locator('.desk-menu-btn', { hasText: 'View' }).click();
      await page.locator('.desk-card', { hasText: 'Flags' }).click();
      await glyphPage(page).locator('[data-i="0"]').click();
      await page.locator('.desk-menu-btn', { hasText: 'View' }).click();
      await check();
      await page.keyboard.press('Control+b');
      await page.keyboard.press('Control+m');
      await page.keyboard.press('Control+j');
      await check();
    });
  }
});

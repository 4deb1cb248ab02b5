import { expect, test, type Page } from '@playwright/test';
import { en } from '../app/strings/en';
import { fr } from '../app/strings/fr';

interface StoredDoc {
  id: string;
  title: string;
  latin: string;
  up: number;
}

async function storedDocs(page: Page): Promise<StoredDoc[]> {
  return page.evaluate(() => JSON.parse(localStorage.getItem('velmora.docs') ?? 'null') as StoredDoc[]);
}

function collectErrors(page: Page): string[] {
  const errors: string[] = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  page.on('console', (m) => {
    if (m.type() === 'error') errors.push(m.text());
  });
  return errors;
}

const cards = (page: Page) => page.locator('.doc-card');

test.describe('documents', () => {
  test('first start shows the two samples, d1 current, and stores them', async ({ page }) => {
    const errors = collectErrors(page);
    await page.addInitScript(() => {
      const seen: string[] = [];
      (window as unknown as { cspViolations: string[] }).cspViolations = seen;
      document.addEventListener('securitypolicyviolation', (e) =>
        seen.push(`${e.violatedDirective} ${e.blockedURI}`),
      );
    });
    await page.goto('/');
    expect(
      await page.locator('meta[http-equiv="Content-Security-Policy"]').getAttribute('content'),
    ).toContain("script-src 'self'");
    await expect(cards(page)).toHaveCount(2);
    // The start page's one element, #root, holds the app.
    await expect(page.locator('body > #root > .app-shell')).toHaveCount(1);
    await expect(cards(page).nth(0)).toContainText('Umuntu ngumuntu ngabantu');
    await expect(cards(page).nth(0)).toContainText('2h · 3 mazita');
    await expect(cards(page).nth(1)).toContainText('Letter to Mama Quarnel');
    await expect(cards(page).nth(1)).toContainText('1d · 4 mazita');
    await expect(page.locator('.docs-footer')).toHaveText('2 documents · saved on this device');
    expect((await storedDocs(page)).map((d) => d.id)).toEqual(['d1', 'd2']);
    // d1 is current: the Write tab opens it.
    await page.locator('.tab[data-tab="write"]').click();
    await expect(page.locator('.write-title')).toHaveValue('Umuntu ngumuntu ngabantu');
    await expect(page.locator('.tab[data-tab="write"]')).toHaveAttribute('aria-current', 'page');
    expect(errors).toEqual([]);
    expect(
      await page.evaluate(() => (window as unknown as { cspViolations: string[] }).cspViolations),
    ).toEqual([]);
  });

  test('without the glyph font the page still works, in the serif fallback', async ({ page }) => {
    const errors = collectErrors(page);
    await page.route('**/fonts/MandombeSingle.ttf', (route) => route.fulfill({ status: 404, body: '' }));
    await page.goto('/');
    await expect(cards(page)).toHaveCount(2);
    const status = await page.evaluate(async () => {
      await document.fonts.load('16px MandombeSingle', '\ue4b0').catch(() => undefined);
      return [...document.fonts].find((f) => f.family === 'MandombeSingle')?.status;
    });
    expect(status).toBe('error');
    await page.getByRole('button', { name: 'New document' }).click();
    await page.getByRole('button', { name: 'Latin typing' }).click();
    await page.locator('.type-field textarea').fill('kua');
    await expect(page.getByTestId('write-glyphs')).toHaveText('\ue4b0');
    expect(errors.filter((e) => !e.includes('404'))).toEqual([]);
  });

  test('create, open and delete', async ({ page }) => {
    await page.goto('/');
    await page.getByRole('button', { name: 'New document' }).click();
    await expect(page.locator('.app-shell')).toHaveAttribute('data-screen', 'write');
    await page.getByRole('button', { name: 'Latin typing' }).click();
    await page.locator('.type-field textarea').fill('mbote mama');
    await expect(page.getByTestId('save-state')).toHaveText('Saving…');
    await expect(page.getByTestId('save-state')).toHaveText('Saved');
    await page.locator('.tab[data-tab="docs"]').click();
    await expect(cards(page)).toHaveCount(3);
    await expect(cards(page).nth(0)).toContainText('Untitled');
    await expect(cards(page).nth(0)).toContainText('now · 2 mazita');
    const docs = await storedDocs(page);
    expect(docs).toHaveLength(3);
    expect(docs[0]).toMatchObject({ title: '', latin: 'mbote mama' });
    expect(docs[0]!.id).toMatch(/^d\d{13}$/);

    // Open the second sample through its preview.
    await cards(page).nth(2).locator('.doc-preview').click();
    await expect(page.locator('.write-title')).toHaveValue('Letter to Mama Quarnel');
    await page.locator('.tab[data-tab="docs"]').click();

    await cards(page).nth(0).getByRole('button', { name: 'Delete' }).click();
    await expect(cards(page)).toHaveCount(2);
    expect((await storedDocs(page)).map((d) => d.id)).toEqual(['d1', 'd2']);
    await cards(page).nth(0).getByRole('button', { name: 'Delete' }).click();
    await cards(page).nth(0).getByRole('button', { name: 'Delete' }).click();
    await expect(cards(page)).toHaveCount(0);
    await expect(page.locator('.docs-footer')).toHaveText('0 documents · saved on this device');
    expect(await storedDocs(page)).toEqual([]);
  });

  test('a write that fails shows "Couldn\'t save" until a later write succeeds', async ({ page }) => {
    await page.goto('/');
    await page.getByRole('button', { name: 'New document' }).click();
    await page.evaluate(() => {
      const original = Storage.prototype.setItem;
      (window as unknown as { mend: () => void }).mend = () => {
        Storage.prototype.setItem = original;
      };
      Storage.prototype.setItem = () => {
        throw new DOMException('full', 'QuotaExceededError');
      };
    });
    await page.getByRole('button', { name: 'Latin typing' }).click();
    const box = page.locator('.type-field textarea');
    await box.pressSequentially('kua');
    await expect(page.getByTestId('save-state')).toHaveText("Couldn't save");
    await page.waitForTimeout(800);
    await expect(page.getByTestId('save-state')).toHaveText("Couldn't save");
    await page.evaluate(() => (window as unknown as { mend: () => void }).mend());
    await box.pressSequentially('a');
    await expect(page.getByTestId('save-state')).toHaveText('Saved');
    expect((await storedDocs(page))[0]?.latin).toBe('kuaa');
  });

  test('corrupted velmora values give the defaults and nothing throws', async ({ page }) => {
    const errors = collectErrors(page);
    await page.addInitScript(() => {
      if (sessionStorage.getItem('seeded')) return;
      sessionStorage.setItem('seeded', '1');
      const junk: Record<string, string> = {
        'velmora.docs': '{"not":"a list"}',
        'velmora.lang': '{',
        'velmora.model': '"downloading"',
        'velmora.progress': '"lots"',
        'velmora.kb': '42',
        'velmora.color': '"true"',
        'velmora.theme': '[]',
        'velmora.writeFontSize': '"huge"',
        'velmora.tabBarCollapsed': '"yes"',
        'velmora.einkMode': '{{',
      };
      for (const [k, v] of Object.entries(junk)) localStorage.setItem(k, v);
    });
    await page.goto('/');
    await expect(cards(page)).toHaveCount(2);
    await expect(page.locator('.tab-grid')).toBeVisible();
    expect(
      await page.evaluate(() => [
        document.documentElement.getAttribute('data-theme'),
        document.documentElement.getAttribute('data-eink'),
      ]),
    ).toEqual([null, null]);
    await page.getByRole('button', { name: 'Settings' }).click();
    for (const name of ['English', 'System', 'Two-tap grid']) {
      await expect(page.getByRole('button', { name, exact: true })).toHaveAttribute('aria-pressed', 'true');
    }
    await expect(page.getByRole('button', { name: 'E-ink mode' })).toHaveAttribute('aria-pressed', 'false');
    await expect(page.getByRole('button', { name: 'Download', exact: true })).toBeVisible();
    await expect(page.getByTestId('progress-line')).toHaveText('0 zita traced · 0 learned');
    expect((await storedDocs(page)).map((d) => d.id)).toEqual(['d1', 'd2']);
    expect(errors).toEqual([]);
  });
});

test.describe('frame', () => {
  test('collapsing the tab bar survives a reload', async ({ page }) => {
    await page.goto('/');
    await page.getByRole('button', { name: 'Hide tabs' }).click();
    await expect(page.locator('.tab-grid')).toHaveCount(0);
    await page.reload();
    await expect(page.getByRole('button', { name: 'Show tabs' })).toBeVisible();
    await expect(page.locator('.tab-grid')).toHaveCount(0);
    await page.getByRole('button', { name: 'Show tabs' }).click();
    await page.reload();
    await expect(page.locator('.tab-grid')).toBeVisible();
  });

  test('switching language changes every visible text at once', async ({ page }) => {
    await page.goto('/');
    await page.getByRole('button', { name: 'Settings' }).click();
    // Texts that differ between the two tables; none of the English ones may stay on screen. The
    // language buttons name each language in itself, so those stay.
    const enOnly = new Set<string>();
    const frValues = new Set<string>();
    const walk = (a: unknown, b: unknown) => {
      if (typeof a === 'string' && typeof b === 'string') {
        frValues.add(b);
        if (a !== b) enOnly.add(a.trim());
      } else if (a && typeof a === 'object') {
        for (const k of Object.keys(a)) {
          if (k !== 'langName') walk((a as Record<string, unknown>)[k], (b as Record<string, unknown>)[k]);
        }
      }
    };
    walk(en, fr);
    const leaves = () =>
      page.evaluate(() =>
        [...document.querySelectorAll('body *')]
          .filter((el) => (el as HTMLElement).offsetParent !== null || el.tagName === 'BODY')
          .flatMap((el) =>
            [...el.childNodes].filter((n) => n.nodeType === 3).map((n) => (n.textContent ?? '').trim()),
          )
          .filter((t) => t !== ''),
      );
    const before = await leaves();
    expect(before.filter((t) => enOnly.has(t)).length).toBeGreaterThan(15);
    await page.getByRole('button', { name: 'Français' }).click();
    const after = await leaves();
    expect(after.filter((t) => enOnly.has(t))).toEqual([]);
    await expect(page.locator('.tab-label')).toHaveText(fr.tabs);
    await expect(page.getByRole('button', { name: 'Réglages' })).toBeVisible();
    expect(await page.evaluate(() => document.documentElement.lang)).toBe('fr');
    await page.locator('.tab[data-tab="docs"]').click();
    await expect(page.locator('.eyebrow')).toHaveText('Velmora · hors ligne');
    await expect(page.getByRole('button', { name: 'Supprimer' })).toHaveCount(2);
    await page.reload();
    await expect(page.locator('.tab-label').nth(1)).toHaveText('Écrire');
  });

  test('dark theme and e-ink attributes', async ({ page }) => {
    await page.goto('/');
    const html = page.locator('html');
    const bodyBg = () => page.evaluate(() => getComputedStyle(document.body).backgroundColor);
    const dark = 'rgb(23, 19, 14)';
    const light = 'rgb(244, 241, 235)';
    expect(await bodyBg()).toBe(light);
    await page.getByRole('button', { name: 'Settings' }).click();
    await page.getByRole('button', { name: 'Dark' }).click();
    await expect(html).toHaveAttribute('data-theme', 'dark');
    await expect.poll(bodyBg).toBe(dark);
    await page.getByRole('button', { name: 'E-ink mode' }).click();
    await expect(html).toHaveAttribute('data-eink', 'on');
    await expect
      .poll(() => page.locator('.about').evaluate((el) => getComputedStyle(el).fontWeight))
      .toBe('600');
    const stroke = await page
      .locator('.tab-glyphs')
      .first()
      .evaluate((el) => getComputedStyle(el).webkitTextStrokeWidth);
    expect(stroke).toBe('0.5px');
    await page.reload();
    await expect(html).toHaveAttribute('data-theme', 'dark');
    await expect(html).toHaveAttribute('data-eink', 'on');

    await page.getByRole('button', { name: 'Settings' }).click();
    await page.getByRole('button', { name: 'E-ink mode' }).click();
    await page.getByRole('button', { name: 'System' }).click();
    await expect(html).not.toHaveAttribute('data-theme');
    await expect(html).not.toHaveAttribute('data-eink');
    await expect.poll(bodyBg).toBe(light);
    await page.emulateMedia({ colorScheme: 'dark' });
    await expect.poll(bodyBg).toBe(dark);
    await page.getByRole('button', { name: 'Light' }).click();
    await expect.poll(bodyBg).toBe(light);
  });

  test('from 960 px the desktop shell takes the window, below it the narrow frame; the screen is kept', async ({
    page,
  }) => {
    await page.setViewportSize({ width: 1280, height: 840 });
    await page.goto('/');
    const desk = page.locator('.desk-shell');
    const narrow = page.locator('.app-shell');
    await expect(desk).toBeVisible();
    await expect(narrow).toHaveCount(0);
    await page.setViewportSize({ width: 959, height: 840 });
    await expect(narrow).toBeVisible();
    await expect(desk).toHaveCount(0);
    await page.locator('.tab[data-tab="learn"]').click();
    await page.setViewportSize({ width: 960, height: 840 });
    await expect(desk).toHaveAttribute('data-screen', 'learn');
    await page.setViewportSize({ width: 959, height: 840 });
    await expect(narrow).toHaveAttribute('data-screen', 'learn');
    await expect(page.locator('.tab-grid')).toBeVisible();
  });

  test('a stored theme and e-ink mode are on the page before the app first shows', async ({ page }) => {
    await page.addInitScript(() => {
      localStorage.setItem('velmora.theme', '"dark"');
      localStorage.setItem('velmora.einkMode', 'true');
      const seen: (string | null)[] = [];
      (window as unknown as { firstDraw: (string | null)[] }).firstDraw = seen;
      // Runs after the script that drew the frame, before the browser can paint it.
      const watch = new MutationObserver(() => {
        if (!document.querySelector('.app-shell')) return;
        const root = document.documentElement;
        seen.push(root.getAttribute('data-theme'), root.getAttribute('data-eink'));
        watch.disconnect();
      });
      watch.observe(document, { childList: true, subtree: true });
    });
    await page.goto('/');
    await expect(page.locator('.doc-card')).toHaveCount(2);
    expect(await page.evaluate(() => (window as unknown as { firstDraw: unknown }).firstDraw)).toEqual([
      'dark',
      'on',
    ]);
  });

  test('#read= opens Read with the decoded text and clears the hash', async ({ page }) => {
    await page.goto('/?x=1#read=kua%20mbote%0Anini');
    await expect(page.locator('.app-shell')).toHaveAttribute('data-screen', 'read');
    await expect(page.getByTestId('read-text')).toHaveValue('kua mbote\nnini');
    expect(await page.evaluate(() => [location.hash, location.search])).toEqual(['', '?x=1']);
  });

  test('#read= with nothing after it, or with broken encoding, is ignored', async ({ page }) => {
    for (const hash of ['#read=', '#read=%E0%A4%A']) {
      await page.goto(`/${hash}`);
      await expect(page.locator('.app-shell')).toHaveAttribute('data-screen', 'docs');
      expect(await page.evaluate(() => location.hash)).toBe(hash);
    }
  });

  test('velmora:openRead switches to Read with its text', async ({ page }) => {
    await page.goto('/');
    await page.locator('.tab[data-tab="learn"]').click();
    await expect(page.locator('h1')).toHaveText('Learn Mandombe');
    await page.evaluate(() => window.dispatchEvent(new CustomEvent('velmora:openRead', { detail: 'mbote' })));
    await expect(page.locator('.app-shell')).toHaveAttribute('data-screen', 'read');
    await expect(page.getByTestId('read-text')).toHaveValue('mbote');
  });

  test('Ctrl+P and Ctrl+Shift+P open printing; tab bar and settings button do not print', async ({
    page,
  }) => {
    await page.addInitScript(() => {
      (window as unknown as { printed: number }).printed = 0;
      window.print = () => {
        (window as unknown as { printed: number }).printed += 1;
      };
    });
    await page.goto('/');
    await page.keyboard.press('Control+p');
    await page.keyboard.press('Control+Shift+P');
    await page.keyboard.press('Control+Alt+p');
    expect(await page.evaluate(() => (window as unknown as { printed: number }).printed)).toBe(2);
    await page.emulateMedia({ media: 'print' });
    await expect(page.locator('.tab-bar')).toBeHidden();
    await expect(page.getByRole('button', { name: 'Settings' })).toBeHidden();
    await expect(cards(page).first()).toBeVisible();
  });

  test('every screen shows its eyebrow and title', async ({ page }) => {
    await page.goto('/');
    const want: [string, string, string][] = [
      ['read', en.readEyebrow, en.readTitle],
      ['learn', en.learnEyebrow, en.learnTitle],
      ['trace', en.traceEyebrow, en.traceTitle],
      ['translate', en.transEyebrow, en.transTitle],
    ];
    for (const [tab, eyebrow, title] of want) {
      await page.locator(`.tab[data-tab="${tab}"]`).click();
      await expect(page.locator('.eyebrow')).toHaveText(eyebrow);
      await expect(page.locator('h1')).toHaveText(title);
    }
    await page.locator('.tab[data-tab="docs"]').click();
    await page.getByRole('button', { name: 'Import Boox' }).click();
    await expect(page.locator('.app-shell')).toHaveAttribute('data-screen', 'boox');
    await expect(page.locator('h1')).toHaveText(en.booxTitle);
  });
});

test.describe('settings', () => {
  test('pack install, storage size, progress reset', async ({ page }) => {
    await page.addInitScript(() => {
      if (!sessionStorage.getItem('seeded')) {
        sessionStorage.setItem('seeded', '1');
        localStorage.setItem('velmora.progress', '{"tPassed":4,"learned":12,"streak":2}');
      }
    });
    await page.goto('/');
    await page.getByRole('button', { name: 'Settings' }).click();
    await expect(page.getByTestId('storage-size')).toHaveText('1 KB');
    await expect(page.getByTestId('progress-line')).toHaveText('4 zita traced · 12 learned');
    await page.getByRole('button', { name: 'Reset' }).click();
    await expect(page.getByTestId('progress-line')).toHaveText('0 zita traced · 0 learned');
    expect(await page.evaluate(() => localStorage.getItem('velmora.progress'))).toBe('{}');

    const pack = page.locator('.card-row', { hasText: 'Translation pack' }).getByRole('button');
    await pack.click();
    await expect(pack).toHaveText(/^\d+%$/);
    await pack.click(); // ignored while installing
    await expect(pack).toHaveText('Remove', { timeout: 8000 });
    expect(await page.evaluate(() => localStorage.getItem('velmora.model'))).toBe('"ready"');
    await pack.click();
    await expect(pack).toHaveText('Download');

    await page.getByRole('button', { name: 'Latin typing' }).click();
    await expect(page.getByRole('button', { name: 'Latin typing' })).toHaveAttribute('aria-pressed', 'true');
    expect(await page.evaluate(() => localStorage.getItem('velmora.kb'))).toBe('"type"');
    await expect(page.getByRole('button', { name: 'Install' })).toHaveCount(0);
  });

  test('the Install row shows while an install prompt is held and goes after Install', async ({ page }) => {
    await page.goto('/');
    await page.getByRole('button', { name: 'Settings' }).click();
    await expect(page.getByRole('button', { name: 'Install' })).toHaveCount(0);
    const prevented = await page.evaluate(() => {
      const offer = Object.assign(new Event('beforeinstallprompt', { cancelable: true }), {
        prompt: () => {
          (window as unknown as { prompted: number }).prompted = 1;
          return Promise.resolve();
        },
      });
      window.dispatchEvent(offer);
      return offer.defaultPrevented;
    });
    expect(prevented).toBe(true);
    await page.getByRole('button', { name: 'Install' }).click();
    await expect(page.getByRole('button', { name: 'Install' })).toHaveCount(0);
    await expect(page.locator('.card-row', { hasText: 'Install' })).toHaveCount(0);
    expect(await page.evaluate(() => (window as unknown as { prompted?: number }).prompted)).toBe(1);
  });
});

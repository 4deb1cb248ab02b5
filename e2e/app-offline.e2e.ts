import AxeBuilder from '@axe-core/playwright';
import { expect, test, type Page } from '@playwright/test';

async function waitForWorker(page: Page): Promise<void> {
  await page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    if (!navigator.serviceWorker.controller) {
      await new Promise<void>((resolve) =>
        navigator.serviceWorker.addEventListener('controllerchange', () => resolve(), { once: true }),
      );
    }
  });
}

test.describe('offline cache', () => {
  test('after one visit the page reloads with the network off', async ({ page, context }) => {
    await page.goto('/');
    await waitForWorker(page);
    await page.getByRole('button', { name: 'Settings' }).click();
    await expect(page.getByTestId('sw-state')).toHaveText('Offline ready');

    await context.setOffline(true);
    await page.reload();
    await expect(page.locator('.doc-card')).toHaveCount(2);
    // Text faces and the glyph font come from the cache too.
    const loaded = await page.evaluate(async () => {
      const faces = [
        '400 16px "IBM Plex Sans"',
        '600 16px "Space Grotesk"',
        '400 10px "IBM Plex Mono"',
        '16px MandombeSingle',
      ];
      const out: string[] = [];
      for (const f of faces)
        out.push(
          ...(await document.fonts.load(f, 'a\ue4b0')).map((x) => `${x.family} ${x.weight} ${x.status}`),
        );
      return out;
    });
    expect(loaded).toEqual([
      'IBM Plex Sans 400 loaded',
      'Space Grotesk 600 loaded',
      'IBM Plex Mono 400 loaded',
      'MandombeSingle normal loaded',
    ]);

    // Any path of the site falls back to the start page.
    await page.goto('/read/somewhere?x=1');
    await expect(page.locator('.app-shell')).toBeVisible();
    await page.getByRole('button', { name: 'Settings' }).click();
    await expect(page.getByText('Offline', { exact: true }).last()).toBeVisible();
  });

  test('manifest and icons are served and precached', async ({ page }) => {
    await page.goto('/');
    await waitForWorker(page);
    const manifest = await page.evaluate(async () => (await fetch('/manifest.webmanifest')).json());
    expect(manifest).toMatchObject({
      name: 'Velmora',
      short_name: 'Velmora',
      start_url: '/',
      scope: '/',
      display: 'standalone',
      background_color: '#F4F1EB',
      theme_color: '#17130E',
      lang: 'en',
    });
    const cached = await page.evaluate(async () => {
      const names = await caches.keys();
      const urls: string[] = [];
      for (const n of names)
        for (const r of await (await caches.open(n)).keys()) urls.push(new URL(r.url).pathname);
      return urls;
    });
    for (const path of [
      '/index.html',
      '/registerSW.js',
      '/manifest.webmanifest',
      '/icon-192.png',
      '/icon-512.png',
      '/icon-maskable-512.png',
      '/fonts/MandombeSingle.ttf',
    ]) {
      expect(cached, path).toContain(path);
    }
    expect(cached.some((p) => /^\/assets\/index-[\w-]+\.js$/.test(p))).toBe(true);
    expect(cached.some((p) => /^\/assets\/index-[\w-]+\.css$/.test(p))).toBe(true);
    expect(cached.filter((p) => p.endsWith('.woff2'))).toHaveLength(9);
  });

  test('the precache list names the manifest once; only the icons come twice', async ({ page }) => {
    const worker = await (await page.request.get('/sw.js')).text();
    const urls = [...worker.matchAll(/url:"([^"]+)"/g)].map((m) => m[1]!);
    expect(urls.filter((u) => u === 'manifest.webmanifest')).toHaveLength(1);
    const repeated = [...new Set(urls.filter((u, i) => urls.indexOf(u) !== i))].sort();
    expect(repeated).toEqual(['icon-192.png', 'icon-512.png', 'icon-maskable-512.png']);
  });
});

test.describe('accessibility', () => {
  for (const [name, open] of [
    ['Docs', async (_page: Page) => undefined],
    ['Settings', async (page: Page) => page.getByRole('button', { name: 'Settings' }).click()],
  ] as const) {
    for (const theme of ['light', 'dark'] as const) {
      test(`axe finds no violations on ${name} (${theme})`, async ({ page }) => {
        await page.emulateMedia({ colorScheme: theme });
        await page.goto('/');
        await expect(page.locator('.doc-card')).toHaveCount(2);
        await open(page);
        await page.evaluate(() => document.fonts.ready);
        const result = await new AxeBuilder({ page }).analyze();
        expect(
          result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`),
        ).toEqual([]);
      });
    }
  }
});

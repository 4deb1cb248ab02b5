import AxeBuilder from '@axe-core/playwright';
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { expect, test, type Page } from '@playwright/test';
import { collectErrors } from './pageErrors';

test.use({ viewport: { width: 390, height: 844 } });

interface Skeleton {
  cp: number | null;
  paths: [number, number][][];
  weights: number[];
}
const skeletons = (
  JSON.parse(readFileSync(resolve(process.cwd(), 'build/font/skeletons.json'), 'utf8')) as {
    glyphs: Skeleton[];
  }
).glyphs;

const storedProgress = (page: Page) =>
  page.evaluate(() => JSON.parse(localStorage.getItem('velmora.progress') ?? '{}') as Record<string, number>);

async function open(page: Page, tab: 'learn' | 'trace') {
  await page.goto('/');
  await page.locator(`.tab[data-tab="${tab}"]`).click();
  await expect(page.locator('.app-shell')).toHaveAttribute('data-screen', tab);
}

test.describe('Learn', () => {
  test('a right answer and then a wrong one update the streak and the stored progress', async ({ page }) => {
    const errors = collectErrors(page);
    await open(page, 'learn');
    const streak = page.getByTestId('learn-streak');
    await expect(streak).toHaveText('0 in a row · 0 learned');
    await expect(page.locator('.learn-option')).toHaveText(['ka', 'nga', 'so', 'ta']);
    await page.locator('.learn-option[data-option="ka"]').click();
    await expect(streak).toHaveText('1 in a row · 1 learned');
    await expect(page.locator('.learn-option[data-option="ka"]')).toContainText('correct');
    await expect(page.getByTestId('learn-detail')).toHaveText('Pakundungu · Nkandu · 2º · 45°');
    expect(await storedProgress(page)).toMatchObject({ streak: 1, learned: 1 });

    await page.getByRole('button', { name: 'Next zita →' }).click();
    await expect(page.locator('.learn-option')).toHaveText(['la', 'mo', 'mu', 'po']);
    await page.locator('.learn-option[data-option="mu"]').click();
    await expect(streak).toHaveText('0 in a row · 1 learned');
    await expect(page.locator('.learn-option[data-option="mu"]')).toContainText('not this one');
    expect(await storedProgress(page)).toMatchObject({ streak: 0, learned: 1 });
    await expect(page.locator('.learn-unit-state')).toHaveText(['done', 'open', 'open', 'open']);

    // Leaving and coming back starts at question 1 again; the counters stay.
    await page.locator('.tab[data-tab="docs"]').click();
    await page.locator('.tab[data-tab="learn"]').click();
    await expect(page.locator('.learn-option')).toHaveText(['ka', 'nga', 'so', 'ta']);
    await expect(streak).toHaveText('0 in a row · 1 learned');
    expect(errors).toEqual([]);
  });
});

/** Where the guide's ink lies on the page, from the visible canvas's own pixels. */
async function guideBox(page: Page) {
  return page.locator('.trace-canvas').evaluate((c: HTMLCanvasElement) => {
    const data = c.getContext('2d')!.getImageData(0, 0, c.width, c.height).data;
    let [x0, y0, x1, y1] = [Infinity, Infinity, -Infinity, -Infinity];
    for (let y = 0; y < c.height; y++)
      for (let x = 0; x < c.width; x++)
        if (data[(y * c.width + x) * 4 + 3]! > 8) {
          [x0, y0, x1, y1] = [Math.min(x0, x), Math.min(y0, y), Math.max(x1, x), Math.max(y1, y)];
        }
    const r = c.getBoundingClientRect();
    const k = r.width / c.width;
    return { x0: r.left + x0 * k, y0: r.top + y0 * k, x1: r.left + (x1 + 1) * k, y1: r.top + (y1 + 1) * k };
  });
}

/** Draws the glyph's skeleton over the guide with the mouse, one pen path at a time. */
async function traceSkeleton(page: Page, cp: number) {
  const sk = skeletons.find((s) => s.cp === cp)!;
  const box = await guideBox(page);
  const pts = sk.paths.flat();
  const xs = pts.map((p) => p[0]);
  const ys = pts.map((p) => -p[1]);
  const scale = (box.y1 - box.y0) / (Math.max(...ys) - Math.min(...ys) + Math.max(...sk.weights));
  const cx = (box.x0 + box.x1) / 2 - ((Math.min(...xs) + Math.max(...xs)) / 2) * scale;
  const cy = (box.y0 + box.y1) / 2 - ((Math.min(...ys) + Math.max(...ys)) / 2) * scale;
  for (const path of sk.paths) {
    const [first, ...rest] = path.map(([x, y]) => [cx + x * scale, cy - y * scale] as const);
    await page.mouse.move(first![0], first![1]);
    await page.mouse.down();
    for (const [x, y] of rest) await page.mouse.move(x, y, { steps: 8 });
    await page.mouse.up();
  }
}

test.describe('Trace', () => {
  test('tracing the skeleton of di passes, counts and unlocks the next zita', async ({ page }) => {
    const errors = collectErrors(page);
    await open(page, 'trace');
    await expect(page.getByTestId('trace-latin')).toHaveText('di');
    await expect(page.locator('.trace-count')).toHaveText('glyph 1/100');
    await expect(page.locator('.trace-canvas')).toHaveAttribute('data-font-ready', 'true');
    await expect(page.getByRole('button', { name: 'Check' })).toBeEnabled();
    await expect(page.getByRole('button', { name: 'Reach 65% to unlock' })).toBeDisabled();

    await traceSkeleton(page, 0xe431);
    await page.getByRole('button', { name: 'Check' }).click();
    await expect(page.locator('.trace-verdict')).toHaveText('passed — next one unlocked');
    const score = Number((await page.getByTestId('trace-score').textContent())!.replace('%', ''));
    expect(score).toBeGreaterThanOrEqual(65);
    await expect(page.getByTestId('trace-detail')).toHaveText(/^\d+% covered · \d+% inside the lines$/);
    expect(await storedProgress(page)).toMatchObject({ tPassed: 1 });

    await page.getByRole('button', { name: 'Next glyph →' }).click();
    await expect(page.getByTestId('trace-latin')).toHaveText('du');
    await expect(page.locator('.trace-count')).toHaveText('glyph 2/100');
    await expect(page.getByTestId('trace-score')).toHaveText('—');
    await expect(page.getByTestId('trace-detail')).toHaveText('1 zita traced');
    expect(await storedProgress(page)).toMatchObject({ tPassed: 1, traceI: 1 });
    expect(errors).toEqual([]);
  });

  test('a scribble fails and keeps Next locked; Clear returns to the prompt', async ({ page }) => {
    await open(page, 'trace');
    await expect(page.locator('.trace-canvas')).toHaveAttribute('data-font-ready', 'true');
    const r = (await page.locator('.trace-canvas').boundingBox())!;
    await page.mouse.move(r.x + 20, r.y + 30);
    await page.mouse.down();
    for (let i = 1; i < 6; i++)
      await page.mouse.move(r.x + (i % 2 ? r.width - 20 : 20), r.y + 30 + i * 50, { steps: 6 });
    await page.mouse.up();
    await page.getByRole('button', { name: 'Check' }).click();
    await expect(page.locator('.trace-verdict')).toHaveText('need 65% to move on');
    await expect(page.getByRole('button', { name: 'Reach 65% to unlock' })).toBeDisabled();
    expect(await storedProgress(page)).not.toHaveProperty('tPassed');
    await page.getByRole('button', { name: 'Clear' }).click();
    await expect(page.locator('.trace-verdict')).toHaveText('Trace it, then tap Check.');
    // Check with nothing traced shows no score.
    await page.getByRole('button', { name: 'Check' }).click();
    await expect(page.getByTestId('trace-score')).toHaveText('—');
  });

  test('a stored index past the list and fractional picks its place in the list', async ({ page }) => {
    await page.addInitScript(() => localStorage.setItem('velmora.progress', '{"traceI":250.7}'));
    await open(page, 'trace');
    await expect(page.getByTestId('trace-latin')).toHaveText('gi');
    await expect(page.locator('.trace-count')).toHaveText('glyph 51/100');
  });

  test('Check waits for the glyph font', async ({ page }) => {
    let release!: () => void;
    const held = new Promise<void>((r) => (release = r));
    await page.route('**/fonts/MandombeSingle.ttf', async (route) => {
      await held;
      await route.continue();
    });
    // The page's load event waits for the font: go on once the document is there.
    await page.goto('/', { waitUntil: 'domcontentloaded' });
    await page.locator('.tab[data-tab="trace"]').click();
    await expect(page.locator('.trace-canvas')).toHaveAttribute('data-font-ready', 'false');
    await expect(page.getByRole('button', { name: 'Check' })).toBeDisabled();
    release();
    await expect(page.getByRole('button', { name: 'Check' })).toBeEnabled();
  });
});

test.describe('accessibility', () => {
  for (const tab of ['learn', 'trace'] as const)
    for (const theme of ['light', 'dark'] as const)
      test(`axe finds no violations on ${tab} (${theme})`, async ({ page }) => {
        // The glyph table and its cells make axe's walk long on a busy machine.
        test.setTimeout(120_000);
        await page.emulateMedia({ colorScheme: theme });
        await open(page, tab);
        if (tab === 'learn') await page.locator('.learn-option[data-option="ta"]').click();
        await page.evaluate(() => document.fonts.ready);
        const result = await new AxeBuilder({ page }).analyze();
        expect(
          result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`),
        ).toEqual([]);
      });
});

// The exports from the Write screen: the picture (photo, drags, zoom, save as PNG) and solid type on
// the 3D stage (finish, view, depth, OBJ + MTL and GLB downloads), in Chromium with software WebGL.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createCanvas } from '@napi-rs/canvas';
import { expect, test, type Page } from '@playwright/test';
import { validateBytes } from 'gltf-validator';
import { en } from '../app/strings/en';
import { collectErrors } from './pageErrors';

test.use({
  viewport: { width: 390, height: 844 },
  acceptDownloads: true,
  launchOptions: {
    executablePath: '/usr/bin/chromium',
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--enable-unsafe-swiftshader',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
  },
});

const work = mkdtempSync(join(tmpdir(), 'velmora-export-e2e-'));

/** A 3000 × 2000 photo: left half red with a green top-left corner, right half blue. */
function photoFile(kind: 'jpeg' | 'png'): string {
  const c = createCanvas(3000, 2000);
  const g = c.getContext('2d');
  g.fillStyle = '#d02020';
  g.fillRect(0, 0, 1500, 2000);
  g.fillStyle = '#2040d0';
  g.fillRect(1500, 0, 1500, 2000);
  g.fillStyle = '#20a040';
  g.fillRect(0, 0, 300, 300);
  const path = join(work, `photo.${kind === 'jpeg' ? 'jpg' : 'png'}`);
  writeFileSync(path, kind === 'jpeg' ? c.encodeSync('jpeg', 92) : c.encodeSync('png'));
  return path;
}

async function openWrite(page: Page, title: string, latin: string): Promise<void> {
  await page.addInitScript(
    ([t, l]) => {
      if (sessionStorage.getItem('seeded')) return;
      sessionStorage.setItem('seeded', '1');
      localStorage.setItem(
        'velmora.docs',
        JSON.stringify([{ id: 'x1', title: t, latin: l, up: Date.now() }]),
      );
      const seen: string[] = [];
      (window as unknown as { cspViolations: string[] }).cspViolations = seen;
      document.addEventListener('securitypolicyviolation', (e) =>
        seen.push(`${e.violatedDirective} ${e.blockedURI}`),
      );
    },
    [title, latin],
  );
  await page.goto('/');
  await page.locator('.tab[data-tab="write"]').click();
}

const cspViolations = (page: Page) =>
  page.evaluate(() => (window as unknown as { cspViolations?: string[] }).cspViolations ?? []);

/** RGBA of a pixel of a PNG file, read back through a canvas. */
async function pngPixel(page: Page, png: Buffer, x: number, y: number): Promise<number[]> {
  return page.evaluate(
    async ({ b64, x, y }) => {
      const img = new Image();
      img.src = `data:image/png;base64,${b64}`;
      await img.decode();
      const c = document.createElement('canvas');
      c.width = img.width;
      c.height = img.height;
      const g = c.getContext('2d')!;
      g.drawImage(img, 0, 0);
      return [...g.getImageData(x, y, 1, 1).data];
    },
    { b64: png.toString('base64'), x, y },
  );
}

const near = (got: number[], want: number[], tol = 6) =>
  got.slice(0, 3).every((v, i) => Math.abs(v - want[i]!) <= tol);

test.describe('image export', () => {
  test('the empty document saves the paper square with the empty note; pngcheck passes', async ({ page }) => {
    const errors = collectErrors(page);
    await openWrite(page, '', '');
    await page.getByRole('button', { name: en.image, exact: true }).click();
    const dialog = page.getByTestId('image-export');
    await expect(dialog).toBeVisible();
    await expect(dialog.locator('.xo-close')).toBeFocused();
    await expect(dialog.locator('.imgx-canvas')).toHaveAttribute('data-fonts', 'ok');
    const download = page.waitForEvent('download');
    await dialog.getByRole('button', { name: en.imageSave, exact: true }).click();
    const file = await download;
    expect(file.suggestedFilename()).toBe('velmora.png');
    const path = join(work, 'empty.png');
    await file.saveAs(path);
    await expect(dialog.locator('.imgx-save')).toHaveText(en.imageSaved);
    const check = execFileSync('pngcheck', ['-v', path], { encoding: 'utf8' });
    expect(check).toContain('1080 x 1080 image, 32-bit RGB+alpha');
    expect(check).toMatch(/No errors detected/);
    const png = readFileSync(path);
    expect(await pngPixel(page, png, 5, 5)).toEqual([0xf4, 0xf1, 0xeb, 255]);
    expect(await pngPixel(page, png, 1075, 1075)).toEqual([0xf4, 0xf1, 0xeb, 255]);
    await expect(dialog.locator('.imgx-save')).toHaveText(en.imageSave, { timeout: 4000 });
    await dialog.locator('.xo-close').click();
    await expect(dialog).toHaveCount(0);
    expect(errors).toEqual([]);
    expect(await cspViolations(page)).toEqual([]);
  });

  test('a photo: dragged to its left edge, the text band over it, saved under the title', async ({
    page,
  }) => {
    const errors = collectErrors(page);
    await openWrite(page, 'Mbote mama!', 'mbote mama');
    await page.getByRole('button', { name: en.image, exact: true }).click();
    const dialog = page.getByTestId('image-export');
    const canvas = dialog.locator('.imgx-canvas');
    await expect(canvas).toHaveAttribute('data-fonts', 'ok');
    await dialog.locator('.imgx-file').setInputFiles(photoFile('jpeg'));
    await expect(dialog.getByRole('button', { name: en.imageMovePhoto, exact: true })).toHaveAttribute(
      'aria-pressed',
      'true',
    );
    await expect(dialog.getByRole('button', { name: en.imageBgClear, exact: true })).toBeVisible();
    // Drag the photo right, far past its edge: it stops with its left edge on the canvas edge.
    const box = (await canvas.boundingBox())!;
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await page.mouse.down();
    await page.mouse.move(box.x + box.width / 2 + 250, box.y + box.height / 2 - 250, { steps: 6 });
    await page.mouse.up();
    const download = page.waitForEvent('download');
    await dialog.getByRole('button', { name: en.imageSave, exact: true }).click();
    const file = await download;
    expect(file.suggestedFilename()).toBe('Mbote_mama_.png');
    const path = join(work, 'photo.png');
    await file.saveAs(path);
    expect(execFileSync('pngcheck', [path], { encoding: 'utf8' })).toMatch(
      /^OK: .*1080x1080, 32-bit RGB\+alpha/m,
    );
    const png = readFileSync(path);
    // The photo's green corner now sits in the canvas corner (the cover scale is 0.54: 300 px → 162 px).
    expect(near(await pngPixel(page, png, 10, 10), [0x20, 0xa0, 0x40])).toBe(true);
    expect(near(await pngPixel(page, png, 10, 200), [0xd0, 0x20, 0x20])).toBe(true);
    // The band: the photo at 62 % behind the single line at the canvas middle.
    expect(
      near(await pngPixel(page, png, 4, 540 - 121.5 / 2 - 30), [0xd0 * 0.62, 0x20 * 0.62, 0x20 * 0.62]),
    ).toBe(true);
    expect(near(await pngPixel(page, png, 4, 540 - 121.5 / 2 - 45), [0xd0, 0x20, 0x20])).toBe(true);
    expect(errors).toEqual([]);
  });

  test('zoom keeps the centre, Move text drags the text, Reset and Remove photo bring it back', async ({
    page,
  }) => {
    await openWrite(page, 'zoom', 'ba ba ba');
    await page.getByRole('button', { name: en.image, exact: true }).click();
    const dialog = page.getByTestId('image-export');
    const canvas = dialog.locator('.imgx-canvas');
    await expect(canvas).toHaveAttribute('data-fonts', 'ok');
    await dialog.locator('.imgx-file').setInputFiles(photoFile('png'));
    const zoom = dialog.locator('.imgx-slider-row').filter({ hasText: en.imageZoom }).locator('input');
    await zoom.fill('2');
    await dialog.getByRole('button', { name: en.imageMoveText, exact: true }).click();
    const box = (await canvas.boundingBox())!;
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await page.mouse.down();
    await page.mouse.move(box.x + box.width / 2, box.y + box.height, { steps: 4 });
    await page.mouse.up();
    const pixel = (x: number, y: number) =>
      canvas.evaluate(
        (c: HTMLCanvasElement, [x, y]) => [...c.getContext('2d')!.getImageData(x!, y!, 1, 1).data],
        [x, y],
      );
    // At zoom 2 the centre of the photo (the red/blue border) stays on the canvas centre line.
    expect(near(await pixel(530, 20), [0xd0, 0x20, 0x20])).toBe(true);
    expect(near(await pixel(550, 20), [0x20, 0x40, 0xd0])).toBe(true);
    // The text went down to its limit: no band at the middle any more.
    expect(near(await pixel(4, 540), [0xd0, 0x20, 0x20])).toBe(true);
    await dialog.getByRole('button', { name: en.reset, exact: true }).click();
    await expect
      .poll(() => pixel(4, 540).then((p) => near(p, [0xd0 * 0.62, 0x20 * 0.62, 0x20 * 0.62])))
      .toBe(true);
    await dialog.getByRole('button', { name: en.imageBgClear, exact: true }).click();
    await expect(dialog.getByRole('button', { name: en.imageMoveText, exact: true })).toHaveCount(0);
    await expect.poll(() => pixel(4, 4)).toEqual([0xf4, 0xf1, 0xeb, 255]);
  });

  test('a file that is no raster photo changes nothing and says so', async ({ page }) => {
    await openWrite(page, '', 'ba');
    await page.getByRole('button', { name: en.image, exact: true }).click();
    const dialog = page.getByTestId('image-export');
    await expect(dialog.locator('.imgx-canvas')).toHaveAttribute('data-fonts', 'ok');
    expect(await dialog.locator('.imgx-file').getAttribute('accept')).toBe(
      'image/png,image/jpeg,image/webp,image/gif,image/bmp',
    );
    const svg = join(work, 'drawing.svg');
    writeFileSync(
      svg,
      '<svg xmlns="http://www.w3.org/2000/svg" width="4000" height="4000"><rect width="9" height="9"/></svg>',
    );
    await dialog.locator('.imgx-file').setInputFiles(svg);
    await expect(dialog.getByRole('alert')).toHaveText(en.imagePhotoUnreadable);
    await expect(dialog.getByRole('button', { name: en.imageBgClear, exact: true })).toHaveCount(0);
  });
});

test.describe('solid type', () => {
  test('opens from Write, changes finish, view and depth, and downloads GLB and OBJ + MTL', async ({
    page,
  }) => {
    const errors = collectErrors(page);
    await openWrite(page, 'Mbote mama!', 'mbote mama ba ba');
    await page.getByRole('button', { name: '3D', exact: true }).click();
    const dialog = page.getByTestId('solid-type');
    await expect(dialog.locator('.solid-line')).toHaveText(`6 ${en.solidReady}`, { timeout: 20000 });
    const stage = dialog.locator('three-d-stage');
    await expect(stage).toHaveAttribute('name', 'Mbote_mama_');
    await expect(stage.locator('canvas')).toHaveCount(1);

    await dialog.locator('[data-finish="brass"]').click();
    await expect(dialog.locator('[data-finish="brass"]')).toHaveAttribute('aria-pressed', 'true');
    await dialog.locator('.solid-view[data-view="top"]').click();
    await dialog.locator('#solid-depth').fill('1');

    const glb = page.waitForEvent('download');
    await stage.getByRole('button', { name: en.stageGlb }).click();
    const glbFile = await glb;
    expect(glbFile.suggestedFilename()).toBe('Mbote_mama_.glb');
    const glbPath = join(work, 'solid.glb');
    await glbFile.saveAs(glbPath);
    const bytes = new Uint8Array(readFileSync(glbPath));
    const report = await validateBytes(bytes);
    expect(report.issues.numErrors).toBe(0);
    const json = JSON.parse(
      new TextDecoder().decode(bytes.subarray(20, 20 + new DataView(bytes.buffer).getUint32(12, true))),
    );
    expect(json.materials.map((m: { name: string }) => m.name)).toEqual(['mandombe_brass']);
    expect(json.materials[0].pbrMetallicRoughness.roughnessFactor).toBeCloseTo(0.28, 5);
    await expect(stage.locator('.stage-status')).toHaveText(en.saved);

    const files: Record<string, string> = {};
    page.on('download', async (d) => {
      const p = join(work, d.suggestedFilename());
      await d.saveAs(p);
      files[d.suggestedFilename()] = p;
    });
    await stage.getByRole('button', { name: en.stageObj }).click();
    await expect
      .poll(() => Object.keys(files).sort(), { timeout: 10000 })
      .toEqual(['Mbote_mama_.mtl', 'Mbote_mama_.obj']);
    await expect.poll(() => readFileSync(files['Mbote_mama_.obj']!, 'utf8').length).toBeGreaterThan(100);
    const obj = readFileSync(files['Mbote_mama_.obj']!, 'utf8');
    expect(obj.split('\n')[0]).toBe('mtllib Mbote_mama_.mtl');
    expect(readFileSync(files['Mbote_mama_.mtl']!, 'utf8')).toContain('newmtl mandombe_brass\n');
    const info = execFileSync('assimp', ['info', files['Mbote_mama_.obj']!, '-v'], {
      encoding: 'utf8',
      maxBuffer: 1 << 26,
    });
    expect(info.slice(info.indexOf('Named Materials:'))).toContain("'mandombe_brass'");
    expect(info).toMatch(/Meshes:\s+6\b/);

    // Depth 1 reached the export: the solids are 1 + 2 × 0.02 deep.
    expect(info).toMatch(/Minimum point\s+\(\S+ 0\.000000 -0\.520000\)/);
    await dialog.locator('.xo-close').click();
    await expect(dialog).toHaveCount(0);
    expect(errors).toEqual([]);
    expect(await cspViolations(page)).toEqual([]);
  });

  test('thirty openings and closings leave the WebGL contexts and memory flat', async ({ page }) => {
    // Slow on a loaded machine with software WebGL; what counts is what is left afterwards, not the time.
    test.setTimeout(900000);
    const errors = collectErrors(page);
    const warnings: string[] = [];
    page.on('console', (m) => {
      if (/WebGL contexts|context lost/i.test(m.text())) warnings.push(m.text());
    });
    await openWrite(page, '', 'ba');
    const cdp = await page.context().newCDPSession(page);
    const heap = async () => {
      await cdp.send('HeapProfiler.collectGarbage');
      const { usedSize } = await cdp.send('Runtime.getHeapUsage');
      return usedSize;
    };
    const cycle = async () => {
      await page.getByRole('button', { name: '3D', exact: true }).click();
      const dialog = page.getByTestId('solid-type');
      await expect(dialog.locator('.solid-status-ready')).toBeVisible({ timeout: 60000 });
      await dialog.locator('.xo-close').click();
      await expect(dialog).toHaveCount(0);
    };
    for (let i = 0; i < 5; i++) await cycle();
    const before = await heap();
    for (let i = 0; i < 30; i++) await cycle();
    const after = await heap();
    // Chromium keeps at most 16 live contexts and warns when it must drop one: no warning means each was released.
    expect(warnings).toEqual([]);
    expect(after - before).toBeLessThan(8 * 1024 * 1024);
    expect(errors).toEqual([]);
  });

  test('without WebGL the stage and the status line show the failure', async ({ page }) => {
    await page.addInitScript(() => {
      const original = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (
        this: HTMLCanvasElement,
        kind: string,
        ...rest: unknown[]
      ) {
        if (kind === 'webgl2' || kind === 'webgl') return null;
        return (original as (...a: unknown[]) => unknown).call(this, kind, ...rest);
      } as typeof original;
    });
    await openWrite(page, '', 'ba');
    await page.getByRole('button', { name: '3D', exact: true }).click();
    const dialog = page.getByTestId('solid-type');
    await expect(dialog.locator('.solid-status-error')).toBeVisible({ timeout: 20000 });
    const line = await dialog.locator('.solid-line').textContent();
    expect(line).not.toBe(en.solidOffline);
    expect(line).not.toBe(en.solidLoad);
    expect(line).toMatch(/WebGL/);
    await expect(dialog.locator('.stage-notice')).toBeVisible();
    await expect(dialog.locator('.stage-notice')).toContainText(en.stageFailed);
  });
});

test.describe('solid type, without its 3D chunk', () => {
  // The offline cache's worker would serve the chunk past the page's routes once it has taken the page.
  test.use({ serviceWorkers: 'block' });

  test('a 3D chunk that cannot be fetched shows the failure, not the offline text', async ({ page }) => {
    await page.route(/\/assets\/scene3d-[^/]+\.js$/, (route) => route.abort());
    await openWrite(page, '', 'ba');
    await page.getByRole('button', { name: '3D', exact: true }).click();
    const dialog = page.getByTestId('solid-type');
    await expect(dialog.locator('.solid-status-error')).toBeVisible({ timeout: 20000 });
    expect(await dialog.locator('.solid-line').textContent()).not.toBe(en.solidOffline);
    await expect(dialog.locator('.stage-notice')).toContainText(en.stageFailed);
  });
});

import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { expect, test, type Page } from '@playwright/test';
import { en } from '../app/strings/en';

interface Skeleton {
  label: string;
  paths: [number, number][][];
}
const file = JSON.parse(readFileSync(resolve(process.cwd(), 'build/font/skeletons.json'), 'utf8')) as {
  unitsPerEm: number;
  glyphs: Skeleton[];
};
const skeletons = new Map(file.glyphs.map((g) => [g.label, g]));

/**
 * Writes words of glyph skeletons on the pad with the mouse, `height` px tall (a skeleton 0.8 em tall
 * is `height`), glyphs of a word a fifth of the height apart, words one height apart.
 */
async function writeLine(page: Page, words: string[][], height: number) {
  await page.locator('.pad-canvas').scrollIntoViewIfNeeded();
  const box = (await page.locator('.pad-canvas').boundingBox())!;
  const scale = height / (0.8 * file.unitsPerEm);
  const baseline = box.y + box.height / 2 + height * 0.3;
  let left = box.x + 10;
  for (const [w, word] of words.entries())
    for (const [g, label] of word.entries()) {
      if (w > 0 && g === 0) left += height;
      else if (g > 0) left += 0.2 * height;
      const sk = skeletons.get(label)!;
      const xs = sk.paths.flat().map(([x]) => x);
      const minX = Math.min(...xs);
      for (const path of sk.paths) {
        const at = ([x, y]: [number, number]) => [left + (x - minX) * scale, baseline - y * scale] as const;
        await page.mouse.move(...at(path[0]!));
        await page.mouse.down();
        for (const p of path.slice(1)) await page.mouse.move(...at(p));
        await page.mouse.up();
      }
      left += (Math.max(...xs) - minX) * scale;
    }
}

test.use({ viewport: { width: 820, height: 1180 } });

for (const height of [60, 140]) {
  test(`a two-word line written ${height} px tall reads back with the space between the words`, async ({
    page,
  }) => {
    test.setTimeout(90_000);
    // The page's clock stands still while the pen moves: only distances can part glyphs and words.
    await page.clock.install();
    await page.goto('/');
    await page.getByRole('button', { name: en.newDoc }).click();
    await page.getByRole('button', { name: 'Handwriting' }).click();
    await expect(page.getByText(en.handEmpty)).toBeVisible();
    await page.clock.pauseAt((await page.evaluate(() => Date.now())) + 60_000);
    const canvas = page.locator('.pad-canvas');
    await canvas.scrollIntoViewIfNeeded();
    const before = await canvas.boundingBox();
    await writeLine(
      page,
      [
        ['ba', 'ntu'],
        ['ko', 'ngo'],
      ],
      height,
    );
    // The canvas stays where it was when the pen went down (the hint below it gone) and when the chips
    // come: a surface moving under the pen bends the writing, and tall writing leaves the canvas.
    expect(await canvas.boundingBox()).toEqual(before);
    await page.getByRole('button', { name: en.handConvert }).click();
    await page.clock.runFor(100);
    // Four glyph groups; each chip brought to its reading by tapping through the five guesses.
    const chips = page.locator('.pad-chip');
    await expect(chips).toHaveCount(4);
    expect(await canvas.boundingBox()).toEqual(before);
    let first = 0;
    for (const [i, latin] of ['ba', 'ntu', 'ko', 'ngo'].entries()) {
      const chip = chips.nth(i);
      if ((await chip.getAttribute('aria-label')) === latin) first++;
      for (let tap = 0; tap < 5 && (await chip.getAttribute('aria-label')) !== latin; tap++)
        await chip.click();
      await expect(chip).toHaveAttribute('aria-label', latin);
    }
    test.info().annotations.push({ type: 'first guesses right', description: `${first} of 4` });
    await page.getByRole('button', { name: en.handInsert }).click();
    await expect
      .poll(() =>
        page.evaluate(
          () => (JSON.parse(localStorage.getItem('velmora.docs') ?? '[]') as { latin: string }[])[0]?.latin,
        ),
      )
      .toBe('bantu kongo');
  });
}

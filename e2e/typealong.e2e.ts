import { expect, test } from '@playwright/test';

test('typing kua shows one glyph', async ({ page }) => {
  await page.goto('/');
  // The typing field lives on the Write screen; a new document starts it empty.
  await page.getByRole('button', { name: 'New document' }).click();
  await page.getByRole('button', { name: 'Latin typing' }).click();
  const box = page.locator('.type-field textarea');
  await box.pressSequentially('kua');
  const glyphs = page.getByTestId('write-glyphs');
  await expect(glyphs).toHaveText('\ue4b0');
  expect([...((await glyphs.textContent()) ?? '')]).toHaveLength(1);
});

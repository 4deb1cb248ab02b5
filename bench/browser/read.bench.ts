/**
 * The Read screen at 390 × 844:
 * - paste: a paste of 50,000 glyphs into the empty box, from the input event to the frame after the
 *   glyphs and their reading are on the page (decoding, drawing the box and the reading); the first
 *   paste of the page, which also decides the apostrophes of every pair of neighbours it meets, is
 *   given apart;
 * - keystroke: one more glyph typed at the end of a box holding 100,000 characters (an edit as the
 *   keyboard makes it), to the next frame.
 * Last, the same two measures on a bare copy of the text area, without the screen behind it: the
 * browser's own cost of the box on the same machine at the same moment.
 * The paste is seeded text of glyphs: 400 words of one to four zita (plain and with a nasal coda, and
 * now and then a digit or mark), in lines of about twelve words.
 */
import { test, type Page } from '@playwright/test';
import { seededRandom } from '../../script/sampleText';

const PASTE = 50_000;
const TYPED_AT = 100_000;
const RUNS = 15;
const VOCABULARY = 400;

function stats(ms: number[]): string {
  const s = [...ms].sort((a, b) => a - b);
  const at = (q: number) => s[Math.min(s.length - 1, Math.ceil(q * s.length) - 1)]!;
  return `min ${s[0]!.toFixed(1)} ms, median ${at(0.5).toFixed(1)} ms, p95 ${at(0.95).toFixed(1)} ms`;
}

/** Seeded glyph text of exactly `n` characters. */
function glyphText(n: number, seed: number): string {
  const rand = seededRandom(seed);
  const zita = () => String.fromCharCode(rand(4) === 0 ? 0xe600 + rand(0x1b3) : 0xe400 + rand(0x1c9));
  const words = Array.from({ length: VOCABULARY }, () => {
    let w = '';
    for (let k = 1 + rand(4); k > 0; k--) w += zita();
    return rand(10) === 0 ? w + String.fromCharCode(0xe030 + rand(15)) : w;
  });
  let text = '';
  while (text.length < n) text += words[rand(VOCABULARY)] + (rand(12) === 0 ? '\n' : ' ');
  return text.slice(0, n);
}

/** Puts `text` in the Read box as a paste would and resolves after the following frame. */
function inputToFrame(page: Page, text: string): Promise<number> {
  return page.evaluate(
    (text) =>
      new Promise<number>((resolve) => {
        const box = document.querySelector<HTMLTextAreaElement>('[data-testid=read-text]')!;
        const t0 = performance.now();
        box.value = text;
        box.dispatchEvent(new InputEvent('input', { bubbles: true, inputType: 'insertFromPaste' }));
        requestAnimationFrame(() => setTimeout(() => resolve(performance.now() - t0)));
      }),
    text,
  );
}

/** Types one character at the end of the Read box as the keyboard would and resolves after the next frame. */
function typeToFrame(page: Page, ch: string): Promise<number> {
  return page.evaluate(
    (ch) =>
      new Promise<number>((resolve) => {
        const box = document.querySelector<HTMLTextAreaElement>('[data-testid=read-text]')!;
        box.focus();
        box.setSelectionRange(box.value.length, box.value.length);
        const t0 = performance.now();
        document.execCommand('insertText', false, ch);
        requestAnimationFrame(() => setTimeout(() => resolve(performance.now() - t0)));
      }),
    ch,
  );
}

test('read screen', async ({ page }) => {
  test.setTimeout(600_000);
  await page.setViewportSize({ width: 390, height: 844 });
  const pastes = [1, 2, 3].map((seed) => glyphText(PASTE, seed));
  const long = glyphText(TYPED_AT, 4);
  await page.goto('/');
  await page.evaluate(() => document.fonts.load('28px MandombeSingle', '\ue4b0'));
  await page.locator('.tab[data-tab="read"]').click();
  await page.waitForSelector('[data-testid=read-text]');

  const first = await inputToFrame(page, pastes[0]!);
  const times: number[] = [];
  for (let i = 0; i < RUNS; i++) {
    await inputToFrame(page, '');
    times.push(await inputToFrame(page, pastes[i % pastes.length]!));
  }
  const reading = await page.evaluate(
    () => document.querySelector('[data-testid=read-out]')?.textContent?.length ?? 0,
  );
  console.log(`read: first paste of ${PASTE} glyphs: ${first.toFixed(1)} ms`);
  console.log(`read: paste of ${PASTE} glyphs (reading ${reading} characters): ${stats(times)}`);

  await inputToFrame(page, long);
  const keys: number[] = [];
  for (let i = 0; i < RUNS + 2; i++) {
    const ms = await typeToFrame(page, pastes[0]![i]!);
    if (i >= 2) keys.push(ms);
  }
  console.log(`read: keystroke at ${TYPED_AT} characters: ${stats(keys)}`);

  // Baseline on the same machine at the same time: the same box without the screen behind it (a copy
  // of the text area with no listeners, in its place), so the browser's own share can be told apart.
  await page.evaluate(() => {
    const box = document.querySelector<HTMLTextAreaElement>('[data-testid=read-text]')!;
    const bare = box.cloneNode() as HTMLTextAreaElement;
    box.replaceWith(bare);
    document.querySelector('[data-testid=read-out]')!.textContent = '';
  });
  const bare: number[] = [];
  for (let i = 0; i < RUNS; i++) {
    await inputToFrame(page, '');
    bare.push(await inputToFrame(page, pastes[i % pastes.length]!));
  }
  console.log(`read baseline: the same paste into the bare text area: ${stats(bare)}`);
  await inputToFrame(page, long);
  const bareKeys: number[] = [];
  for (let i = 0; i < RUNS + 2; i++) {
    const ms = await typeToFrame(page, pastes[0]![i]!);
    if (i >= 2) bareKeys.push(ms);
  }
  console.log(
    `read baseline: a keystroke in the bare text area at ${TYPED_AT} characters: ${stats(bareKeys)}`,
  );
});

import { describe, expect, it, vi } from 'vitest';
import { loadGlyphFont } from './glyphFont';

const face = (status: FontFaceLoadStatus) => ({ status }) as FontFace;

describe('loadGlyphFont', () => {
  it.each<[string, () => Promise<FontFace[]>, boolean]>([
    ['the face loaded', async () => [face('loaded')], true],
    ['no face matched (the fallback would be drawn)', async () => [], false],
    ['the face failed', async () => [face('error')], false],
    ['the load was refused', async () => Promise.reject(new Error('network')), false],
  ])('%s', async (_name, load, expected) => {
    const fonts = { load: vi.fn(load) };
    await expect(loadGlyphFont(fonts)).resolves.toBe(expected);
    // The face is asked for by name with a glyph, so the load starts instead of only being awaited.
    expect(fonts.load).toHaveBeenCalledWith(expect.stringMatching(/^\d+px MandombeSingle$/), '\ue4b0');
  });

  it('answers false where there is no font loading at all', async () => {
    await expect(loadGlyphFont(undefined)).resolves.toBe(false);
  });
});

import { describe, expect, it, vi } from 'vitest';
import { glyphFontLoaded, holdsGlyphFace, loadGlyphFont } from './glyphFont';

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

describe('glyph font changes', () => {
  it.each<[string, string[], boolean]>([
    ['nothing loaded (the interface faces failed with no network)', [], false],
    ['only interface faces', ['IBM Plex Mono', 'Space Grotesk'], false],
    ['the glyph font among them', ['IBM Plex Sans', 'MandombeSingle'], true],
    ['the glyph font, its name quoted', ['"MandombeSingle"'], true],
    ['a face whose name only begins like it', ['MandombeSingleBold'], false],
  ])('a batch of %s', (_name, families, expected) => {
    expect(holdsGlyphFace(families.map((family) => ({ family })))).toBe(expected);
  });

  it('asks the font set whether the glyph font is there, by name and with a glyph', () => {
    const check = vi.fn(() => true);
    expect(glyphFontLoaded({ check })).toBe(true);
    expect(check).toHaveBeenCalledWith(expect.stringMatching(/^\d+px MandombeSingle$/), '\ue4b0');
    expect(glyphFontLoaded({ check: () => false })).toBe(false);
    expect(glyphFontLoaded(undefined)).toBe(false);
  });
});

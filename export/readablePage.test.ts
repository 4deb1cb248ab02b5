import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { HtmlValidate } from 'html-validate';
import { describe, expect, it } from 'vitest';
import { transliterate } from '../script';
import {
  base64,
  buildReadablePage,
  escapeHtml,
  glyphHtml,
  readablePageHtml,
  type ReadablePageInput,
} from './readablePage';

const here = fileURLToPath(new URL('.', import.meta.url));
const fontFile = `${here}../build/font/MandombeSingle.ttf`;
const labels = { latin: 'Latin source', footer: 'Written in Mandombe with Velmora.' };
const page = (title: string, latin: string) => readablePageHtml({ title, latin, labels }, 'AAAA');

/** The glyph block and the Latin block of a built page. */
function blocks(html: string): { glyphs: string; pre: string } {
  const glyphs = /<div class="glyphs">([\s\S]*?)<\/div><\/div>/.exec(html)![1]!;
  const pre = /<pre>([\s\S]*?)<\/pre>/.exec(html)![1]!;
  return { glyphs, pre };
}

const pua = (latin: string) => transliterate(latin)[0]!.g;

describe('readable page', () => {
  it('is exactly the golden page for a fixed input', () => {
    const html = readablePageHtml(
      {
        title: 'Nsangu & "mbote" <1>',
        latin: "ku'a kia\nhe 7 ✓ h 😀",
        labels: { latin: 'Latin source', footer: 'Made <here>.' },
      },
      'Zm9udA==',
    );
    expect(html).toBe(readFileSync(`${here}testdata/readable-page.golden.html`, 'utf8'));
  });

  it.each([
    [
      'empty title',
      '',
      'ka',
      (h: string) => {
        expect(h).toContain('<title>Velmora</title>');
        expect(h).toContain('<h1>Velmora</h1>');
      },
    ],
    [
      'entities, ampersand first, apostrophe kept',
      `A&B "q" <b> it's &amp;`,
      'ka',
      (h: string) => {
        const t = "A&amp;B &quot;q&quot; &lt;b&gt; it's &amp;amp;";
        expect(h).toContain(`<title>${t}</title>`);
        expect(h).toContain(`<h1>${t}</h1>`);
      },
    ],
  ])('title: %s', (_name, title, latin, check) => {
    check(page(title, latin));
  });

  it.each<[string, string, string | RegExp, string]>([
    ['two lines: one <br>, the pre keeps the line feed', 'ka\nka', `${pua('ka')}<br>${pua('ka')}`, 'ka\nka'],
    ['the apostrophe break disappears from the glyphs', "ku'a", `${pua('ku')}${pua('a')}`, "ku'a"],
    ['a letter without a zita is flagged', 'h', '<span class="l flag">h</span>', 'h'],
    ['a digit is its private-use glyph without markup', '7', pua('7'), '7'],
    ['empty text', '', '', ''],
    ['a character outside the BMP is written whole', 'ka😀', `${pua('ka')}<span class="l">😀</span>`, 'ka😀'],
    ['a leading line break survives the parser dropping one', '\nka', `<br>${pua('ka')}`, '\n\nka'],
    [
      'controls and lone surrogates become U+FFFD',
      'a\u0001b\uD800c\u000Cd',
      /\uFFFD.*\uFFFD/,
      'a\uFFFDb\uFFFDc\u000Cd',
    ],
    [
      'markup in the text is escaped',
      '<script>&',
      /^<span class="l">&lt;<\/span>(?:<span class="l(?: flag)?">[^<>&]*<\/span>|<span class="l">&gt;<\/span>|[^<>&])*<span class="l">&amp;<\/span>$/,
      '&lt;script&gt;&amp;',
    ],
  ])('%s', (_name, latin, glyphs, pre) => {
    const b = blocks(page('t', latin));
    if (typeof glyphs === 'string') expect(b.glyphs).toBe(glyphs);
    else expect(b.glyphs).toMatch(glyphs);
    expect(b.pre).toBe(pre);
  });

  it('never writes half a surrogate pair into the glyphs', () => {
    const html = glyphHtml(transliterate('😀x🎉\uD83D'));
    expect(html).not.toMatch(/[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/);
    expect(html).toContain('😀');
    expect(html).toContain('🎉');
  });

  it('escapes labels and passes the apostrophe through', () => {
    expect(escapeHtml(`&<>"'`)).toBe(`&amp;&lt;&gt;&quot;'`);
    const html = readablePageHtml(
      { title: 't', latin: '', labels: { latin: '<b>L</b>', footer: 'a & b' } },
      '',
    );
    expect(html).toContain('<summary>&lt;b&gt;L&lt;/b&gt;</summary>');
    expect(html).toContain('<footer>a &amp; b</footer>');
  });

  it('encodes Base64 as the standard encoder does, across chunk edges', () => {
    for (const n of [0, 1, 2, 3, 4, 5, 32766, 32767, 32768, 32769, 100003]) {
      const bytes = new Uint8Array(n);
      for (let i = 0; i < n; i++) bytes[i] = (i * 131 + 7) & 255;
      expect(base64(bytes)).toBe(Buffer.from(bytes).toString('base64'));
    }
  });
});

describe.runIf(existsSync(fontFile))('readable page with the built font', () => {
  const font = readFileSync(fontFile);
  const input: ReadablePageInput = {
    title: 'Mbote & "salut"',
    latin: "Mbote, ku'a!\n\nhe 2024 😀\u0001",
    labels,
  };
  const build = () =>
    buildReadablePage(input, async (path) => {
      expect(path).toBe('/fonts/MandombeSingle.ttf');
      return new Response(font);
    });

  it('carries exactly the font bytes', async () => {
    const html = await build();
    const b64 = /base64,([A-Za-z0-9+/=]+)\)/.exec(html)![1]!;
    expect(Buffer.from(b64, 'base64').equals(font)).toBe(true);
  });

  it('fails, producing nothing, when the font cannot be read', async () => {
    await expect(buildReadablePage(input, async () => new Response('', { status: 404 }))).rejects.toThrow();
    await expect(buildReadablePage(input, async () => Promise.reject(new Error('offline')))).rejects.toThrow(
      'offline',
    );
  });

  it('passes html-validate and a strict HTML5 parse', async () => {
    const html = await build();
    // The page is a fixed format whose <html> has no lang attribute: a document's language is not known
    // (its Latin may be Kikongo, Lingala, French…), and a wrong one would mislead screen readers. That
    // one rule is off.
    const validator = new HtmlValidate({
      extends: ['html-validate:recommended'],
      rules: { 'element-required-attributes': 'off' },
    });
    const report = await validator.validateString(html);
    expect(report.results.flatMap((r) => r.messages.map((m) => `${m.ruleId}: ${m.message}`))).toEqual([]);
    const strict = `import html5lib, sys
html5lib.HTMLParser(strict=True).parse(sys.stdin.read())
print("ok")`;
    expect(execFileSync('/usr/bin/python3', ['-c', strict], { input: html, encoding: 'utf8' }).trim()).toBe(
      'ok',
    );
  });
});

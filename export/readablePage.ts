/**
 * The readable page: one self-contained HTML file that shows a document in Mandombe on any device. The
 * glyph font travels inside it as Base64; below the glyphs a closed block holds the Latin source, and a
 * footer says how the file was made.
 *
 * `readablePageHtml` is the pure builder (font bytes in, page text out); `buildReadablePage` reads the
 * app's own font first.
 */
import { transliterate, type GlyphToken } from '../script';

export const FONT_PATH = '/fonts/MandombeSingle.ttf';

export interface ReadablePageLabels {
  /** Summary of the Latin block. */
  latin: string;
  /** Footer text. */
  footer: string;
}

export interface ReadablePageInput {
  title: string;
  latin: string;
  labels: ReadablePageLabels;
}

/** Bytes per chunk: a multiple of 3, so no chunk but the last ends in padding. */
const CHUNK = 32766;

/** Plain Base64 (standard alphabet, "=" padding, no line breaks) of the whole byte array. */
export function base64(bytes: Uint8Array): string {
  const parts: string[] = [];
  for (let start = 0; start < bytes.length; start += CHUNK) {
    const chunk = bytes.subarray(start, Math.min(start + CHUNK, bytes.length));
    parts.push(btoa(String.fromCharCode.apply(null, chunk as unknown as number[])));
  }
  return parts.join('');
}

/**
 * Characters that may not stand in an HTML document become U+FFFD: control characters other than tab,
 * line feed, form feed and carriage return (and DEL with the C1 range), and lone surrogates. A valid
 * surrogate pair is kept whole.
 */
export function htmlSafeText(text: string): string {
  return text.replace(
    // eslint-disable-next-line no-control-regex
    /[\u0000-\u0008\u000B\u000E-\u001F\u007F-\u009F]|[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g,
    '\uFFFD',
  );
}

// eslint-disable-next-line no-control-regex
const NEEDS_WORK = /[&<>"\u0000-\u0008\u000B\u000E-\u001F\u007F-\u009F\uD800-\uDFFF]/;

/** Escapes a text for the page: "&" first, then "<", ">" and the double quote; the apostrophe stays. */
export function escapeHtml(text: string): string {
  if (!NEEDS_WORK.test(text)) return text;
  return htmlSafeText(text)
    .replace(/&/g, '&amp;')
    .replace(/</g, '&lt;')
    .replace(/>/g, '&gt;')
    .replace(/"/g, '&quot;');
}

const isHigh = (c: number) => c >= 0xd800 && c <= 0xdbff;
const isLow = (c: number) => c >= 0xdc00 && c <= 0xdfff;

/**
 * The glyph block's HTML: a line break as `<br>`, an apostrophe break as nothing, a letter without a
 * zita flagged, other literal characters in the text face, zitas, punctuation and spaces as their glyph.
 * A character outside the Basic Multilingual Plane arrives as two literal tokens, one per code unit;
 * they are written together as the one character they are.
 */
export function glyphHtml(tokens: readonly GlyphToken[]): string {
  const out: string[] = [];
  for (let i = 0; i < tokens.length; i++) {
    const t = tokens[i]!;
    switch (t.kind) {
      case 'nl':
        out.push('<br>');
        break;
      case 'brk':
        break;
      case 'flag':
        out.push('<span class="l flag">', escapeHtml(t.g), '</span>');
        break;
      case 'lit': {
        let g = t.g;
        const next = tokens[i + 1];
        if (
          g.length === 1 &&
          isHigh(g.charCodeAt(0)) &&
          next &&
          next.kind === 'lit' &&
          next.g.length === 1 &&
          isLow(next.g.charCodeAt(0))
        ) {
          g += next.g;
          i += 1;
        }
        out.push('<span class="l">', escapeHtml(g), '</span>');
        break;
      }
      default:
        // A zita's or a sign's private-use character, or a space: nothing to escape.
        out.push(t.g);
    }
  }
  return out.join('');
}

/**
 * The preformatted Latin block's content. An HTML parser drops one line feed right after `<pre>`, so a
 * text that begins with a line break gets one more to keep its own.
 */
function preText(latin: string): string {
  const escaped = escapeHtml(latin);
  return escaped.startsWith('\n') || escaped.startsWith('\r') ? `\n${escaped}` : escaped;
}

/** The page, line by line, each line ended by a line feed. */
export function readablePageHtml(input: ReadablePageInput, fontBase64: string): string {
  const title = escapeHtml(input.title === '' ? 'Velmora' : input.title);
  const lines = [
    '<!DOCTYPE html>',
    '<html>',
    '<head>',
    '<meta charset="utf-8">',
    '<meta name="viewport" content="width=device-width, initial-scale=1">',
    `<title>${title}</title>`,
    '<style>',
    `  @font-face { font-family: "MandombeSingle"; src: url(data:font/ttf;base64,${fontBase64}) format("truetype"); }`,
    '  :root { --bg: #F4F1EB; --card: #FFFFFF; --ink: #17130E; --muted: #8B8377; --flag: oklch(0.5 0.17 28); }',
    '  @media (prefers-color-scheme: dark) { :root { --bg: #0F0C09; --card: #1B1711; --ink: #F4F1EB; --muted: #A39B8D; } }',
    '  * { box-sizing: border-box; }',
    '  body { margin: 0; background: var(--bg); color: var(--ink); font-family: system-ui, sans-serif; }',
    '  main { max-width: 760px; margin: 0 auto; padding: 32px 18px 48px; }',
    '  h1 { font-size: 20px; font-weight: 600; letter-spacing: -.01em; margin: 0 0 16px; }',
    '  .page { background: var(--card); border-radius: 14px; padding: 28px 30px; box-shadow: 0 2px 10px rgb(0 0 0 / .06); }',
    '  .glyphs { font-family: "MandombeSingle", serif; font-size: 34px; line-height: 1.5; white-space: pre-wrap; overflow-wrap: anywhere; }',
    '  .l { font-family: "Liberation Serif", Georgia, serif; font-size: .66em; }',
    '  .flag { color: var(--flag); text-decoration: underline wavy var(--flag); }',
    '  details { margin-top: 18px; color: var(--muted); font-size: 13px; }',
    '  details pre { white-space: pre-wrap; font-family: ui-monospace, monospace; color: var(--ink); }',
    '  footer { margin-top: 22px; font-size: 11px; color: var(--muted); font-family: ui-monospace, monospace; }',
    '</style>',
    '</head>',
    '<body>',
    '<main>',
    `  <h1>${title}</h1>`,
    `  <div class="page"><div class="glyphs">${glyphHtml(transliterate(input.latin))}</div></div>`,
    `  <details><summary>${escapeHtml(input.labels.latin)}</summary><pre>${preText(input.latin)}</pre></details>`,
    `  <footer>${escapeHtml(input.labels.footer)}</footer>`,
    '</main>',
    '</body>',
    '</html>',
  ];
  return lines.join('\n') + '\n';
}

/** Reads the font at `fontPath`; throws when it cannot be read, so nothing is produced. */
export async function buildReadablePage(
  input: ReadablePageInput,
  fetchFont: (path: string) => Promise<Response> = (p) => fetch(p),
  fontPath: string = FONT_PATH,
): Promise<string> {
  const res = await fetchFont(fontPath);
  if (!res.ok) throw new Error(`font not readable (${res.status})`);
  const bytes = new Uint8Array(await res.arrayBuffer());
  if (bytes.length === 0) throw new Error('font is empty');
  return readablePageHtml(input, base64(bytes));
}

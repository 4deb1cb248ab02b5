/**
 * Building the readable page of 100,000 characters of mixed text with the built glyph font inside:
 * Base64 of the font, transliteration, glyph HTML and escaping, timed together.
 */
import { readFileSync } from 'node:fs';
import { base64, readablePageHtml } from '../export/readablePage';
import { mixedText } from '../script/sampleText';

const CHARS = 100_000;
const RUNS = 21;

let latin = mixedText(Math.ceil(CHARS * 1.1), 7);
while (latin.length < CHARS) latin += latin;
latin = latin.slice(0, CHARS);
const font = new Uint8Array(readFileSync('build/font/MandombeSingle.ttf'));
const labels = { latin: 'Latin source', footer: 'Written in Mandombe with Velmora.' };

const times: number[] = [];
let size = 0;
for (let i = 0; i < RUNS + 3; i++) {
  const t0 = performance.now();
  size = readablePageHtml({ title: 'Long', latin, labels }, base64(font)).length;
  if (i >= 3) times.push(performance.now() - t0);
}
times.sort((a, b) => a - b);
const at = (q: number) => times[Math.min(times.length - 1, Math.ceil(q * times.length) - 1)]!;
console.log(
  `readable page of ${CHARS} characters (${(size / 1e6).toFixed(2)} MB of HTML, font ${font.length} bytes): ` +
    `min ${times[0]!.toFixed(1)} ms, median ${at(0.5).toFixed(1)} ms, p95 ${at(0.95).toFixed(1)} ms`,
);

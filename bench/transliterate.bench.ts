/**
 * Transliteration speed on 1 MB of mixed text, against the plain substring-lookup reading of the same
 * rules (script/transliterate.reference.ts) as the baseline.
 */
import { transliterate } from '../script';
import { mixedText } from '../script/sampleText';
import { referenceTransliterate } from '../script/transliterate.reference';

function measure(
  fn: (text: string) => unknown[],
  text: string,
  rounds: number,
): { mbs: number; tokens: number } {
  let tokens = 0;
  for (let i = 0; i < 2; i++) tokens = fn(text).length; // warm-up
  const times: number[] = [];
  for (let i = 0; i < rounds; i++) {
    const t0 = performance.now();
    tokens = fn(text).length;
    times.push(performance.now() - t0);
  }
  times.sort((a, b) => a - b);
  const median = times[Math.floor(times.length / 2)]!;
  return { mbs: Buffer.byteLength(text) / 1e6 / (median / 1000), tokens };
}

/** What making that many token-shaped objects costs by itself: the floor under any list-of-records result. */
function allocationFloor(count: number): (text: string) => unknown[] {
  return (text) => {
    const out = new Array<unknown>(count);
    for (let i = 0; i < count; i++) out[i] = { g: text[0], latin: 'ka', kind: 'zita', cp: i, hue: 68, at: i };
    return out;
  };
}

const text = mixedText(1_000_000);
const ours = measure(transliterate, text, 15);
const base = measure(referenceTransliterate, text, 5);
if (ours.tokens !== base.tokens) throw new Error(`token counts differ: ${ours.tokens} vs ${base.tokens}`);
const floor = measure(allocationFloor(ours.tokens), text, 15);
const bytes = Buffer.byteLength(text);
console.log(`text: ${bytes} bytes (UTF-8), ${text.length} code units, ${ours.tokens} tokens`);
console.log(`transliterate: ${ours.mbs.toFixed(1)} MB/s (median of 15)`);
console.log(`substring baseline: ${base.mbs.toFixed(1)} MB/s (median of 5)`);
console.log(`ratio: ${(ours.mbs / base.mbs).toFixed(1)}x`);
console.log(
  `allocation floor: ${ours.tokens} token objects alone take ${((bytes / 1e6 / floor.mbs) * 1000).toFixed(1)} ms ` +
    `(${floor.mbs.toFixed(1)} MB/s if nothing else were done)`,
);

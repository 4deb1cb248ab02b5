/**
 * A long paste read in chunks. The text is cut after white space, where a reading never carries over
 * (decoding starts afresh after any character without a reading), so the readings of the chunks joined
 * are the reading of the whole text. A keystroke then decodes only the chunk it changed, and each chunk's
 * reading is one element that is laid out only near the visible area.
 *
 * A chunk ends after a line break once it holds CHUNK units, or after any white space once it holds
 * twice that (such a line wraps many times anyway). A text without white space stays one chunk.
 */
import { decodeMandombe } from '../script';

export const CHUNK = 2048;

const isSpace = (c: number): boolean => c === 0x20 || c === 0x09 || c === 0x0a || c === 0x0d || c === 0x3000;

/** The chunks of `text`, in order; none for the empty text. */
export function textChunks(text: string): string[] {
  const out: string[] = [];
  let start = 0;
  for (let i = 0; i < text.length; i++) {
    const len = i + 1 - start;
    if (len < CHUNK) continue;
    const c = text.charCodeAt(i);
    if (c === 0x0a || (len >= 2 * CHUNK && isSpace(c))) {
      out.push(text.slice(start, i + 1));
      start = i + 1;
    }
  }
  if (start < text.length) out.push(text.slice(start));
  return out;
}

/** Reads texts chunk by chunk, keeping the readings of the last text's chunks for the next one. */
export class ChunkReader {
  private kept = new Map<string, string>();

  /** The reading of each chunk of `text`, in order. */
  read(text: string): string[] {
    const next = new Map<string, string>();
    const readings = textChunks(text).map((chunk) => {
      const reading = next.get(chunk) ?? this.kept.get(chunk) ?? decodeMandombe(chunk);
      next.set(chunk, reading);
      return reading;
    });
    this.kept = next;
    return readings;
  }
}

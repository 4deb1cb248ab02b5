/** Token counts of a laid-out text, kept per block so that a keystroke recounts one block. */
import type { GlyphToken } from '../script';
import type { BlockLayout } from '../write/blocks';

export interface TokenCounts {
  /** Tokens of kind "zita". */
  zita: number;
  /** Zita with a folded nasal coda. */
  coda: number;
  /** Letters with no zita (kind "flag"). */
  flag: number;
}

const memo = new WeakMap<readonly GlyphToken[], TokenCounts>();

export function tokenCounts(tokens: readonly GlyphToken[]): TokenCounts {
  let c = memo.get(tokens);
  if (c) return c;
  c = { zita: 0, coda: 0, flag: 0 };
  for (const t of tokens) {
    if (t.kind === 'zita') {
      c.zita += 1;
      if (t.coda) c.coda += 1;
    } else if (t.kind === 'flag') c.flag += 1;
  }
  memo.set(tokens, c);
  return c;
}

/** The counts of a whole layout: the sum of its blocks' counts. */
export function layoutCounts(layout: BlockLayout): TokenCounts {
  const sum = { zita: 0, coda: 0, flag: 0 };
  for (const b of layout.blocks) {
    const c = tokenCounts(b.tokens);
    sum.zita += c.zita;
    sum.coda += c.coda;
    sum.flag += c.flag;
  }
  return sum;
}

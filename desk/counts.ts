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

/**
 * The counts of the successive layouts of a text being edited: the blocks an edit left alone (the same
 * token lists at the start and at the end of the layout) are not counted again, so a keystroke in a
 * long text counts the blocks it touched instead of every block.
 */
export class CountsCache {
  private last: { blocks: BlockLayout['blocks']; sum: TokenCounts } | null = null;

  of(layout: BlockLayout): TokenCounts {
    const { blocks } = layout;
    const last = this.last;
    if (last?.blocks === blocks) return last.sum;
    let sum: TokenCounts;
    if (!last) sum = layoutCounts(layout);
    else {
      const old = last.blocks;
      const max = Math.min(old.length, blocks.length);
      let head = 0;
      while (head < max && old[head]!.tokens === blocks[head]!.tokens) head++;
      let tail = 0;
      while (
        tail < max - head &&
        old[old.length - 1 - tail]!.tokens === blocks[blocks.length - 1 - tail]!.tokens
      )
        tail++;
      sum = { ...last.sum };
      for (let i = head; i < old.length - tail; i++) {
        const c = tokenCounts(old[i]!.tokens);
        sum.zita -= c.zita;
        sum.coda -= c.coda;
        sum.flag -= c.flag;
      }
      for (let i = head; i < blocks.length - tail; i++) {
        const c = tokenCounts(blocks[i]!.tokens);
        sum.zita += c.zita;
        sum.coda += c.coda;
        sum.flag += c.flag;
      }
    }
    this.last = { blocks, sum };
    return sum;
  }
}

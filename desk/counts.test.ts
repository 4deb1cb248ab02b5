import { describe, expect, it } from 'vitest';
import { transliterate } from '../script';
import { mixedText, seededRandom } from '../script/sampleText';
import { BlockCache } from '../write/blocks';
import { CountsCache, type TokenCounts } from './counts';

/** The counts straight from the whole text's tokens. */
function counted(text: string): TokenCounts {
  const c = { zita: 0, coda: 0, flag: 0 };
  for (const t of transliterate(text)) {
    if (t.kind === 'zita') {
      c.zita += 1;
      if (t.coda) c.coda += 1;
    } else if (t.kind === 'flag') c.flag += 1;
  }
  return c;
}

describe('the counts of a text being edited', () => {
  it('stay those of the whole text through typing, deleting, pasting and another text', () => {
    const rand = seededRandom(11);
    const other = mixedText(3000, 5);
    let text = mixedText(6000, 3);
    const edits: ((t: string) => string)[] = [
      (t) => `${t}kua`,
      (t) => `nsango ${t}`,
      (t) => t.slice(0, -1),
      (t) => t.slice(1),
      (t) => {
        const at = rand(t.length);
        return `${t.slice(0, at)}mb${t.slice(at)}`;
      },
      (t) => {
        const at = rand(t.length);
        return `${t.slice(0, at)}${t.slice(at + 40)}`;
      },
      (t) => {
        const at = rand(t.length);
        return `${t.slice(0, at)}\n\nbantu kongo\n${t.slice(at)}`;
      },
      (t) => t.replace('\n', ''),
      // A paragraph repeated next to itself: the same tokens stand at both ends of what changed.
      (t) => `${t.slice(0, t.indexOf('\n') + 1)}${t}`,
      (t) => `${t}\n${t.slice(t.lastIndexOf('\n') + 1)}`,
      () => 'kua\nkua\n',
      (t) => `${t}kua\n`,
      () => other,
      () => '',
      () => mixedText(2000, 9),
    ];
    const blocks = new BlockCache();
    const cache = new CountsCache();
    expect(cache.of(blocks.layout(text))).toEqual(counted(text));
    for (let round = 0; round < 3; round++)
      for (const edit of edits) {
        text = edit(text);
        const layout = blocks.layout(text);
        expect(cache.of(layout)).toEqual(counted(text));
        // The same layout again gives the same counts.
        expect(cache.of(layout)).toEqual(counted(text));
      }
  });
});

import { describe, expect, it } from 'vitest';
import { transliterate } from '../script';
import { BlockCache, allTokens } from '../write/blocks';
import {
  COLUMN_GAP,
  columnWidth,
  columnsPerPage,
  layoutKey,
  pageCount,
  pageOffset,
  pageSlice,
  pageStarts,
  readerKeyAction,
  readingSize,
  shownPage,
  tooltipPlace,
  turnPage,
  LAST_PAGE,
  zitaDetails,
  type ReaderKey,
} from './readerLayout';

const key = (k: string, mods: Partial<ReaderKey> = {}): ReaderKey => ({
  key: k,
  shiftKey: false,
  ctrlKey: false,
  altKey: false,
  metaKey: false,
  ...mods,
});

describe('reader pages', () => {
  it('has one column below 1000 px and two from there', () => {
    expect([columnsPerPage(999), columnsPerPage(1000)]).toEqual([1, 2]);
    expect(columnWidth(999)).toBe(999);
    expect(columnWidth(1000)).toBe((1000 - COLUMN_GAP) / 2);
    expect(pageOffset(3, 800)).toBe(3 * (800 + COLUMN_GAP));
  });

  it.each<[string, number, number, number]>([
    ['the first column', 0, 800, 1],
    ['still the first column (a long word reaching past it does not count)', 790, 800, 1],
    ['the second column is page 2 with one column a page', 872, 800, 2],
    ['the fifth column', 4 * 872 + 3, 800, 5],
    ['two columns a page: the second column stays on page 1', 1000 - 464 + 1, 1000, 1],
    ['two columns a page: the third column is page 2', 2 * 536, 1000, 2],
    ['a width of 0 lays nothing out: one page', 5000, 0, 1],
    ['a position that is not a number: one page', Number.NaN, 800, 1],
  ])('counts pages from where the last element begins: %s', (_name, lastLeft, width, pages) => {
    expect(pageCount(lastLeft, width)).toBe(pages);
  });

  it.each<[string, number[], number[]]>([
    ['nothing laid out', [], []],
    ['everything on the first page', [0, 0, 0], []],
    ['three pages', [0, 0, 0, 1, 1, 2, 2, 2], [3, 5]],
    ['the last token alone on a page', [0, 0, 1], [2]],
    ['a line taller than a page: every page still gets a token', [0, 2, 2, 3], [1, 2, 3]],
  ])('finds where pages begin: %s', (_name, pageOf, starts) => {
    let measured = 0;
    const found = pageStarts(pageOf.length, (k) => {
      measured++;
      return pageOf[k]!;
    });
    expect(found).toEqual(starts);
    expect(measured).toBeLessThanOrEqual(1 + (starts.length + 1) * Math.ceil(Math.log2(pageOf.length + 1)));
  });

  it('cuts a page out of the layout with the whole text’s token indices', () => {
    const text = 'mbote kiadi\nnzambi kuenda longa\nmatondo nsangu';
    const layout = new BlockCache().layout(text);
    const whole = allTokens(layout);
    expect(layout.blocks.length).toBeGreaterThan(1);
    for (const [from, to] of [
      [0, whole.length],
      [1, 4],
      [2, whole.length - 1],
      [5, 5],
    ] as const) {
      const slice = pageSlice(layout, from, to);
      expect(slice.tokenCount).toBe(to - from);
      // The slice's tokens are the whole text's, in order, with their offsets and indices.
      const tokens = slice.blocks.flatMap((b) =>
        b.tokens.map((_t, i) => ({ ...b.tokens[i]!, at: b.tokens[i]!.at + b.start })),
      );
      expect(tokens).toEqual(whole.slice(from, to));
      let next = from;
      for (const b of slice.blocks) {
        expect(b.tokenStart).toBe(next);
        next += b.tokens.length;
      }
      expect(new Set(slice.blocks.map((b) => b.key)).size).toBe(slice.blocks.length);
    }
    // A cut block never takes the key of the whole block (its drawing would be reused wrongly).
    const cut = pageSlice(layout, 1, 3).blocks[0]!;
    expect(cut.key).not.toBe(layout.blocks[0]!.key);
  });

  it('keeps the requested page across changes of the page count', () => {
    let requested = 6; // page 7 of 9
    expect(shownPage(requested, 9)).toBe(6);
    // Zoomed out to 5 pages: 5 / 5 is shown, the request stays.
    expect(shownPage(requested, 5)).toBe(4);
    // Back to 9 pages: 7 / 9 again.
    expect(shownPage(requested, 9)).toBe(6);
    // A turn back from 5 / 5 goes to 4 / 5.
    requested = turnPage('prev', shownPage(requested, 5), 5);
    expect(shownPage(requested, 5)).toBe(3);
  });

  it.each<[Parameters<typeof turnPage>[0], number, number, number]>([
    ['next', 0, 1, 0],
    ['next', 2, 3, 2],
    ['next', 0, 3, 1],
    ['prev', 0, 3, 0],
    ['first', 2, 3, 0],
    ['last', 0, 3, 2],
  ])('turns %s from page %i of %i to %i', (action, shown, count, to) => {
    expect(turnPage(action, shown, count)).toBe(to);
  });

  // While the pages are counted again (a new zoom or width, the glyph font arriving), only some are
  // found yet and the page shown stands in for the one requested further on.
  it.each<[string, Parameters<typeof turnPage>[0], number, number, number, number]>([
    ['forward past the pages found so far', 'next', 2, 3, 2, 3],
    ['forward from a page requested further on', 'next', 2, 3, 8, 9],
    ['back from a page requested further on', 'prev', 2, 3, 8, 7],
    ['forward while the last page is asked for', 'next', 2, 3, LAST_PAGE, LAST_PAGE],
    ['back while the last page is asked for, from the page shown', 'prev', 2, 3, LAST_PAGE, 1],
    ['back from a page already found', 'prev', 1, 3, 1, 0],
    ['to the first page', 'first', 2, 3, 8, 0],
    ['to whichever page turns out last', 'last', 0, 3, 0, LAST_PAGE],
  ])('while counting, turns %s', (_name, action, shown, count, requested, to) => {
    expect(turnPage(action, shown, count, true, requested)).toBe(to);
  });

  it('keeps the page requested when the pages are counted again while it is turned', () => {
    // On the last of 9 pages the count starts again; with 3 found, a turn forward is asked for.
    let requested = turnPage('last', 0, 9);
    requested = turnPage('next', shownPage(requested, 3), 3, true, requested);
    // All 9 found again: still the last page, not page 3.
    expect(shownPage(requested, 9)).toBe(8);
  });
});

describe('reader keys', () => {
  it.each<[string, ReaderKey, boolean, ReturnType<typeof readerKeyAction>]>([
    ['right arrow', key('ArrowRight'), false, 'next'],
    ['page down', key('PageDown'), false, 'next'],
    ['space', key(' '), false, 'next'],
    ['shift+space turns back', key(' ', { shiftKey: true }), false, 'prev'],
    ['left arrow', key('ArrowLeft'), false, 'prev'],
    ['page up', key('PageUp'), false, 'prev'],
    ['home', key('Home'), false, 'first'],
    ['end', key('End'), false, 'last'],
    ['escape', key('Escape'), false, 'close'],
    ['ctrl+right does not turn', key('ArrowRight', { ctrlKey: true }), false, null],
    ['alt+left does not turn', key('ArrowLeft', { altKey: true }), false, null],
    ['meta+space does not turn', key(' ', { metaKey: true }), false, null],
    ['space on a focused button presses the button', key(' '), true, null],
    ['arrows on a focused button still turn', key('ArrowRight'), true, 'next'],
    ['other keys', key('a'), false, null],
  ])('%s', (_name, e, onControl, action) => {
    expect(readerKeyAction(e, onControl)).toBe(action);
  });
});

describe('reader tooltip', () => {
  it('sits above a zita unless the zita is near the top of the window', () => {
    expect(tooltipPlace({ left: 100, right: 140, top: 149, bottom: 190 })).toEqual({
      x: 120,
      y: 198,
      below: true,
    });
    expect(tooltipPlace({ left: 100, right: 140, top: 150, bottom: 190 })).toEqual({
      x: 120,
      y: 142,
      below: false,
    });
  });

  it('belongs to one layout: any change of zoom, readings, width or text length hides it', () => {
    const k = layoutKey(32, false, 800, 10);
    expect(k).toBe('32|false|800|10');
    for (const other of [
      layoutKey(36, false, 800, 10),
      layoutKey(32, true, 800, 10),
      layoutKey(32, false, 801, 10),
      layoutKey(32, false, 800, 11),
    ])
      expect(other).not.toBe(k);
  });

  it('shows the group, família and a folded coda', () => {
    const [plain] = transliterate('ka');
    const [coda] = transliterate('kan');
    expect(coda!.coda).toBe(true);
    const p = zitaDetails(plain!, 'nasal coda');
    expect(p).toMatch(/^\S.* · \S.*$/);
    expect(p).not.toContain('nasal coda');
    expect(zitaDetails(coda!, 'nasal coda')).toBe(`${p} · nasal coda`);
    // A vowel alone has no consonant group.
    expect(zitaDetails(transliterate('a')[0]!, 'nasal coda')).toBe('');
  });

  it('writes readings at three tenths of the zoom, at least 9 px', () => {
    expect([readingSize(16), readingSize(32), readingSize(56)]).toEqual([9, 10, 17]);
  });
});

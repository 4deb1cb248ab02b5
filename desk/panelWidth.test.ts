import { describe, expect, it } from 'vitest';
import { dragWidth, maxPanelWidth, shownWidth } from './panelWidth';

describe('panel width', () => {
  it.each([
    // 1280 px row: sidebar 244, editor, panel: 1280 - 244 - 330 - 2
    ['expanded sidebar', 1280, [244], 3, 704],
    ['collapsed sidebar', 1280, [44], 3, 904],
    ['a very narrow window still allows 260', 700, [244], 3, 260],
    ['no sidebar', 1000, [], 2, 669],
  ])('largest width with %s', (_name, row, others, children, want) => {
    expect(maxPanelWidth(row, others, children)).toBe(want);
  });

  it.each([
    ['dragging left widens', 336, 900, 800, 704, 436],
    ['beyond the maximum stops there', 336, 900, 100, 704, 704],
    ['dragging right stops at 260', 336, 900, 1200, 704, 260],
    ['rounded to a whole pixel', 336, 900, 899.4, 704, 337],
    ['no movement keeps the width', 400, 900, 900, 704, 400],
  ])('%s', (_name, start, x0, x, max, want) => {
    expect(dragWidth(start, x0, x, max)).toBe(want);
  });

  it.each([
    [null, null],
    [420, 420],
    [12, 260],
    [Number.NaN, null],
  ])('stored width %s is drawn as %s', (w, want) => {
    expect(shownWidth(w)).toBe(want);
  });
});

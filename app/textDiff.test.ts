import { describe, expect, it } from 'vitest';
import { commonEnd, commonStart } from './textDiff';

describe('commonStart and commonEnd', () => {
  const long = 'kua mbote '.repeat(120);
  it.each([
    ['equal texts', long, long, long.length, long.length],
    ['both empty', '', '', 0, 0],
    ['one empty', long, '', 0, 0],
    ['a letter added at the end', long, `${long}k`, long.length, 0],
    ['a letter added at the start', long, `X${long}`, 0, long.length],
    [
      'a letter changed in the middle',
      long,
      `${long.slice(0, 600)}X${long.slice(601)}`,
      600,
      long.length - 601,
    ],
    [
      'a change on a slice boundary',
      long,
      `${long.slice(0, 256)}X${long.slice(257)}`,
      256,
      long.length - 257,
    ],
    ['a change just before one', long, `${long.slice(0, 255)}X${long.slice(256)}`, 255, long.length - 256],
    ['a repeated text grown by one unit: start and end overlap', 'aaaa', 'aaaaa', 4, 4],
    ['surrogate pairs: a unit shared by two emoji counts', '😀', '😁', 1, 0],
  ])('%s', (_name, a, b, start, end) => {
    expect(commonStart(a, b)).toBe(start);
    expect(commonStart(b, a)).toBe(start);
    expect(commonEnd(a, b)).toBe(end);
    expect(commonEnd(b, a)).toBe(end);
  });
});

// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { readPhoto } from './ImageExport';
import { PHOTO_MAX_BYTES } from './imageHeader';

/** The first bytes of a PNG of the given size (nothing after the header). */
function pngHeader(width: number, height: number): Uint8Array {
  const b = new Uint8Array(33);
  b.set([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13, 0x49, 0x48, 0x44, 0x52]);
  const v = new DataView(b.buffer);
  v.setUint32(16, width);
  v.setUint32(20, height);
  return b;
}

afterEach(() => vi.unstubAllGlobals());

describe('readPhoto refuses before decoding', () => {
  const decoded: string[] = [];
  const noDecoding = () =>
    vi.stubGlobal(
      'Image',
      class {
        constructor() {
          decoded.push('decoded');
        }
      },
    );

  it('a file over the size cap is not even read', async () => {
    noDecoding();
    const slice = vi.fn();
    const huge = { size: PHOTO_MAX_BYTES + 1, slice, arrayBuffer: slice } as unknown as Blob;
    expect(await readPhoto(huge)).toBe('tooBig');
    expect(slice).not.toHaveBeenCalled();
  });

  it.each([
    ['an image over the pixel cap', pngHeader(10000, 6000), 'tooBig'],
    ['a width of 0', pngHeader(0, 600), 'unreadable'],
    ['a height of 0', pngHeader(600, 0), 'unreadable'],
    [
      'a vector image',
      new TextEncoder().encode('<svg xmlns="http://www.w3.org/2000/svg" width="9" height="9"/>'),
      'unreadable',
    ],
    ['a text file', new TextEncoder().encode('not a photo at all'), 'unreadable'],
  ])('%s', async (_name, bytes, reason) => {
    noDecoding();
    decoded.length = 0;
    expect(await readPhoto(new Blob([bytes as BlobPart]))).toBe(reason);
    expect(decoded).toEqual([]);
  });
});

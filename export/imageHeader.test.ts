import { createCanvas } from '@napi-rs/canvas';
import { describe, expect, it } from 'vitest';
import { PHOTO_MAX_BYTES, PHOTO_MAX_PIXELS, checkPhoto, keptSize, readImageHeader } from './imageHeader';

const encoded = (kind: 'png' | 'jpeg' | 'webp' | 'avif', w: number, h: number) =>
  new Uint8Array(createCanvas(w, h).encodeSync(kind as 'png'));

function bytes(parts: (number[] | string)[]): Uint8Array {
  const out: number[] = [];
  for (const p of parts) out.push(...(typeof p === 'string' ? [...p].map((c) => c.charCodeAt(0)) : p));
  return new Uint8Array(out);
}
const le16 = (v: number) => [v & 255, (v >> 8) & 255];
const le32 = (v: number) => [v & 255, (v >> 8) & 255, (v >> 16) & 255, (v >>> 24) & 255];

/** A JPEG start with an application segment of `appBytes` before the frame header. */
function jpeg(w: number, h: number, appBytes: number): Uint8Array {
  const len = appBytes + 2;
  return bytes([
    [0xff, 0xd8, 0xff, 0xff, 0xe1, len >> 8, len & 255],
    Array(appBytes).fill(0),
    [0xff, 0xc2, 0, 17, 8, h >> 8, h & 255, w >> 8, w & 255, 3],
  ]);
}

describe('readImageHeader', () => {
  const cases: [string, Uint8Array, ReturnType<typeof readImageHeader>][] = [
    ['a PNG', encoded('png', 321, 123), { kind: 'png', width: 321, height: 123 }],
    ['a JPEG', encoded('jpeg', 640, 17), { kind: 'jpeg', width: 640, height: 17 }],
    ['an extended WebP', encoded('webp', 300, 5000), { kind: 'webp', width: 300, height: 5000 }],
    [
      'a lossy WebP',
      bytes([
        'RIFF',
        le32(30),
        'WEBPVP8 ',
        le32(18),
        [0, 0, 0, 0x9d, 0x01, 0x2a],
        le16(1234),
        le16(567),
        [0, 0],
      ]),
      { kind: 'webp', width: 1234, height: 567 },
    ],
    [
      'a lossless WebP',
      bytes(['RIFF', le32(30), 'WEBPVP8L', le32(10), [0x2f], le32((99 << 14) | 199), [0, 0, 0, 0, 0]]),
      { kind: 'webp', width: 200, height: 100 },
    ],
    ['a GIF', bytes(['GIF89a', le16(48), le16(24), [0, 0, 0]]), { kind: 'gif', width: 48, height: 24 }],
    [
      'a BMP stored top-down',
      bytes(['BM', Array(12).fill(0), le32(40), le32(800), le32(-600), Array(4).fill(0)]),
      { kind: 'bmp', width: 800, height: 600 },
    ],
    [
      'an OS/2 BMP',
      bytes(['BM', Array(12).fill(0), le32(12), le16(30), le16(20), Array(8).fill(0)]),
      { kind: 'bmp', width: 30, height: 20 },
    ],
    [
      'a JPEG with a long segment before its frame',
      jpeg(4000, 3000, 60000),
      { kind: 'jpeg', width: 4000, height: 3000 },
    ],
    ['a JPEG cut before its frame', jpeg(4000, 3000, 60000).subarray(0, 30000), 'more'],
    [
      'a JPEG whose scan starts before any frame',
      bytes([[0xff, 0xd8, 0xff, 0xda, 0, 8], Array(10).fill(0)]),
      null,
    ],
    [
      'an SVG (not a raster type)',
      bytes(['<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"/>']),
      null,
    ],
    ['an AVIF (not offered)', encoded('avif', 10, 10), null],
    ['a PNG cut in its header', encoded('png', 321, 123).subarray(0, 20), null],
    ['nothing', new Uint8Array(0), null],
  ];
  it.each(cases)('%s', (_name, data, want) => {
    expect(readImageHeader(data)).toEqual(want);
  });
});

describe('checkPhoto', () => {
  const header = (width: number, height: number) => ({ kind: 'png' as const, width, height });
  it.each([
    ['a camera photo', 8_000_000, header(8000, 6000), { ok: true, header: header(8000, 6000) }],
    ['a file over the size cap', PHOTO_MAX_BYTES + 1, header(10, 10), { ok: false, reason: 'tooBig' }],
    ['an image over the pixel cap', 1000, header(10000, 5001), { ok: false, reason: 'tooBig' }],
    ['a small file that claims a huge image', 300, header(65535, 65535), { ok: false, reason: 'tooBig' }],
    ['a width of 0', 1000, header(0, 100), { ok: false, reason: 'unreadable' }],
    ['a height of 0', 1000, header(100, 0), { ok: false, reason: 'unreadable' }],
    ['no header', 1000, null, { ok: false, reason: 'unreadable' }],
    ['a header never found', 1000, 'more' as const, { ok: false, reason: 'unreadable' }],
  ])('%s', (_name, size, h, want) => {
    expect(checkPhoto(size, h)).toEqual(want);
  });
  it('the pixel cap is the cap', () => {
    expect(checkPhoto(1, header(PHOTO_MAX_PIXELS / 1000, 1000)).ok).toBe(true);
  });
});

describe('keptSize', () => {
  it.each([
    [8000, 6000, { w: 4320, h: 3240 }],
    [6000, 8000, { w: 3240, h: 4320 }],
    [2000, 1000, { w: 2000, h: 1000 }],
    [40000, 1000, { w: 16384, h: 410 }],
    [16000, 1000, { w: 16000, h: 1000 }],
    [3240, 3240, { w: 3240, h: 3240 }],
  ])('a %s × %s photo is kept at %o', (w, h, want) => {
    expect(keptSize(w, h, 1080, 3)).toEqual(want);
  });
});

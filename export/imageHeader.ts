// A photo's kind and pixel size from the first bytes of its file, read before anything is decoded,
// so that a file too large to decode safely is refused before it can take the page down.

export type RasterKind = 'png' | 'jpeg' | 'gif' | 'webp' | 'bmp';

/** The raster types a photo may have; the file picker offers only these. */
export const PHOTO_TYPES = 'image/png,image/jpeg,image/webp,image/gif,image/bmp';

/** Largest photo file read, in bytes. */
export const PHOTO_MAX_BYTES = 50 * 1024 * 1024;
/** Largest photo decoded, in pixels (a 48-megapixel camera photo fits). */
export const PHOTO_MAX_PIXELS = 50_000_000;
/** Bytes read first to find the size; a JPEG whose size lies further in is read whole (within the cap). */
export const HEADER_BYTES = 1 << 20;

export interface ImageHeader {
  kind: RasterKind;
  width: number;
  height: number;
}

/** The header, `null` when the bytes are no raster type we take, or `'more'` when a JPEG needs more bytes. */
export function readImageHeader(bytes: Uint8Array): ImageHeader | null | 'more' {
  const v = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const n = bytes.length;
  const ascii = (at: number, s: string) =>
    at + s.length <= n && [...s].every((c, i) => bytes[at + i] === c.charCodeAt(0));
  if (n >= 24 && ascii(0, '\x89PNG\r\n\x1a\n') && ascii(12, 'IHDR')) {
    return { kind: 'png', width: v.getUint32(16), height: v.getUint32(20) };
  }
  if (n >= 10 && (ascii(0, 'GIF87a') || ascii(0, 'GIF89a'))) {
    return { kind: 'gif', width: v.getUint16(6, true), height: v.getUint16(8, true) };
  }
  if (n >= 26 && ascii(0, 'BM')) {
    const dib = v.getUint32(14, true);
    if (dib === 12) return { kind: 'bmp', width: v.getUint16(18, true), height: v.getUint16(20, true) };
    if (dib >= 40)
      return { kind: 'bmp', width: Math.abs(v.getInt32(18, true)), height: Math.abs(v.getInt32(22, true)) };
    return null;
  }
  if (n >= 30 && ascii(0, 'RIFF') && ascii(8, 'WEBP')) {
    if (ascii(12, 'VP8 ') && bytes[23] === 0x9d && bytes[24] === 0x01 && bytes[25] === 0x2a) {
      return { kind: 'webp', width: v.getUint16(26, true) & 0x3fff, height: v.getUint16(28, true) & 0x3fff };
    }
    if (ascii(12, 'VP8L') && bytes[20] === 0x2f) {
      const bits = v.getUint32(21, true);
      return { kind: 'webp', width: (bits & 0x3fff) + 1, height: ((bits >>> 14) & 0x3fff) + 1 };
    }
    if (ascii(12, 'VP8X')) {
      const u24 = (at: number) => bytes[at]! | (bytes[at + 1]! << 8) | (bytes[at + 2]! << 16);
      return { kind: 'webp', width: u24(24) + 1, height: u24(27) + 1 };
    }
    return null;
  }
  if (n >= 4 && bytes[0] === 0xff && bytes[1] === 0xd8) return jpegHeader(bytes, v);
  return null;
}

/** Walks the JPEG segments to the first start-of-frame marker, which holds the size. */
function jpegHeader(bytes: Uint8Array, v: DataView): ImageHeader | null | 'more' {
  let p = 2;
  for (;;) {
    // Fill bytes (0xFF runs) may stand before a marker.
    while (p < bytes.length && bytes[p] === 0xff && bytes[p + 1] === 0xff) p++;
    if (p + 4 > bytes.length) return 'more';
    if (bytes[p] !== 0xff) return null;
    const marker = bytes[p + 1]!;
    if (marker === 0xd9 || marker === 0xda) return null; // end of image or scan data before any frame
    if (marker === 0x01 || (marker >= 0xd0 && marker <= 0xd7)) {
      p += 2; // markers without a length
      continue;
    }
    const length = v.getUint16(p + 2);
    if (length < 2) return null;
    const isFrame = marker >= 0xc0 && marker <= 0xcf && marker !== 0xc4 && marker !== 0xc8 && marker !== 0xcc;
    if (isFrame) {
      if (p + 9 > bytes.length) return 'more';
      return { kind: 'jpeg', width: v.getUint16(p + 7), height: v.getUint16(p + 5) };
    }
    p += 2 + length;
  }
}

export type PhotoCheck = { ok: true; header: ImageHeader } | { ok: false; reason: 'tooBig' | 'unreadable' };

/** Whether a photo of `fileBytes` bytes with `header` may be decoded. */
export function checkPhoto(fileBytes: number, header: ImageHeader | null | 'more'): PhotoCheck {
  if (fileBytes > PHOTO_MAX_BYTES) return { ok: false, reason: 'tooBig' };
  if (header === null || header === 'more') return { ok: false, reason: 'unreadable' };
  if (header.width <= 0 || header.height <= 0) return { ok: false, reason: 'unreadable' };
  if (header.width * header.height > PHOTO_MAX_PIXELS) return { ok: false, reason: 'tooBig' };
  return { ok: true, header };
}

/** Longest side of a canvas that every web view we run in can hold. */
export const CANVAS_MAX_SIDE = 16384;

/**
 * The size a decoded photo is kept at: never more than can ever be shown, which is the canvas
 * covered at the highest zoom (its shorter side 3 × the canvas side), and no side longer than a
 * canvas can be. Smaller photos keep their size.
 */
export function keptSize(
  width: number,
  height: number,
  canvasSide: number,
  maxZoom: number,
): { w: number; h: number } {
  const s = Math.min(
    1,
    (canvasSide * maxZoom) / Math.min(width, height),
    CANVAS_MAX_SIDE / Math.max(width, height),
  );
  return { w: Math.max(1, Math.round(width * s)), h: Math.max(1, Math.round(height * s)) };
}

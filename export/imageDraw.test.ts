import { createCanvas, type SKRSContext2D } from '@napi-rs/canvas';
import { describe, expect, it } from 'vitest';
import { toGlyphString } from '../script';
import { registerGlyphFont } from '../write/testing/nodeCanvas';
import { PICTURE, drawPicture, measureRuns, type PictureContext, type PictureState } from './imageDraw';
import { MARGIN, R, TEXT_WIDTH, band, centred, coverSize, textBlock, wrapLines } from './imageLayout';

registerGlyphFont();

const hex = (c: string) => [1, 3, 5].map((i) => parseInt(c.slice(i, i + 2), 16));

function picture(state: Partial<PictureState>, latin = '') {
  const canvas = createCanvas(R, R);
  const ctx = canvas.getContext('2d');
  const pc = ctx as unknown as PictureContext;
  const size = state.size ?? 90;
  const lines = state.lines ?? wrapLines(toGlyphString(latin), TEXT_WIDTH, (s) => measureRuns(pc, size, s));
  const full: PictureState = {
    photo: null,
    photoPos: { x: 0, y: 0 },
    zoom: 1,
    size,
    offset: { x: 0, y: 0 },
    lines,
    empty: 'Nothing yet — start a document.',
    ...state,
  };
  drawPicture(pc, full);
  const data = ctx.getImageData(0, 0, R, R).data;
  const at = (x: number, y: number) => {
    const i = 4 * (Math.round(y) * R + Math.round(x));
    return [data[i]!, data[i + 1]!, data[i + 2]!, data[i + 3]!];
  };
  /** Pixels in the rectangle that differ from `background` by more than a little. */
  const inked = (x0: number, y0: number, x1: number, y1: number, background: number[]) => {
    let n = 0;
    for (let y = Math.max(0, Math.floor(y0)); y < Math.min(R, y1); y++)
      for (let x = Math.max(0, Math.floor(x0)); x < Math.min(R, x1); x++) {
        const p = at(x, y);
        if (
          Math.abs(p[0]! - background[0]!) +
            Math.abs(p[1]! - background[1]!) +
            Math.abs(p[2]! - background[2]!) >
          60
        )
          n++;
      }
    return n;
  };
  return { at, inked, lines, full, canvas };
}

/** A photo: left half red, right half blue, 2000 × 1000. */
function photo() {
  const c = createCanvas(2000, 1000);
  const g = c.getContext('2d') as SKRSContext2D;
  g.fillStyle = '#d02020';
  g.fillRect(0, 0, 1000, 1000);
  g.fillStyle = '#2040d0';
  g.fillRect(1000, 0, 1000, 1000);
  return { source: c, w: 2000, h: 1000 };
}

describe('drawPicture', () => {
  it('an empty document: paper all round and the empty note in the middle', () => {
    const p = picture({}, '');
    expect(p.lines).toEqual([]);
    const paper = hex(PICTURE.paper);
    for (const [x, y] of [
      [0, 0],
      [R - 1, 0],
      [0, R - 1],
      [R - 1, R - 1],
      [R / 2, R / 2 - 60],
    ])
      expect(p.at(x!, y!)).toEqual([...paper, 255]);
    expect(p.inked(100, R / 2 - 20, R - 100, R / 2 + 20, paper)).toBeGreaterThan(200);
    expect(p.inked(0, 0, R, R / 2 - 30, paper) + p.inked(0, R / 2 + 30, R, R, paper)).toBe(0);
  });

  it('glyphs in ink inside the block, nothing outside it', () => {
    const p = picture({}, 'mbote mama');
    expect(p.lines.length).toBe(1);
    const paper = hex(PICTURE.paper);
    const b = textBlock(1, 90, { x: 0, y: 0 });
    expect(p.inked(MARGIN, b.cy - b.l / 2, R - MARGIN, b.cy + b.l / 2, paper)).toBeGreaterThan(1000);
    expect(p.inked(0, 0, R, b.cy - b.l / 2 - 2, paper) + p.inked(0, b.cy + b.l / 2 + 2, R, R, paper)).toBe(0);
  });

  it('over a photo: the photo covers the corners, the band darkens it, the lines are white', () => {
    const ph = photo();
    const size = coverSize(ph, 1);
    const pos = centred(size);
    const p = picture({ photo: ph, photoPos: pos }, 'mbote mama');
    const red = hex('#d02020');
    const blue = hex('#2040d0');
    expect(p.at(0, 0)).toEqual([...red, 255]);
    expect(p.at(R - 1, R - 1)).toEqual([...blue, 255]);
    const strip = band(textBlock(p.lines.length, 90, { x: 0, y: 0 }));
    // Inside the band, away from the glyphs: the photo at 62 %.
    const dark = p.at(3, strip.y + 3);
    expect(dark.slice(0, 3).map((v, i) => Math.abs(v - Math.round(red[i]! * 0.62)))).toEqual([
      expect.toBeOneOf([0, 1]),
      expect.toBeOneOf([0, 1]),
      expect.toBeOneOf([0, 1]),
    ]);
    expect(p.at(3, strip.y - 3)).toEqual([...red, 255]);
    expect(p.at(3, strip.y + strip.h + 3)).toEqual([...red, 255]);
    let white = 0;
    for (let x = MARGIN; x < R - MARGIN; x++) {
      for (let y = strip.y; y < strip.y + strip.h; y += 2) {
        const [r, g, b] = p.at(x, y);
        if (r! > 240 && g! > 240 && b! > 240) white++;
      }
    }
    expect(white).toBeGreaterThan(300);
  });

  it('a line wider than the text width is squeezed into it', () => {
    const word = toGlyphString('ba'.repeat(30));
    const p = picture({ lines: [word] });
    const paper = hex(PICTURE.paper);
    expect(p.inked(0, 0, MARGIN - 1, R, paper) + p.inked(R - MARGIN + 1, 0, R, R, paper)).toBe(0);
    expect(p.inked(MARGIN, 0, MARGIN + 40, R, paper)).toBeGreaterThan(0);
    expect(p.inked(R - MARGIN - 40, 0, R - MARGIN, R, paper)).toBeGreaterThan(0);
  });

  it('letters with no zita are measured and drawn in the serif face, not as glyph font shapes', () => {
    const canvas = createCanvas(10, 10);
    const ctx = canvas.getContext('2d');
    const pc = ctx as unknown as PictureContext;
    ctx.font = "90px 'Liberation Serif', Georgia, serif";
    const serif = ctx.measureText('x').width;
    ctx.font = '90px MandombeSingle';
    const glyphFace = ctx.measureText('x').width;
    expect(serif).not.toBeCloseTo(glyphFace, 0);
    expect(measureRuns(pc, 90, 'x')).toBeCloseTo(serif, 6);
    expect(measureRuns(pc, 90, '\ue416x')).toBeCloseTo(measureRuns(pc, 90, '\ue416') + serif, 6);
  });

  it('a 10,000-character text fills the canvas from top to bottom', () => {
    const latin = Array.from({ length: 2000 }, (_, i) => ['mbote', 'mama', 'ba', 'kisinsu'][i % 4]).join(' ');
    const p = picture({}, latin);
    expect(p.lines.length).toBeGreaterThan(100);
    const paper = hex(PICTURE.paper);
    // The block is far taller than the canvas: ink from top to bottom.
    expect(p.inked(0, 0, R, 120, paper)).toBeGreaterThan(0);
    expect(p.inked(0, R - 120, R, R, paper)).toBeGreaterThan(0);
  });
});

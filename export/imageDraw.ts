// Draws the square picture on a 2D canvas context: photo or paper, the band, the wrapped lines (in
// the glyph font, with letters that have no zita in the serif face) or the empty note.
import { GLYPH_FACE, MONO_FACE } from '../app/theme';
import {
  R,
  TEXT_WIDTH,
  band,
  coverSize,
  faceRuns,
  lineY,
  textBlock,
  visibleLines,
  type Point,
} from './imageLayout';

/** The picture's own colours: it looks the same whatever the interface theme. */
export const PICTURE = {
  paper: '#F4F1EB',
  ink: '#17130E',
  band: 'rgba(0,0,0,0.38)',
  onPhoto: '#fff',
  emptyOnPhoto: 'rgba(255,255,255,.7)',
  emptyOnPaper: '#8B8377',
} as const;

/** Letters with no zita and literal characters, as the Write screen shows them. */
export const SERIF_FACE = "'Liberation Serif', Georgia, serif";
export const EMPTY_FONT = `28px ${MONO_FACE}`;

/** The 2D context calls the picture uses (a page canvas, or a Node canvas in tests). */
export type PictureContext = Pick<
  CanvasRenderingContext2D,
  | 'font'
  | 'fillStyle'
  | 'textAlign'
  | 'textBaseline'
  | 'clearRect'
  | 'fillRect'
  | 'fillText'
  | 'measureText'
  | 'save'
  | 'restore'
  | 'translate'
  | 'scale'
> & { drawImage(image: unknown, x: number, y: number, w: number, h: number): void };

export interface PicturePhoto {
  source: unknown;
  w: number;
  h: number;
}

export interface PictureState {
  photo: PicturePhoto | null;
  photoPos: Point;
  zoom: number;
  /** Glyph size in px. */
  size: number;
  offset: Point;
  /** The wrapped lines of the glyph string. */
  lines: readonly string[];
  /** The note drawn when there are no lines. */
  empty: string;
}

const fontFor = (size: number, glyph: boolean) => `${size}px ${glyph ? GLYPH_FACE : SERIF_FACE}`;

/** Width of `text` at `size`, each run in its own face. */
export function measureRuns(ctx: PictureContext, size: number, text: string): number {
  let w = 0;
  for (const run of faceRuns(text)) {
    ctx.font = fontFor(size, run.glyph);
    w += ctx.measureText(run.text).width;
  }
  return w;
}

/** Draws one line centred at (cx, y), squeezed to the text width when it is wider. */
function drawLine(ctx: PictureContext, size: number, text: string, cx: number, y: number): void {
  const runs = faceRuns(text).map((r) => {
    ctx.font = fontFor(size, r.glyph);
    return { ...r, w: ctx.measureText(r.text).width };
  });
  const total = runs.reduce((s, r) => s + r.w, 0);
  const k = total > TEXT_WIDTH ? TEXT_WIDTH / total : 1;
  ctx.save();
  ctx.translate(cx - (total * k) / 2, y);
  ctx.scale(k, 1);
  let x = 0;
  for (const r of runs) {
    ctx.font = fontFor(size, r.glyph);
    ctx.fillText(r.text, x, 0);
    x += r.w;
  }
  ctx.restore();
}

export function drawPicture(ctx: PictureContext, s: PictureState): void {
  ctx.clearRect(0, 0, R, R);
  if (s.photo) {
    const { w, h } = coverSize(s.photo, s.zoom);
    ctx.drawImage(s.photo.source, s.photoPos.x, s.photoPos.y, w, h);
  } else {
    ctx.fillStyle = PICTURE.paper;
    ctx.fillRect(0, 0, R, R);
  }
  const b = textBlock(s.lines.length, s.size, s.offset);
  ctx.textBaseline = 'middle';
  if (s.lines.length === 0) {
    ctx.font = EMPTY_FONT;
    ctx.textAlign = 'center';
    ctx.fillStyle = s.photo ? PICTURE.emptyOnPhoto : PICTURE.emptyOnPaper;
    ctx.fillText(s.empty, b.cx, b.cy);
    return;
  }
  if (s.photo) {
    const strip = band(b);
    ctx.fillStyle = PICTURE.band;
    ctx.fillRect(0, strip.y, R, strip.h);
  }
  ctx.textAlign = 'left';
  ctx.fillStyle = s.photo ? PICTURE.onPhoto : PICTURE.ink;
  const [first, last] = visibleLines(b, s.lines.length);
  for (let i = first; i < last; i++) drawLine(ctx, s.size, s.lines[i]!, b.cx, lineY(b, i));
}

import { useEffect, useMemo, useRef, useState } from 'preact/hooks';
import { loadGlyphFont } from '../app/glyphFont';
import type { Strings } from '../app/strings';
import { toGlyphString } from '../script';
import { exportBaseName } from './exportNames';
import { EMPTY_FONT, drawPicture, measureRuns, type PictureContext, type PicturePhoto } from './imageDraw';
import {
  HEADER_BYTES,
  PHOTO_MAX_BYTES,
  PHOTO_MAX_PIXELS,
  PHOTO_TYPES,
  checkPhoto,
  keptSize,
  readImageHeader,
} from './imageHeader';
import {
  R,
  SIZE,
  TEXT_WIDTH,
  ZOOM,
  centred,
  clampPhoto,
  clampText,
  coverSize,
  dragScale,
  wrapLines,
  zoomAround,
  type Point,
  type Size,
} from './imageLayout';
import { OverlayFrame } from './OverlayFrame';
import { saveFile } from './save';

export interface ImageExportProps {
  title: string;
  latin: string;
  L: Strings;
  onClose: () => void;
}

type MoveMode = 'text' | 'photo';
type SaveStatus = 'idle' | 'saved' | 'failed';
type PhotoRefusal = 'tooBig' | 'unreadable';

const STATUS_MS = 1800;

/**
 * Reads a chosen photo: size cap, then the header's pixel size (before any decoding), then one decode
 * into a canvas no larger than can ever be shown. A refusal says why.
 */
export async function readPhoto(file: Blob): Promise<PicturePhoto | PhotoRefusal> {
  if (file.size > PHOTO_MAX_BYTES) return 'tooBig';
  let header = readImageHeader(new Uint8Array(await file.slice(0, HEADER_BYTES).arrayBuffer()));
  if (header === 'more' && file.size > HEADER_BYTES)
    header = readImageHeader(new Uint8Array(await file.arrayBuffer()));
  const check = checkPhoto(file.size, header);
  if (!check.ok) return check.reason;
  const url = URL.createObjectURL(file);
  try {
    const img = new Image();
    img.src = url;
    await img.decode();
    const w = img.naturalWidth;
    const h = img.naturalHeight;
    if (!w || !h) return 'unreadable';
    if (w * h > PHOTO_MAX_PIXELS) return 'tooBig';
    const kept = keptSize(w, h, R, ZOOM.max);
    const canvas = document.createElement('canvas');
    canvas.width = kept.w;
    canvas.height = kept.h;
    const g = canvas.getContext('2d');
    if (!g) return 'unreadable';
    g.imageSmoothingQuality = 'high';
    g.drawImage(img, 0, 0, kept.w, kept.h);
    return { source: canvas, w: kept.w, h: kept.h };
  } catch {
    return 'unreadable';
  } finally {
    URL.revokeObjectURL(url);
  }
}

/** Encodes the canvas as PNG; null when the canvas gives nothing. */
function encodePng(canvas: HTMLCanvasElement): Promise<Blob | null> {
  return new Promise((resolve) => {
    try {
      canvas.toBlob((b) => resolve(b && b.size > 0 ? b : null), 'image/png');
    } catch {
      resolve(null);
    }
  });
}

/**
 * The image export: the document's glyphs on a 1080 × 1080 picture over paper or a photo. Drags and
 * slider moves draw at most once a frame; drawing waits for the glyph font itself.
 */
export function ImageExport({ title, latin, L, onClose }: ImageExportProps) {
  const canvasRef = useRef<HTMLCanvasElement>(null);
  const fileRef = useRef<HTMLInputElement>(null);
  const [photo, setPhoto] = useState<PicturePhoto | null>(null);
  const [size, setSize] = useState<number>(SIZE.start);
  const [zoom, setZoom] = useState(1);
  const [mode, setMode] = useState<MoveMode>('text');
  const [saveStatus, setSaveStatus] = useState<SaveStatus>('idle');
  const [note, setNote] = useState<string | null>(null);
  const [fonts, setFonts] = useState<'wait' | 'ok' | 'missing'>('wait');
  const place = useRef<{ photo: Point; last: Size; text: Point }>({
    photo: { x: 0, y: 0 },
    last: { w: R, h: R },
    text: { x: 0, y: 0 },
  });
  const drag = useRef<{
    mode: MoveMode;
    x: number;
    y: number;
    start: Point;
    id: number;
    scale: number;
  } | null>(null);
  const frame = useRef(0);
  const timers = useRef<number[]>([]);
  const photoToken = useRef(0);
  const glyphs = useMemo(() => toGlyphString(latin), [latin]);

  const ctx = () => canvasRef.current?.getContext('2d') as PictureContext | null | undefined;
  const lines = useMemo(() => {
    const c = ctx();
    if (!c || fonts === 'wait') return [];
    return wrapLines(glyphs, TEXT_WIDTH, (s) => measureRuns(c, size, s));
  }, [glyphs, size, fonts]);

  // What the next frame draws; refs so that drags draw without re-rendering the overlay.
  const picture = useRef({ photo, zoom, size, lines });
  picture.current = { photo, zoom, size, lines };

  const drawNow = () => {
    const c = ctx();
    if (!c || fonts === 'wait') return;
    const p = picture.current;
    drawPicture(c, { ...p, photoPos: place.current.photo, offset: place.current.text, empty: L.empty });
  };
  const requestDraw = () => {
    if (!frame.current) {
      frame.current = requestAnimationFrame(() => {
        frame.current = 0;
        drawNow();
      });
    }
  };
  const later = (fn: () => void, ms: number) => timers.current.push(window.setTimeout(fn, ms));

  useEffect(() => {
    let live = true;
    // The empty note's text face is asked for too; only the glyph font decides whether the picture may be saved.
    const note = document.fonts.load(EMPTY_FONT, 'N').catch(() => []);
    Promise.all([loadGlyphFont(), note]).then(([ok]) => live && setFonts(ok ? 'ok' : 'missing'));
    return () => {
      live = false;
      cancelAnimationFrame(frame.current);
      for (const t of timers.current) window.clearTimeout(t);
      photoToken.current++;
    };
  }, []);

  useEffect(requestDraw, [photo, zoom, size, lines, fonts]);

  const showNote = (text: string) => {
    setNote(text);
    later(() => setNote(null), STATUS_MS);
  };

  const onFile = async (e: Event) => {
    const input = e.currentTarget as HTMLInputElement;
    const file = input.files?.[0];
    input.value = '';
    if (!file) return;
    const token = ++photoToken.current;
    const read = await readPhoto(file);
    if (token !== photoToken.current) return;
    if (read === 'tooBig' || read === 'unreadable') {
      showNote(read === 'tooBig' ? L.imagePhotoTooBig : L.imagePhotoUnreadable);
      return;
    }
    const cover = coverSize(read, 1);
    place.current.last = cover;
    place.current.photo = centred(cover);
    setZoom(1);
    setPhoto(read);
    setMode('photo');
  };

  const onZoom = (e: Event) => {
    if (!photo) return;
    const z = Number((e.currentTarget as HTMLInputElement).value);
    const next = coverSize(photo, z);
    place.current.photo = zoomAround(place.current.photo, place.current.last, next);
    place.current.last = next;
    setZoom(z);
  };

  const removePhoto = () => {
    photoToken.current++;
    setPhoto(null);
    setZoom(1);
    setMode('text');
  };

  const reset = () => {
    place.current.text = { x: 0, y: 0 };
    if (photo) {
      const cover = coverSize(photo, 1);
      place.current.last = cover;
      place.current.photo = centred(cover);
      setZoom(1);
    }
    requestDraw();
  };

  const onPointerDown = (e: PointerEvent) => {
    const canvas = canvasRef.current!;
    const m: MoveMode = photo ? mode : 'text';
    try {
      canvas.setPointerCapture(e.pointerId);
    } catch {
      // A pointer that is already gone cannot be captured; the drag still follows it while it lasts.
    }
    drag.current = {
      mode: m,
      x: e.clientX,
      y: e.clientY,
      start: { ...(m === 'photo' ? place.current.photo : place.current.text) },
      id: e.pointerId,
      scale: dragScale(canvas.getBoundingClientRect().width),
    };
  };
  const onPointerMove = (e: PointerEvent) => {
    const d = drag.current;
    if (!d || e.pointerId !== d.id) return;
    const at = { x: d.start.x + (e.clientX - d.x) * d.scale, y: d.start.y + (e.clientY - d.y) * d.scale };
    if (d.mode === 'photo' && photo) place.current.photo = clampPhoto(at, coverSize(photo, zoom));
    else place.current.text = clampText(at);
    requestDraw();
  };
  const onPointerEnd = (e: PointerEvent) => {
    if (drag.current?.id === e.pointerId) drag.current = null;
  };

  const onSave = async () => {
    const canvas = canvasRef.current;
    const done = (s: SaveStatus) => {
      setSaveStatus(s);
      later(() => setSaveStatus('idle'), STATUS_MS);
    };
    // A picture drawn before the glyph font loaded would show fallback shapes: never save one.
    if (!canvas || fonts !== 'ok') return done('failed');
    cancelAnimationFrame(frame.current);
    frame.current = 0;
    drawNow();
    const png = await encodePng(canvas);
    if (!png) return done('failed');
    const name = `${exportBaseName(title)}.png`;
    const file = typeof File === 'function' ? new File([png], name, { type: 'image/png' }) : null;
    if (file && navigator.canShare?.({ files: [file] })) {
      try {
        await navigator.share({ files: [file], title: title || L.untitled });
        setSaveStatus('saved');
      } catch {
        // Cancelled or refused: the button keeps its label.
      }
      later(() => setSaveStatus('idle'), STATUS_MS);
      return;
    }
    const result = await saveFile(name, png, undefined, () => done('failed'));
    done(result.ok ? 'saved' : 'failed');
  };

  const saveLabel =
    saveStatus === 'saved' ? L.imageSaved : saveStatus === 'failed' ? L.imageSaveFailed : L.imageSave;

  return (
    <OverlayFrame eyebrow={L.imageEyebrow} title={title} L={L} onClose={onClose} kind="image">
      <div class="imgx-area">
        <canvas
          ref={canvasRef}
          class="imgx-canvas"
          width={R}
          height={R}
          data-fonts={fonts}
          onPointerDown={onPointerDown}
          onPointerMove={onPointerMove}
          onPointerUp={onPointerEnd}
          onPointerCancel={onPointerEnd}
        />
      </div>
      <div class="xo-panel imgx-panel">
        <input
          ref={fileRef}
          class="imgx-file"
          type="file"
          accept={PHOTO_TYPES}
          onChange={onFile}
          tabIndex={-1}
          aria-hidden="true"
        />
        <div class="imgx-row">
          <button type="button" class="imgx-btn" onClick={() => fileRef.current?.click()}>
            {L.imageBgUpload}
          </button>
          {photo && (
            <button type="button" class="imgx-btn" onClick={removePhoto}>
              {L.imageBgClear}
            </button>
          )}
          <button type="button" class="imgx-reset" onClick={reset} title={L.reset} aria-label={L.reset}>
            ↺
          </button>
        </div>
        {note && (
          <p class="xo-error" role="alert">
            {note}
          </p>
        )}
        {photo && (
          <div class="imgx-modes">
            {(['photo', 'text'] as const).map((m) => (
              <button
                key={m}
                type="button"
                class="imgx-mode"
                aria-pressed={mode === m}
                onClick={() => setMode(m)}
              >
                {m === 'photo' ? L.imageMovePhoto : L.imageMoveText}
              </button>
            ))}
          </div>
        )}
        {photo && (
          <label class="imgx-slider-row">
            <span class="xo-label">{L.imageZoom}</span>
            <input
              class="xo-slider"
              type="range"
              min={ZOOM.min}
              max={ZOOM.max}
              step={ZOOM.step}
              value={zoom}
              onInput={onZoom}
            />
          </label>
        )}
        <label class="imgx-slider-row">
          <span class="xo-label">{L.fontSize}</span>
          <input
            class="xo-slider imgx-size"
            type="range"
            min={SIZE.min}
            max={SIZE.max}
            step={SIZE.step}
            value={size}
            onInput={(e) => setSize(Number((e.currentTarget as HTMLInputElement).value))}
          />
        </label>
        <button type="button" class="imgx-save" data-status={saveStatus} onClick={onSave}>
          {saveLabel}
        </button>
      </div>
    </OverlayFrame>
  );
}

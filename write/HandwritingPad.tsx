/**
 * The handwriting pad (draw several zita, convert, correct single glyphs, insert) and the Latin typing
 * field, the `hand` and `type` input methods of the Write screen.
 */
import { useCallback, useEffect, useId, useLayoutEffect, useRef, useState } from 'preact/hooks';
import { Glyphs } from '../app/Glyphs';
import { LongTextArea } from '../app/LongTextArea';
import { loadGlyphFont } from '../app/glyphFont';
import type { Strings } from '../app/strings';
import { KeyButton } from './KeyButton';
import {
  EMPTY_PAD,
  askConvert,
  clearPad,
  cyclePick,
  landConvert,
  mainButton,
  padText,
  penDown,
  penMove,
  penUp,
  undoStroke,
  type PadState,
} from './pad';
import { readHandwriting } from './readHandwriting';
import { loadRecognizer, penPath, type Point, type RecognizerModel } from './recognizer';

/** The pause before recognising, so that the busy state is painted first. */
export const CONVERT_DELAY_MS = 30;
export const PAD_HEIGHT = 178;
const STROKE_WIDTH = 12;

/**
 * The recogniser's model, its templates drawn once the glyph font itself has loaded (waiting for all
 * pending font loads alone resolves at once while nothing has asked for the font yet).
 */
export function loadPadModel(): Promise<RecognizerModel> {
  return loadGlyphFont().then(() => loadRecognizer());
}

export interface HandwritingPadProps {
  onInsert: (text: string) => void;
  L: Strings;
  /** Where the model comes from (tests hand in their own). */
  loadModel?: () => Promise<RecognizerModel>;
}

export function HandwritingPad({ onInsert, L, loadModel = loadPadModel }: HandwritingPadProps) {
  const [pad, setPad] = useState<PadState>(EMPTY_PAD);
  const [model, setModel] = useState<RecognizerModel | null>(null);
  const canvas = useRef<HTMLCanvasElement>(null);
  const drawingPointer = useRef<number | null>(null);
  drawingPointer.current = pad.pointer;

  useEffect(() => {
    let live = true;
    loadModel().then(
      (m) => live && setModel(m),
      () => {},
    );
    return () => {
      live = false;
    };
  }, [loadModel]);

  // A conversion asked for runs 30 ms later (or once the model arrives) on the strokes as they were
  // asked; its answer is dropped when the strokes changed meanwhile.
  useEffect(() => {
    if (!pad.busy || !model) return;
    const read = pad.version;
    const strokes = pad.strokes;
    const timer = setTimeout(() => {
      const results = readHandwriting(model, strokes);
      setPad((s) => landConvert(s, read, results));
    }, CONVERT_DELAY_MS);
    return () => clearTimeout(timer);
  }, [pad.busy, pad.version, model]);

  const redraw = useCallback(() => {
    const el = canvas.current;
    const ctx = el?.getContext('2d');
    if (!el || !ctx) return;
    const dpr = window.devicePixelRatio || 1;
    const w = Math.max(1, Math.round(el.clientWidth * dpr));
    const h = Math.max(1, Math.round(el.clientHeight * dpr));
    if (el.width !== w) el.width = w;
    if (el.height !== h) el.height = h;
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.clearRect(0, 0, w, h);
    ctx.setTransform(dpr, 0, 0, dpr, 0, 0);
    ctx.lineWidth = STROKE_WIDTH;
    ctx.lineCap = 'round';
    ctx.lineJoin = 'round';
    ctx.strokeStyle = getComputedStyle(el).getPropertyValue('--clay-soft').trim() || '#b0643a';
    for (const s of strokesRef.current) penPath(ctx, s.points);
  }, []);
  const strokesRef = useRef(pad.strokes);
  strokesRef.current = pad.strokes;

  useLayoutEffect(redraw, [pad.strokes, redraw]);
  useEffect(() => {
    window.addEventListener('resize', redraw);
    return () => window.removeEventListener('resize', redraw);
  }, [redraw]);
  // The screen going away releases a capture still held.
  useEffect(
    () => () => {
      const id = drawingPointer.current;
      if (id !== null && canvas.current?.hasPointerCapture?.(id)) canvas.current.releasePointerCapture(id);
    },
    [],
  );

  const at = (e: PointerEvent): Point => {
    const r = (e.currentTarget as HTMLElement).getBoundingClientRect();
    return { x: e.clientX - r.left, y: e.clientY - r.top };
  };
  const end = (e: PointerEvent) => setPad((s) => penUp(s, e.pointerId));

  const main = mainButton(pad);
  const runMain = () => {
    if (main.insert) {
      const text = padText(pad);
      if (!text) return;
      onInsert(text);
      setPad(clearPad);
    } else setPad(askConvert);
  };

  return (
    <div class="pad" aria-busy={pad.busy}>
      <p class="pad-hint">{L.handHint}</p>
      <canvas
        ref={canvas}
        class="pad-canvas"
        height={PAD_HEIGHT}
        onPointerDown={(e) => {
          if (pad.pointer !== null && pad.pointer !== e.pointerId) return;
          e.preventDefault();
          try {
            (e.currentTarget as HTMLElement).setPointerCapture(e.pointerId);
          } catch {
            // A pointer that cannot be captured still draws while it stays on the canvas.
          }
          const p = at(e);
          setPad((s) => penDown(s, e.pointerId, p, performance.now()));
        }}
        onPointerMove={(e) => {
          if (e.pointerId !== drawingPointer.current) return;
          const p = at(e);
          setPad((s) => penMove(s, e.pointerId, p, performance.now()));
        }}
        onPointerUp={end}
        onPointerCancel={end}
        onLostPointerCapture={end}
        onPointerLeave={end}
      />
      {/* One slot of one height for the chips, the empty hint or nothing, so that the canvas never
          moves: the pen going down must not shift the surface under it. */}
      <div class="pad-slot">
        {pad.results ? (
          <div class="pad-chips">
            {pad.results.map((r, i) => {
              const c = r.ranked[r.pick];
              return (
                <KeyButton
                  extraClass="pad-chip"
                  title={L.handTapFix}
                  aria-label={c?.latin ?? ''}
                  action={() => setPad((s) => cyclePick(s, i))}
                >
                  <Glyphs text={c?.glyph ?? ''} size={20} decorative />
                  <span class="pad-chip-latin" aria-hidden="true">
                    {c?.latin}
                  </span>
                </KeyButton>
              );
            })}
          </div>
        ) : pad.strokes.length === 0 ? (
          <p class="pad-empty">{L.handEmpty}</p>
        ) : null}
      </div>
      <div class="pad-buttons">
        <KeyButton
          extraClass="pad-small"
          aria-label={L.clear}
          title={L.clear}
          action={() => setPad(clearPad)}
        >
          ✕
        </KeyButton>
        <KeyButton
          extraClass="pad-small"
          aria-label={L.undo}
          title={L.undo}
          action={() => setPad(undoStroke)}
        >
          ↶
        </KeyButton>
        <KeyButton
          extraClass={main.enabled ? 'pad-main on' : 'pad-main'}
          disabled={!main.enabled}
          action={runMain}
        >
          {main.insert ? L.handInsert : L.handConvert}
        </KeyButton>
      </div>
    </div>
  );
}

/** The Latin typing field: the document's Latin text, stored at every edit, growing with its content. */
export function LatinTypingField({
  curLatin,
  onChange,
  L,
  autoFocus = false,
  focusKey,
}: {
  curLatin: string;
  onChange: (text: string) => void;
  L: Strings;
  /** Take the focus when shown, and again whenever `focusKey` (the document) changes. */
  autoFocus?: boolean;
  focusKey?: string;
}) {
  const ref = useRef<HTMLTextAreaElement>(null);
  const id = useId();
  useEffect(() => {
    if (autoFocus) ref.current?.focus();
  }, [autoFocus, focusKey]);
  return (
    <div class="type-field">
      <label class="type-hint" for={id}>
        {L.typeHint}
      </label>
      <LongTextArea
        id={id}
        class="type-box"
        areaRef={ref}
        value={curLatin}
        spellcheck={false}
        autocapitalize="off"
        autocomplete="off"
        onText={onChange}
      />
    </div>
  );
}

import { useEffect, useLayoutEffect, useReducer, useRef, useState } from 'preact/hooks';
import type { ProgressStore } from '../app/progressStore';
import type { Strings } from '../app/strings';
import { useStore } from '../app/useStore';
import type { TraceResult } from '../write/overlap';
import { loadGlyphFont } from '../app/glyphFont';
import { pageRasterizer, type DrawingSurface } from '../write/recognizer';
import {
  StrokeRecorder,
  TRACE_SIZE,
  canvasPoint,
  checkTrace,
  drawGuide,
  drawStrokes,
  traceEntry,
  traceIndex,
  traceList,
} from './trace';

const INK_RGB_DEFAULT = '23 19 14';
const STROKE_DEFAULT = 'oklch(0.56 0.14 42 / 0.9)';

function themeValue(name: string, fallback: string): string {
  return getComputedStyle(document.documentElement).getPropertyValue(name).trim() || fallback;
}

/** Trace each plain zita over a faint copy; Check scores the tracing, Next moves on at 65 %. */
export function TraceScreen({ progress, L }: { progress: ProgressStore; L: Strings }) {
  useStore(progress);
  const { traceI, tPassed } = progress.prog;
  const entry = traceEntry(traceI);
  const recorder = useRef(new StrokeRecorder()).current;
  const [rev, redraw] = useReducer((n: number) => n + 1, 0);
  const [result, setResult] = useState<TraceResult | null>(null);
  const [fontReady, setFontReady] = useState(false);
  const canvasRef = useRef<HTMLCanvasElement>(null);

  useEffect(() => {
    let alive = true;
    void loadGlyphFont(undefined, traceList[0]!.g).then((ok) => {
      if (alive && ok) setFontReady(true);
    });
    return () => {
      alive = false;
    };
  }, []);

  useLayoutEffect(() => {
    const canvas = canvasRef.current;
    const ctx = canvas?.getContext('2d');
    if (!canvas || !ctx) return;
    const backing = Math.max(1, Math.round(TRACE_SIZE * (window.devicePixelRatio || 1)));
    if (canvas.width !== backing) canvas.width = backing;
    if (canvas.height !== backing) canvas.height = backing;
    ctx.setTransform(backing / TRACE_SIZE, 0, 0, backing / TRACE_SIZE, 0, 0);
    ctx.clearRect(0, 0, TRACE_SIZE, TRACE_SIZE);
    const surface = ctx as unknown as DrawingSurface;
    if (fontReady) {
      ctx.fillStyle = `rgb(${themeValue('--ink-rgb', INK_RGB_DEFAULT)} / 0.13)`;
      drawGuide(surface, entry.g);
    }
    ctx.strokeStyle = themeValue('--clay-soft', STROKE_DEFAULT);
    drawStrokes(surface, recorder.strokes);
  }, [rev, entry.g, fontReady]);

  const point = (e: PointerEvent) =>
    canvasPoint(e.clientX, e.clientY, canvasRef.current!.getBoundingClientRect());

  const onDown = (e: PointerEvent) => {
    const p = point(e);
    if (!p || !recorder.down(e.pointerId, p)) return;
    e.preventDefault();
    canvasRef.current!.setPointerCapture?.(e.pointerId);
    setResult(null);
    redraw(0);
  };
  const onMove = (e: PointerEvent) => {
    if (!recorder.drawing) return;
    const p = point(e);
    if (p && recorder.move(e.pointerId, p)) redraw(0);
  };
  const onEnd = (e: PointerEvent) => {
    recorder.end(e.pointerId);
  };

  const clear = () => {
    recorder.clear();
    setResult(null);
    redraw(0);
  };
  const undo = () => {
    recorder.undo();
    setResult(null);
    redraw(0);
  };
  const check = () => {
    if (!fontReady) return;
    const r = checkTrace(entry.g, recorder.strokes, pageRasterizer);
    setResult(r);
    if (r?.pass) progress.bumpTracePassed();
  };
  const next = () => {
    if (!result?.pass) return;
    progress.advanceTrace();
    clear();
  };

  const pass = result?.pass === true;
  return (
    <div class="screen trace">
      <header>
        <p class="eyebrow">{L.traceEyebrow}</p>
        <h1 class="screen-title">{L.traceTitle}</h1>
      </header>
      <div class="trace-head">
        <span class="trace-latin" data-testid="trace-latin">
          {entry.latin}
        </span>
        <span class="trace-count">
          {L.glyphOf}
          {traceIndex(traceI) + 1}/{traceList.length}
        </span>
      </div>
      <div class="trace-card">
        <canvas
          ref={canvasRef}
          class="trace-canvas"
          role="img"
          aria-label={entry.latin}
          data-font-ready={fontReady ? 'true' : 'false'}
          onPointerDown={onDown}
          onPointerMove={onMove}
          onPointerUp={onEnd}
          onPointerLeave={onEnd}
          onPointerCancel={onEnd}
          onLostPointerCapture={onEnd}
        />
      </div>
      <div class="trace-buttons">
        <button type="button" class="trace-btn" onClick={clear}>
          {L.clear}
        </button>
        <button type="button" class="trace-btn" onClick={undo}>
          {L.undo}
        </button>
        <button type="button" class="trace-btn trace-check" disabled={!fontReady} onClick={check}>
          {L.check}
        </button>
      </div>
      <div class={`trace-result${result ? (pass ? ' pass' : ' fail') : ''}`} aria-live="polite">
        <div class="trace-score-row">
          <span class="trace-score" data-testid="trace-score">
            {result ? `${result.score}%` : '—'}
          </span>
          <span class="trace-verdict">{result ? (pass ? L.passed : L.needScore) : L.traceEmpty}</span>
        </div>
        <p class="trace-detail" data-testid="trace-detail">
          {result ? (
            <>
              {result.cov}% {L.covered} · {result.prec}% {L.inside}
            </>
          ) : (
            <>
              {tPassed}
              {L.tracedWord}
            </>
          )}
        </p>
      </div>
      <button type="button" class={`trace-next${pass ? ' on' : ''}`} disabled={!pass} onClick={next}>
        {pass ? L.nextGlyph : L.locked}
      </button>
    </div>
  );
}

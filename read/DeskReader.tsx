/**
 * The desktop reader: the current document as Mandombe laid out in pages like a book. The text flows
 * into columns of the area's height; turning a page only moves the view (a transform), and the text
 * is laid out again only when it, the zoom, the readings switch or the area's size changes.
 */
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'preact/hooks';
import type { Strings } from '../app/strings';
import { loadGlyphFont } from '../app/glyphFont';
import { GLYPH_FACE } from '../app/theme';
import type { GlyphToken } from '../script';
import { GlyphBlocks, tokenIndexAt, useBlockLayout } from '../write/GlyphBlocks';
import { tokenAt } from '../write/blocks';
import {
  COLUMN_GAP,
  HOVER_MS,
  columnsPerPage,
  layoutKey,
  pageCount,
  pageOffset,
  readerKeyAction,
  readingSize,
  shownPage,
  tooltipPlace,
  turnPage,
  zitaDetails,
  type ReaderKeyAction,
} from './readerLayout';

export interface ReaderProps {
  title: string;
  latin: string;
  zoom: number;
  onZoom: (step: number) => void;
  colorFont: boolean;
  onClose: () => void;
  onPractice: (zita: { g: string; latin: string; cp?: number }) => void;
  L: Strings;
  eink?: boolean;
}

interface Tooltip {
  index: number;
  x: number;
  top: number;
  bottom: number;
  key: string;
  pinned: boolean;
}

/** Keys aimed at a control of the reader's own (a focused button or switch) stay with that control. */
function onControl(target: EventTarget | null): boolean {
  const el = target as Element | null;
  return !!el?.closest?.('button, input, select, textarea, [role="switch"], a[href]');
}

export function DeskReader({
  title,
  latin,
  zoom,
  onZoom,
  colorFont,
  onClose,
  onPractice,
  L,
  eink = false,
}: ReaderProps) {
  const layout = useBlockLayout(latin);
  const areaRef = useRef<HTMLDivElement>(null);
  const [readings, setReadings] = useState(false);
  const [requested, setRequested] = useState(0);
  const [count, setCount] = useState(1);
  const [size, setSize] = useState({ w: 0, h: 0 });
  const [fontGen, setFontGen] = useState(0);
  const [tip, setTip] = useState<Tooltip | null>(null);
  const hoverTimer = useRef<number | null>(null);

  const cancelHover = useCallback(() => {
    if (hoverTimer.current !== null) window.clearTimeout(hoverTimer.current);
    hoverTimer.current = null;
  }, []);

  const W = size.w;
  const key = layoutKey(zoom, readings, W, latin.length);
  const shown = shownPage(requested, count);
  const empty = layout.tokenCount === 0;

  // The area's size, whenever it changes.
  useLayoutEffect(() => {
    const el = areaRef.current;
    if (!el) return;
    const measure = () => {
      const w = el.clientWidth;
      const h = el.clientHeight;
      setSize((old) => (old.w === w && old.h === h ? old : { w, h }));
    };
    measure();
    if (typeof ResizeObserver !== 'function') return;
    const ro = new ResizeObserver(measure);
    ro.observe(el);
    return () => ro.disconnect();
  }, []);

  // The glyph font changes every width: count the pages again once it has loaded.
  useEffect(() => {
    let live = true;
    void loadGlyphFont().then(() => live && setFontGen((n) => n + 1));
    const fonts = typeof document !== 'undefined' ? document.fonts : undefined;
    const again = () => setFontGen((n) => n + 1);
    fonts?.addEventListener?.('loadingdone', again);
    return () => {
      live = false;
      fonts?.removeEventListener?.('loadingdone', again);
    };
  }, []);

  // Any change of layout hides the tooltip and cancels a pending hover.
  useEffect(() => {
    cancelHover();
  }, [key, size.h, cancelHover]);

  // The page count, one frame after layout, from where the last element begins.
  useLayoutEffect(() => {
    const el = areaRef.current;
    if (!el || W === 0 || empty) {
      setCount(1);
      return;
    }
    const frame = requestAnimationFrame(() => {
      const flow = el.querySelector<HTMLElement>('.desk-reader-flow');
      // The last token: the deepest last element (blocks may be gathered in groups).
      let last = flow?.lastElementChild ?? null;
      while (last?.lastElementChild) last = last.lastElementChild;
      if (!flow || !last) return;
      const rects = last.getClientRects();
      const lastRect = rects.length ? rects[rects.length - 1]! : last.getBoundingClientRect();
      setCount(pageCount(lastRect.left - flow.getBoundingClientRect().left, W));
    });
    return () => cancelAnimationFrame(frame);
  }, [layout, zoom, readings, W, size.h, fontGen, empty]);

  // Closing the reader cancels a pending hover.
  useEffect(() => cancelHover, [cancelHover]);

  const act = useCallback(
    (action: ReaderKeyAction) => {
      if (action === 'close') {
        cancelHover();
        onClose();
        return;
      }
      cancelHover();
      setTip(null);
      setRequested(turnPage(action, shown, count));
    },
    [shown, count, onClose, cancelHover],
  );

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      const action = readerKeyAction(e, onControl(e.target));
      if (!action) return;
      e.preventDefault();
      act(action);
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [act]);

  const showTip = useCallback(
    (index: number, span: Element, pinned: boolean) => {
      const r = span.getBoundingClientRect();
      setTip({ index, x: (r.left + r.right) / 2, top: r.top, bottom: r.bottom, key, pinned });
    },
    [key],
  );

  const spanOf = (target: EventTarget | null) => (target as Element | null)?.closest?.('[data-i]') ?? null;

  const onOver = (e: PointerEvent) => {
    if (e.pointerType !== 'mouse') return;
    const index = tokenIndexAt(layout, e.target);
    if (index < 0 || index === tokenIndexAt(layout, e.relatedTarget)) return;
    const token = tokenAt(layout, index);
    const span = spanOf(e.target);
    if (token?.kind !== 'zita' || !span) return;
    cancelHover();
    hoverTimer.current = window.setTimeout(() => {
      hoverTimer.current = null;
      showTip(index, span, false);
    }, HOVER_MS);
  };

  const onOut = (e: PointerEvent) => {
    if (e.pointerType !== 'mouse') return;
    const index = tokenIndexAt(layout, e.target);
    if (index < 0 || index === tokenIndexAt(layout, e.relatedTarget)) return;
    cancelHover();
    setTip((t) => (t && t.index === index && !t.pinned ? null : t));
  };

  const onToken = (index: number, token: GlyphToken, e: MouseEvent) => {
    if (token.kind !== 'zita') return;
    cancelHover();
    const span = spanOf(e.target);
    if (tip && tip.index === index && tip.pinned && tip.key === key) setTip(null);
    else if (span) showTip(index, span, true);
  };

  const shownTip = tip && tip.key === key ? tip : null;
  const tipToken = shownTip ? tokenAt(layout, shownTip.index) : undefined;
  const place = shownTip
    ? tooltipPlace({ left: shownTip.x, right: shownTip.x, top: shownTip.top, bottom: shownTip.bottom })
    : null;

  const perPage = columnsPerPage(W);
  const flowStyle = useMemo(
    () => ({
      fontSize: `${zoom}px`,
      lineHeight: readings ? '2.05' : '1.5',
      columnCount: String(perPage),
      columnGap: `${COLUMN_GAP}px`,
      height: `${size.h}px`,
      '--reading-size': `${readingSize(zoom)}px`,
    }),
    [zoom, readings, perPage, size.h],
  );
  const offset = pageOffset(shown, W);

  return (
    <section class="desk-reader" aria-label={L.desk.reader} data-testid="desk-reader">
      <header class="desk-reader-head">
        <span class="desk-reader-label">{L.desk.reader}</span>
        <h1 class="desk-reader-title">{title || L.untitled}</h1>
        <button
          type="button"
          role="switch"
          aria-checked={readings}
          class={readings ? 'desk-reader-switch on' : 'desk-reader-switch'}
          onClick={() => setReadings((r) => !r)}
        >
          {L.desk.readings}
        </button>
        <span class="desk-reader-zoom">{zoom}px</span>
        <button
          type="button"
          class="desk-reader-btn"
          title={L.desk.smaller}
          aria-label={L.desk.smaller}
          onClick={() => onZoom(-4)}
        >
          −
        </button>
        <button
          type="button"
          class="desk-reader-btn"
          title={L.desk.larger}
          aria-label={L.desk.larger}
          onClick={() => onZoom(4)}
        >
          +
        </button>
        <span class="desk-reader-count" data-testid="reader-page" aria-live="polite">
          {shown + 1} / {count}
        </span>
        <button
          type="button"
          class="desk-reader-btn"
          title={L.desk.closeReader}
          aria-label={L.desk.closeReader}
          onClick={() => act('close')}
        >
          ×
        </button>
      </header>
      <div class="desk-reader-card">
        <div class="desk-reader-area" ref={areaRef}>
          {empty ? (
            <p class="desk-reader-empty">{L.desk.readerEmpty}</p>
          ) : W > 0 ? (
            <GlyphBlocks
              layout={layout}
              class="desk-reader-flow"
              colorByGroup={colorFont}
              eink={eink}
              readings={readings}
              selected={shownTip ? shownTip.index : null}
              onToken={onToken}
              onPointerOver={onOver}
              onPointerOut={onOut}
              style={{ ...flowStyle, transform: `translateX(${-offset}px)` }}
            />
          ) : null}
        </div>
        <div
          class={shown > 0 ? 'desk-reader-edge left can' : 'desk-reader-edge left'}
          aria-hidden="true"
          onClick={() => shown > 0 && act('prev')}
        />
        <div
          class={shown < count - 1 ? 'desk-reader-edge right can' : 'desk-reader-edge right'}
          aria-hidden="true"
          onClick={() => shown < count - 1 && act('next')}
        />
      </div>
      <p class="desk-reader-keys">{L.desk.readerKeys}</p>
      {shownTip && tipToken && place && (
        <div
          class={`desk-reader-tip ${place.below ? 'below' : 'above'}${shownTip.pinned ? ' pinned' : ''}`}
          role={shownTip.pinned ? 'dialog' : 'tooltip'}
          aria-label={tipToken.latin}
          style={{ left: `${place.x}px`, top: `${place.y}px` }}
        >
          <span class="desk-reader-tip-glyph" style={{ fontFamily: GLYPH_FACE }}>
            {tipToken.g}
          </span>
          <span class="desk-reader-tip-text">
            <span class="desk-reader-tip-latin">{tipToken.latin}</span>
            {zitaDetails(tipToken, L.desk.kCoda) && (
              <span class="desk-reader-tip-place">{zitaDetails(tipToken, L.desk.kCoda)}</span>
            )}
          </span>
          {shownTip.pinned && (
            <button
              type="button"
              class="desk-reader-practice"
              onClick={() => {
                cancelHover();
                onPractice({ g: tipToken.g, latin: tipToken.latin, cp: tipToken.cp });
              }}
            >
              {L.desk.practiceLearn} →
            </button>
          )}
        </div>
      )}
    </section>
  );
}

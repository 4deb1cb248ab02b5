/**
 * The desktop reader: the current document as Mandombe laid out in pages like a book. Each page is an
 * element of its own, one or two columns of the area's size, side by side on a strip; turning a page
 * only moves the view (the area's scroll offset), restyling and laying out nothing. Pages are found a
 * few at a time, each frame, so the first page shows at once however long the text. The text is paged again only when it, the zoom, the readings switch, the glyph font or
 * the area's size changes.
 */
import { Component } from 'preact';
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'preact/hooks';
import type { Strings } from '../app/strings';
import { glyphFontLoaded, holdsGlyphFace, loadGlyphFont } from '../app/glyphFont';
import { GLYPH_FACE } from '../app/theme';
import { GlyphBlocks, tokenIndexAt, useBlockLayout } from '../write/GlyphBlocks';
import { tokenAt, type BlockLayout } from '../write/blocks';
import {
  COLUMN_GAP,
  HOVER_MS,
  columnsPerPage,
  layoutKey,
  pageCount,
  pageOffset,
  pageSlice,
  pageStarts,
  firstProbe,
  probeLength,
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

/** Where the pages found so far begin (token indices), and how many tokens the page being found is given. */
interface Paging {
  /** Everything the pages depend on; a change starts the paging again. */
  basis: string;
  layout: BlockLayout;
  starts: number[];
  probe: number;
  done: boolean;
}

const lineHeightOf = (readings: boolean) => (readings ? 2.05 : 1.5);

/** Time the paging may take in one frame, in ms. */
const PAGING_BUDGET_MS = 8;

interface PageProps {
  p: number;
  slice: BlockLayout;
  W: number;
  H: number;
  zoom: number;
  readings: boolean;
  perPage: number;
  colorFont: boolean;
  eink: boolean;
  /** The token under the tooltip, when it is on this page; else null. */
  selected: number | null;
}

/** One page: drawn again only when its tokens or its share of the props change, never by a turn. */
class ReaderPage extends Component<PageProps> {
  override shouldComponentUpdate(next: PageProps): boolean {
    const p = this.props;
    return (Object.keys(next) as (keyof PageProps)[]).some((k) => next[k] !== p[k]);
  }

  override render({ p, slice, W, H, zoom, readings, perPage, colorFont, eink, selected }: PageProps) {
    return (
      <GlyphBlocks
        layout={slice}
        class="desk-reader-page"
        data-p={p}
        colorByGroup={colorFont}
        eink={eink}
        readings={readings}
        selected={selected}
        style={{
          left: `${pageOffset(p, W)}px`,
          width: `${W}px`,
          height: `${H}px`,
          fontSize: `${zoom}px`,
          lineHeight: String(lineHeightOf(readings)),
          columnCount: String(perPage),
          columnGap: `${COLUMN_GAP}px`,
          '--reading-size': `${readingSize(zoom)}px`,
        }}
      />
    );
  }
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
  const [size, setSize] = useState({ w: 0, h: 0 });
  const [fontGen, setFontGen] = useState(0);
  const [tip, setTip] = useState<Tooltip | null>(null);
  const hoverTimer = useRef<number | null>(null);

  const cancelHover = useCallback(() => {
    if (hoverTimer.current !== null) window.clearTimeout(hoverTimer.current);
    hoverTimer.current = null;
  }, []);

  const W = size.w;
  const H = size.h;
  const key = layoutKey(zoom, readings, W, latin.length);
  const empty = layout.tokenCount === 0;

  // The pages found so far. A change of what they depend on starts again from the first page.
  const basis = `${key}|${H}|${fontGen}`;
  const fresh = useMemo<Paging>(
    () => ({
      basis,
      layout,
      starts: [0],
      probe: firstProbe(W, H, zoom, lineHeightOf(readings)),
      done: false,
    }),
    [basis, layout], // the basis holds the sizes, zoom and readings
  );
  const [paging, setPaging] = useState<Paging>(fresh);
  const current = paging.basis === basis && paging.layout === layout ? paging : fresh;
  const counting = !empty && W > 0 && !current.done;
  const count = empty || W === 0 ? 1 : current.starts.length;
  const shown = shownPage(requested, count);
  const offset = pageOffset(shown, W);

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

  // The glyph font changes every width: count the pages again once it has loaded. Other faces loading
  // (or failing to, with no network) change nothing here, and neither does a font that was already in.
  useEffect(() => {
    let live = true;
    const again = () => live && setFontGen((n) => n + 1);
    if (!glyphFontLoaded()) void loadGlyphFont().then((ok) => ok && again());
    const fonts = typeof document !== 'undefined' ? document.fonts : undefined;
    const onLoaded = (e: Event) => {
      if (holdsGlyphFace((e as FontFaceSetLoadEvent).fontfaces ?? [])) again();
    };
    fonts?.addEventListener?.('loadingdone', onLoaded);
    return () => {
      live = false;
      fonts?.removeEventListener?.('loadingdone', onLoaded);
    };
  }, []);

  // Any change of layout hides the tooltip and cancels a pending hover.
  useEffect(() => {
    cancelHover();
  }, [key, size.h, cancelHover]);

  // The page being found is measured once it is laid out: the first token past its columns begins the
  // next page. Within a frame's budget the next page is found at once; past it, in the next frame.
  const flowRef = useRef<HTMLDivElement>(null);
  const budgetFrom = useRef(0);
  useLayoutEffect(() => {
    if (!counting) return;
    const { starts, probe } = current;
    const p = starts.length - 1;
    const page = flowRef.current?.querySelector(`[data-p="${p}"]`);
    if (!page) return;
    const total = layout.tokenCount;
    const from = starts[p]!;
    const spans = page.querySelectorAll('[data-i]');
    const left = page.getBoundingClientRect().left;
    const found = pageStarts(
      spans.length,
      (i) => pageCount(spans[i]!.getBoundingClientRect().left - left, W) - 1,
    );
    const reachedEnd = from + probe >= total;
    let next: Paging;
    if (found.length === 0 && !reachedEnd) next = { ...current, probe: probe * 2 };
    else {
      const more = [...starts, ...found.map((k) => from + k)];
      const perPage = more.length > 1 ? more[more.length - 1]! / (more.length - 1) : probe;
      next = { ...current, starts: more, probe: probeLength(perPage), done: reachedEnd };
    }
    // The first page is drawn before any more are looked for.
    if (current !== fresh && performance.now() - budgetFrom.current < PAGING_BUDGET_MS) {
      setPaging(next);
      return;
    }
    const frame = requestAnimationFrame(() => {
      budgetFrom.current = performance.now();
      setPaging(next);
    });
    return () => cancelAnimationFrame(frame);
  }, [current, fresh, counting, layout, W]);

  // The page shown is brought into view by the area's scroll offset: moving the view this way restyles
  // and lays out nothing (a transform of the strip restyled every glyph on it). Any other scroll of the
  // area (a focused element brought into view) is undone.
  useLayoutEffect(() => {
    const area = areaRef.current;
    if (!area) return;
    const keep = () => {
      if (area.scrollLeft !== offset) area.scrollLeft = offset;
      if (area.scrollTop !== 0) area.scrollTop = 0;
    };
    keep();
    area.addEventListener('scroll', keep);
    return () => area.removeEventListener('scroll', keep);
  }, [offset, count]);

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
      setRequested(turnPage(action, shown, count, counting, requested));
    },
    [shown, count, counting, requested, onClose, cancelHover],
  );

  // The keys reach the latest page state: a key that comes right after a turn, before the effects of
  // that turn's redraw have run, turns on from the new page instead of repeating the old turn.
  const actNow = useRef(act);
  actNow.current = act;
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      const action = readerKeyAction(e, onControl(e.target));
      if (!action) return;
      e.preventDefault();
      actNow.current(action);
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);

  const showTip = useCallback(
    (index: number, span: Element, pinned: boolean) => {
      const r = span.getBoundingClientRect();
      setTip({ index, x: (r.left + r.right) / 2, top: r.top, bottom: r.bottom, key, pinned });
    },
    [key],
  );

  // The pages' own layouts, kept while the text is the same so that a page keeps its tokens.
  const slices = useRef<{ layout: BlockLayout; byRange: Map<string, BlockLayout> } | null>(null);
  if (slices.current?.layout !== layout) slices.current = { layout, byRange: new Map() };
  const sliceOf = (from: number, to: number): BlockLayout => {
    const byRange = slices.current!.byRange;
    const k = `${from}-${to}`;
    let slice = byRange.get(k);
    if (!slice) byRange.set(k, (slice = pageSlice(layout, from, to)));
    return slice;
  };
  const pages: BlockLayout[] = [];
  if (!empty && W > 0) {
    const { starts, probe, done } = current;
    for (let p = 0; p < starts.length; p++) {
      const last = p === starts.length - 1;
      const to = !last
        ? starts[p + 1]!
        : done
          ? layout.tokenCount
          : Math.min(layout.tokenCount, starts[p]! + probe);
      pages.push(sliceOf(starts[p]!, to));
    }
  }

  /** The whole-text index of the token drawn by `target`, or -1. */
  const indexAt = (target: EventTarget | null): number => {
    const page = (target as Element | null)?.closest?.('[data-p]');
    const slice = page ? pages[Number(page.getAttribute('data-p'))] : undefined;
    return slice ? tokenIndexAt(slice, target) : -1;
  };
  const spanOf = (target: EventTarget | null) => (target as Element | null)?.closest?.('[data-i]') ?? null;

  const onOver = (e: PointerEvent) => {
    if (e.pointerType !== 'mouse') return;
    const index = indexAt(e.target);
    if (index < 0 || index === indexAt(e.relatedTarget)) return;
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
    const index = indexAt(e.target);
    if (index < 0 || index === indexAt(e.relatedTarget)) return;
    cancelHover();
    setTip((t) => (t && t.index === index && !t.pinned ? null : t));
  };

  const onClick = (e: MouseEvent) => {
    const index = indexAt(e.target);
    if (tokenAt(layout, index)?.kind !== 'zita') return;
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
  const selected = shownTip ? shownTip.index : null;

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
        <span
          class="desk-reader-count"
          data-testid="reader-page"
          aria-live="polite"
          aria-busy={counting ? 'true' : 'false'}
        >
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
            <div
              ref={flowRef}
              class="desk-reader-flow"
              onPointerOver={onOver}
              onPointerOut={onOut}
              onClick={onClick}
            >
              {pages.map((slice, p) => {
                const first = slice.blocks[0]?.tokenStart ?? 0;
                const sel = selected !== null && selected >= first && selected < first + slice.tokenCount;
                return (
                  <ReaderPage
                    key={p}
                    p={p}
                    slice={slice}
                    W={W}
                    H={H}
                    zoom={zoom}
                    readings={readings}
                    perPage={perPage}
                    colorFont={colorFont}
                    eink={eink}
                    selected={sel ? selected : null}
                  />
                );
              })}
            </div>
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

/**
 * LongTextArea: THE text area for a whole document (the Write screen's Latin field, the Read box, the
 * desktop editor's Latin source). Up to `WHOLE_UP_TO` characters it is a plain text area holding the
 * whole text. Beyond that it edits a window of whole paragraphs around the caret (app/textWindow.ts)
 * and shows the paragraphs before and after the window as plain blocks in the same font, so a key lays
 * out a few thousand characters instead of the whole text, and a paste of a book lays out what is seen.
 *
 * The outer element carries the look of the box (border, padding, font, scrolling); the text area
 * inside it has none of its own, so the blocks and the text area wrap their lines alike.
 *
 * The text area itself stands for the whole text: its `value`, `textLength`, `selectionStart`,
 * `selectionEnd`, `setSelectionRange`, `setRangeText` and `select` work in whole-text offsets and move
 * the window where they need it, so callers, scripts and tests use it as a plain text area (`areaRef`
 * gives it). `onText` gets the whole text after every edit. A click on a block puts the caret there;
 * Ctrl+A selects the whole text, Ctrl+Home and Ctrl+End go to its start and end.
 *
 * Known limits of a long text: the browser's own undo does not reach back past the last move of the
 * window, and a mouse drag selects within the window.
 */
import {
  Component,
  type CSSProperties,
  type Ref,
  type TargetedKeyboardEvent,
  type TextareaHTMLAttributes,
} from 'preact';
import { useImperativeHandle, useLayoutEffect, useMemo, useReducer, useRef } from 'preact/hooks';
import {
  WHOLE_UP_TO,
  chunksOf,
  joinWindow,
  shownChunkText,
  windowAfterChange,
  windowAround,
  windowServes,
  type TextChunk,
  type TextWindow,
} from './textWindow';

/** Whether the page sizes text areas to their content itself. */
const sizesItself = typeof CSS !== 'undefined' && CSS.supports?.('field-sizing', 'content') === true;

type AreaProps = Omit<
  TextareaHTMLAttributes<HTMLTextAreaElement>,
  'value' | 'onInput' | 'class' | 'style' | 'ref' | 'children'
>;

export interface LongTextAreaProps extends AreaProps {
  value: string;
  /** The whole text after an edit, and the event that made it. */
  onText: (text: string, e: Event) => void;
  /** The text area, which answers in whole-text terms (see above). */
  areaRef?: Ref<HTMLTextAreaElement>;
  /** Class of the outer element, which carries the box's look. */
  class?: string;
  /** Classes of the text area itself, beside `lt-area`. */
  areaClass?: string;
  /** Style of the outer element (the font: the text area takes it over). */
  boxStyle?: CSSProperties;
  /** A character's average width in em, for the room blocks not yet laid out are given. */
  charWidthEm?: number;
}

export function LongTextArea({
  value,
  onText,
  areaRef,
  class: cls,
  areaClass,
  boxStyle,
  charWidthEm = 0.6,
  placeholder,
  onKeyDown,
  onKeyUp,
  ...areaProps
}: LongTextAreaProps) {
  const ta = useRef<HTMLTextAreaElement>(null);
  const box = useRef<HTMLDivElement>(null);
  const [, redraw] = useReducer((n: number) => n + 1, 0);
  const c = useMemo(() => new WindowedText(value, () => redraw(0)), []);
  c.onText = onText;
  c.take(value);

  useImperativeHandle(areaRef, () => ta.current!, []);

  useLayoutEffect(() => {
    const el = ta.current;
    if (!el) return;
    c.attach(el);
    // How many characters a line holds, for the room of blocks not yet laid out: measured when the
    // box is first shown and when its width changes, never at a key.
    const measure = () => {
      const px = parseFloat(getComputedStyle(el).fontSize) || 16;
      const perLine = Math.max(8, Math.floor(el.clientWidth / (px * charWidthEm)));
      if (el.clientWidth > 0 && perLine !== c.perLine) {
        c.perLine = perLine;
        redraw(0);
      }
    };
    measure();
    const watch = typeof ResizeObserver === 'function' ? new ResizeObserver(measure) : null;
    watch?.observe(el);
    return () => {
      watch?.disconnect();
      c.detach();
    };
  }, []);

  // The text area shows the window; a change from outside (a new document, a board key) lands here.
  useLayoutEffect(() => c.sync());

  const keyDown = (e: TargetedKeyboardEvent<HTMLTextAreaElement>) => {
    (onKeyDown as ((e: TargetedKeyboardEvent<HTMLTextAreaElement>) => void) | undefined)?.(e);
    if (e.defaultPrevented || c.text.length <= WHOLE_UP_TO) return;
    const mod = (e.ctrlKey || e.metaKey) && !e.altKey;
    if (mod && !e.shiftKey && (e.key === 'a' || e.key === 'A')) {
      e.preventDefault();
      c.select(0, c.text.length);
      return;
    }
    if (mod && (e.key === 'Home' || e.key === 'End')) {
      e.preventDefault();
      const to = e.key === 'Home' ? 0 : c.text.length;
      const from = e.shiftKey ? c.selection()[0] : to;
      c.select(Math.min(from, to), Math.max(from, to), to < from ? 'backward' : 'forward');
      (to === 0 ? box.current?.firstElementChild : box.current?.lastElementChild)?.scrollIntoView({
        block: to === 0 ? 'start' : 'end',
      });
      return;
    }
    // After the key has moved the caret.
    setTimeout(() => c.check(), 0);
  };

  /** A press on a block outside the window puts the caret (or, with Shift, the selection end) there. */
  const onBoxDown = (e: MouseEvent) => {
    const el = ta.current;
    const target = e.target as Element | null;
    if (!el || !target || e.button !== 0 || target === el) return;
    const chunk = target.closest<HTMLElement>('.lt-chunk');
    let at: number;
    if (chunk) {
      const from =
        chunk.dataset.end === undefined
          ? Number(chunk.dataset.at)
          : c.text.length - Number(chunk.dataset.end);
      at = from + Math.min(offsetAtPoint(chunk, e.clientX, e.clientY), Number(chunk.dataset.len));
    } else {
      // The box's own padding, or the room below the text: there, the end of the text.
      e.preventDefault();
      const last = box.current?.lastElementChild?.getBoundingClientRect();
      el.focus({ preventScroll: true });
      if (!last || e.clientY < last.bottom) return;
      at = c.text.length;
    }
    e.preventDefault();
    const a = e.shiftKey ? c.selection()[0] : at;
    el.focus({ preventScroll: true });
    c.select(Math.min(a, at), Math.max(a, at));
  };

  const before = useChunks(c.text, 0, c.win.start - 1, c.perLine, c.win.start > 0);
  const after = useChunks(c.text, c.win.end + 1, c.text.length, c.perLine, c.win.end < c.text.length);

  return (
    <div class={`lt${cls ? ` ${cls}` : ''}`} style={boxStyle} ref={box} onMouseDown={onBoxDown}>
      {before.map((chunk, i) => (
        <Chunk key={`b${i}`} chunk={chunk} />
      ))}
      <textarea
        {...areaProps}
        ref={ta}
        class={areaClass ? `lt-area ${areaClass}` : 'lt-area'}
        rows={1}
        placeholder={c.text === '' ? placeholder : undefined}
        onInput={(e) => c.takeInput(e)}
        onKeyDown={keyDown}
        onKeyUp={(e) => {
          (onKeyUp as ((e: TargetedKeyboardEvent<HTMLTextAreaElement>) => void) | undefined)?.(e);
          c.check();
        }}
        onMouseUp={() => c.check()}
        onFocus={() => c.check()}
      />
      {after.map((chunk, i) => (
        <Chunk key={`a${after.length - i}`} chunk={chunk} end={c.text.length} />
      ))}
    </div>
  );
}

/** The text area's own accessors, which see the window only. */
const NATIVE = (() => {
  if (typeof HTMLTextAreaElement === 'undefined') return null;
  const p = HTMLTextAreaElement.prototype;
  const d = (name: string) => Object.getOwnPropertyDescriptor(p, name)!;
  return {
    value: d('value'),
    start: d('selectionStart'),
    end: d('selectionEnd'),
    setSelectionRange: p.setSelectionRange,
    setRangeText: p.setRangeText as (text: string, start: number, end: number, mode?: SelectionMode) => void,
  };
})();

/**
 * The whole text and its window in one text area. While the text is longer than the window, the
 * text area's `value`, `selectionStart`, `selectionEnd`, `textLength`, `setSelectionRange`,
 * `setRangeText` and `select` work on the whole text (own properties of that element, in the page's
 * own scripts; the browser's editing is unchanged), so the code around it uses it as the plain text
 * area it stands for. A short text is in the text area whole, which is then left as it is.
 */
class WindowedText {
  text: string;
  win: TextWindow;
  perLine = 40;
  el: HTMLTextAreaElement | null = null;
  private long = false;
  onText: (text: string, e: Event) => void = () => {};

  constructor(
    text: string,
    private readonly moved: () => void,
  ) {
    this.text = text;
    this.win = windowAround(text, text.length);
  }

  /** A value from the component's caller. */
  take(value: string) {
    if (value === this.text) return;
    this.win = windowAfterChange(this.text, value, this.win);
    this.text = value;
  }

  private get inside(): string {
    return this.el ? (NATIVE!.value.get!.call(this.el) as string) : '';
  }

  private set inside(v: string) {
    if (!this.el) return;
    NATIVE!.value.set!.call(this.el, v);
    if (!sizesItself) fit(this.el);
  }

  /** Puts the window's text in the text area if it is not there. */
  sync() {
    const want = this.text.slice(this.win.start, this.win.end);
    if (this.el && this.inside !== want) this.inside = want;
    this.standIn();
  }

  /** The text area stands for the whole text while it holds a window of it, and only then. */
  private standIn() {
    const el = this.el;
    const long = el !== null && this.text.length > WHOLE_UP_TO;
    if (!el || long === this.long) return;
    this.long = long;
    if (long) defineWhole(el, this);
    else for (const name of WHOLE_NAMES) delete (el as unknown as Record<string, unknown>)[name];
  }

  selection(): [number, number] {
    const el = this.el;
    if (!el) return [this.text.length, this.text.length];
    const s = NATIVE!.start.get!.call(el) as number;
    const e = NATIVE!.end.get!.call(el) as number;
    return [this.win.start + s, this.win.start + e];
  }

  /** Selects [from, to] of the whole text, moving the window there if it does not serve it. */
  select(from: number, to: number, direction?: 'forward' | 'backward' | 'none') {
    const len = this.text.length;
    const a = Math.max(0, Math.min(len, Math.trunc(from) || 0));
    const b = Math.max(a, Math.min(len, Math.trunc(to) || 0));
    if (!windowServes(this.text, this.win, a, b)) this.move(windowAround(this.text, a, b));
    if (this.el) NATIVE!.setSelectionRange.call(this.el, a - this.win.start, b - this.win.start, direction);
  }

  private move(w: TextWindow) {
    if (w.start === this.win.start && w.end === this.win.end) return;
    this.win = w;
    this.inside = this.text.slice(w.start, w.end);
    this.moved();
  }

  /** Moves the window to the selection if it no longer serves it. */
  check() {
    if (!this.el) return;
    const [a, b] = this.selection();
    if (windowServes(this.text, this.win, a, b)) return;
    const direction = this.el.selectionDirection as 'forward' | 'backward' | 'none';
    this.select(a, b, direction);
  }

  /** The text area's text changed: typing, a paste, an edit command. */
  takeInput(e: Event) {
    this.absorb();
    this.onText(this.text, e);
    this.check();
  }

  /** Takes what the text area holds as the window's new text. */
  private absorb() {
    const inside = this.inside;
    const grew = inside.length >= this.win.end - this.win.start;
    this.text = joinWindow(this.text, this.win, inside);
    this.win = { start: this.win.start, end: this.win.start + inside.length };
    if (!sizesItself && this.el) fit(this.el, grew);
    this.standIn();
  }

  /** A script set the whole value: the caret goes to its end, as in a plain text area. */
  setWhole(v: string) {
    this.text = v;
    this.win = windowAround(v, v.length);
    this.inside = v.slice(this.win.start, this.win.end);
    this.standIn();
    this.moved();
  }

  rangeText(text: string, start?: number, end?: number, mode?: SelectionMode) {
    const [s0, e0] = this.selection();
    const a = start === undefined ? s0 : Math.max(0, Math.min(this.text.length, start));
    const b = end === undefined ? e0 : Math.max(a, Math.min(this.text.length, end));
    if (!(a >= this.win.start && b <= this.win.end)) {
      this.move(windowAround(this.text, Math.min(a, s0), Math.max(b, e0)));
    }
    NATIVE!.setRangeText.call(this.el!, text, a - this.win.start, b - this.win.start, mode ?? 'preserve');
    this.absorb();
  }

  /**
   * Edits the text area would get wrong or slowly: a paste or drop of a long text goes straight into
   * the whole text, so the text area never lays it all out; and a selection of the whole window of a
   * longer text (which a person cannot make: the window moves away from the selection's ends first)
   * is what `select()` of the text area's own (a script's "select all") makes, so it stands for the
   * whole text.
   */
  private onBeforeInput = (e: InputEvent) => {
    const el = this.el;
    if (!el || !(e.inputType.startsWith('insert') || e.inputType.startsWith('delete'))) return;
    const len = this.inside.length;
    const wholeWindow =
      len > 0 &&
      this.win.end - this.win.start < this.text.length &&
      NATIVE!.start.get!.call(el) === 0 &&
      NATIVE!.end.get!.call(el) === len;
    const pasted = e.inputType === 'insertFromPaste' || e.inputType === 'insertFromDrop';
    const data = e.inputType.startsWith('delete')
      ? ''
      : (e.data ?? e.dataTransfer?.getData('text/plain') ?? null);
    if (data === null) return;
    if (!wholeWindow && !(pasted && this.text.length + data.length > WHOLE_UP_TO)) return;
    e.preventDefault();
    const [from, to] = wholeWindow ? [0, this.text.length] : this.selection();
    this.text = this.text.slice(0, from) + data + this.text.slice(to);
    const at = from + data.length;
    this.win = windowAround(this.text, at);
    this.sync();
    NATIVE!.setSelectionRange.call(el, at - this.win.start, at - this.win.start);
    this.moved();
    this.onText(this.text, e);
  };

  attach(el: HTMLTextAreaElement) {
    this.el = el;
    el.addEventListener('beforeinput', this.onBeforeInput);
    this.sync();
  }

  detach() {
    const el = this.el;
    if (!el) return;
    el.removeEventListener('beforeinput', this.onBeforeInput);
    this.text = '';
    this.standIn();
    this.el = null;
  }
}

const WHOLE_NAMES = [
  'value',
  'textLength',
  'selectionStart',
  'selectionEnd',
  'setSelectionRange',
  'setRangeText',
  'select',
];

/** Makes `el` answer for the whole text of `w`. */
function defineWhole(el: HTMLTextAreaElement, w: WindowedText) {
  Object.defineProperties(el, {
    value: { configurable: true, get: () => w.text, set: (v: unknown) => w.setWhole(String(v ?? '')) },
    textLength: { configurable: true, get: () => w.text.length },
    selectionStart: {
      configurable: true,
      get: () => w.selection()[0],
      set: (v: number) => w.select(v, Math.max(v, w.selection()[1])),
    },
    selectionEnd: {
      configurable: true,
      get: () => w.selection()[1],
      set: (v: number) => w.select(Math.min(v, w.selection()[0]), v),
    },
    setSelectionRange: {
      configurable: true,
      value: (a: number, b: number, dir?: 'forward' | 'backward' | 'none') => w.select(a, b, dir),
    },
    setRangeText: {
      configurable: true,
      value: (text: string, a?: number, b?: number, mode?: SelectionMode) => w.rangeText(text, a, b, mode),
    },
    select: { configurable: true, value: () => w.select(0, w.text.length) },
  });
}

/** The blocks of [from, to), kept while that part of the text and the line length stay the same. */
function useChunks(text: string, from: number, to: number, perLine: number, any: boolean): TextChunk[] {
  const memo = useRef<{ part: string; from: number; perLine: number; chunks: TextChunk[] } | null>(null);
  if (!any) return [];
  const part = text.slice(from, to);
  const m = memo.current;
  if (m && m.part === part && m.perLine === perLine) {
    if (m.from === from) return m.chunks;
    const shift = from - m.from;
    m.chunks = m.chunks.map((c) => ({ ...c, at: c.at + shift }));
    m.from = from;
    return m.chunks;
  }
  const chunks = chunksOf(text, from, to, perLine);
  memo.current = { part, from, perLine, chunks };
  return chunks;
}

interface ChunkProps {
  chunk: TextChunk;
  /** For a block after the window: the text's length, so that the block's place is given from the end. */
  end?: number;
}

/**
 * A block of the text outside the window. A block before the window gives its place from the text's
 * start (`data-at`), one after it from the text's end (`data-end`): typing in the window changes
 * neither, so no block is drawn again for a key.
 */
class Chunk extends Component<ChunkProps> {
  override shouldComponentUpdate(next: ChunkProps): boolean {
    const a = this.props;
    return (
      next.chunk.text !== a.chunk.text ||
      next.chunk.lines !== a.chunk.lines ||
      place(next) !== place(a) ||
      (next.end === undefined) !== (a.end === undefined)
    );
  }

  override render(props: ChunkProps) {
    const { chunk, end } = props;
    return (
      <div
        class="lt-chunk"
        data-at={end === undefined ? chunk.at : undefined}
        data-end={end === undefined ? undefined : place(props)}
        data-len={chunk.text.length}
        style={{ '--lt-lines': String(chunk.lines) } as unknown as CSSProperties}
      >
        {shownChunkText(chunk.text)}
      </div>
    );
  }
}

const place = ({ chunk, end }: ChunkProps) => (end === undefined ? chunk.at : end - chunk.at);

/** The offset in `el`'s text nearest to the point (x, y). */
function offsetAtPoint(el: HTMLElement, x: number, y: number): number {
  const doc = el.ownerDocument as Document & {
    caretPositionFromPoint?: (x: number, y: number) => { offsetNode: Node; offset: number } | null;
  };
  let node: Node | null = null;
  let offset = 0;
  if (typeof doc.caretPositionFromPoint === 'function') {
    const p = doc.caretPositionFromPoint(x, y);
    if (p) ({ offsetNode: node, offset } = p);
  } else if (typeof doc.caretRangeFromPoint === 'function') {
    const r = doc.caretRangeFromPoint(x, y);
    if (r) ({ startContainer: node, startOffset: offset } = r);
  }
  if (!node || !el.contains(node)) return 0;
  return node.nodeType === Node.TEXT_NODE ? offset : 0;
}

/**
 * Sets a text area's height to its content's, where the style sheet cannot. After an edit that only
 * added text (`grew`) the content cannot have become shorter: the height changes only when the content
 * overflows, so a key lays out the text area alone instead of collapsing it, and the page around it,
 * first.
 */
export function fit(
  el: Pick<HTMLTextAreaElement, 'style' | 'scrollHeight' | 'clientHeight' | 'offsetHeight'>,
  grew = false,
) {
  if (grew && el.scrollHeight <= el.clientHeight) return;
  if (!grew) el.style.height = 'auto';
  el.style.height = `${el.scrollHeight + el.offsetHeight - el.clientHeight}px`;
}

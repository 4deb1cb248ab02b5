// @vitest-environment happy-dom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { pickStrings } from '../app/strings';
import { CONVERT_DELAY_MS, HandwritingPad, LatinTypingField } from './HandwritingPad';
import type { GroupResult, PenStroke, RecognizerModel } from './recognizer';

const L = pickStrings('en');

// The recogniser's reading is replaced by one that reports what it was given: one glyph per stroke,
// read as "s" followed by the stroke's number of points, with five guesses each.
const seen: PenStroke[][] = [];
vi.mock('./readHandwriting', () => ({
  readHandwriting: (_model: unknown, strokes: PenStroke[]): GroupResult[] => {
    seen.push(strokes);
    return strokes.map((s, i) => ({
      ranked: [0, 1, 2, 3, 4].map((k) => ({ glyph: `g${k}`, latin: `s${s.points.length}${'abcde'[k]}` })),
      pick: 0,
      spaceBefore: i > 0,
    }));
  },
}));

const MODEL = { candidates: [], masks: [] } as unknown as RecognizerModel;

function pad(model: Promise<RecognizerModel> = Promise.resolve(MODEL)) {
  const inserted: string[] = [];
  render(<HandwritingPad L={L} onInsert={(t) => inserted.push(t)} loadModel={() => model} />);
  return { inserted, canvas: document.querySelector('canvas')! };
}
const main = () => document.querySelector<HTMLButtonElement>('.pad-main')!;
const chips = () => [...document.querySelectorAll('.pad-chip')].map((c) => c.getAttribute('aria-label'));
const flush = () => act(async () => void (await Promise.resolve()));
function draw(canvas: HTMLCanvasElement, id: number, xs: number[]) {
  fireEvent.pointerDown(canvas, { pointerId: id, clientX: xs[0], clientY: 10 });
  for (const x of xs.slice(1)) fireEvent.pointerMove(canvas, { pointerId: id, clientX: x, clientY: 10 });
}

beforeEach(() => {
  vi.useFakeTimers();
  seen.length = 0;
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe('HandwritingPad', () => {
  it('empty at first: the hint, "Draw a few zita first." and a disabled Convert', async () => {
    pad();
    await flush();
    expect(screen.getByText(L.handHint)).toBeTruthy();
    expect(screen.getByText(L.handEmpty)).toBeTruthy();
    expect(main().disabled).toBe(true);
    expect(main().textContent).toBe(L.handConvert);
  });

  it('converts 30 ms after the press; chips cycle through the guesses; Insert hands over the text and clears', async () => {
    const { canvas, inserted } = pad();
    await flush();
    draw(canvas, 1, [10, 20, 30]);
    fireEvent.pointerUp(canvas, { pointerId: 1 });
    draw(canvas, 1, [200]);
    fireEvent.pointerUp(canvas, { pointerId: 1 });
    fireEvent.click(main());
    expect(main().disabled).toBe(true);
    act(() => void vi.advanceTimersByTime(CONVERT_DELAY_MS - 1));
    expect(chips()).toEqual([]);
    act(() => void vi.advanceTimersByTime(1));
    expect(chips()).toEqual(['s3a', 's1a']);
    for (let i = 0; i < 5; i++) fireEvent.click(document.querySelectorAll('.pad-chip')[1]!);
    expect(chips()).toEqual(['s3a', 's1a']);
    fireEvent.click(document.querySelectorAll('.pad-chip')[1]!);
    expect(chips()).toEqual(['s3a', 's1b']);
    expect(main().textContent).toBe(L.handInsert);
    fireEvent.click(main());
    expect(inserted).toEqual(['s3a s1b']);
    expect(chips()).toEqual([]);
    expect(screen.getByText(L.handEmpty)).toBeTruthy();
  });

  it('a conversion asked for before the model is ready shows busy and runs once it arrives', async () => {
    let deliver: (m: RecognizerModel) => void = () => {};
    const { canvas } = pad(new Promise((r) => (deliver = r)));
    draw(canvas, 1, [10, 20]);
    fireEvent.pointerUp(canvas, { pointerId: 1 });
    fireEvent.click(main());
    expect(document.querySelector('.pad')!.getAttribute('aria-busy')).toBe('true');
    act(() => void vi.advanceTimersByTime(1000));
    expect(seen).toHaveLength(0);
    deliver(MODEL);
    await flush();
    act(() => void vi.advanceTimersByTime(CONVERT_DELAY_MS));
    expect(chips()).toEqual(['s2a']);
  });

  it('a stroke drawn while a conversion waits drops that conversion', async () => {
    const { canvas } = pad();
    await flush();
    draw(canvas, 1, [10]);
    fireEvent.pointerUp(canvas, { pointerId: 1 });
    fireEvent.click(main());
    draw(canvas, 1, [100, 110]);
    act(() => void vi.advanceTimersByTime(100));
    expect(chips()).toEqual([]);
    expect(main().disabled).toBe(false);
  });

  it.each([
    ['pointercancel', (c: HTMLCanvasElement) => fireEvent.pointerCancel(c, { pointerId: 1 })],
    ['lostpointercapture', (c: HTMLCanvasElement) => fireEvent.lostPointerCapture(c, { pointerId: 1 })],
    ['pointerleave', (c: HTMLCanvasElement) => fireEvent.pointerLeave(c, { pointerId: 1 })],
  ])('%s ends the stroke; a second pointer never extends it', async (_name, end) => {
    const { canvas } = pad();
    await flush();
    draw(canvas, 1, [10, 20]);
    fireEvent.pointerDown(canvas, { pointerId: 2, clientX: 300, clientY: 10 });
    fireEvent.pointerMove(canvas, { pointerId: 2, clientX: 310, clientY: 10 });
    end(canvas);
    fireEvent.pointerMove(canvas, { pointerId: 1, clientX: 30, clientY: 10 });
    fireEvent.click(main());
    act(() => void vi.advanceTimersByTime(CONVERT_DELAY_MS));
    expect(seen.at(-1)!.map((s) => s.points.map((p) => p.x))).toEqual([[10, 20]]);
  });

  it('✕ and ↶ take strokes away', async () => {
    const { canvas } = pad();
    await flush();
    draw(canvas, 1, [10]);
    fireEvent.pointerUp(canvas, { pointerId: 1 });
    draw(canvas, 1, [90]);
    fireEvent.pointerUp(canvas, { pointerId: 1 });
    fireEvent.click(screen.getByRole('button', { name: L.undo }));
    fireEvent.click(main());
    act(() => void vi.advanceTimersByTime(CONVERT_DELAY_MS));
    expect(chips()).toEqual(['s1a']);
    fireEvent.click(screen.getByRole('button', { name: L.clear }));
    expect(chips()).toEqual([]);
    expect(main().disabled).toBe(true);
  });
});

describe('LatinTypingField', () => {
  it('shows the text, reports every edit whole, and takes the focus when asked', () => {
    const changes: string[] = [];
    render(<LatinTypingField curLatin="mbote" onChange={(t) => changes.push(t)} L={L} autoFocus />);
    const box = screen.getByRole('textbox', { name: L.typeHint }) as HTMLTextAreaElement;
    expect(box.value).toBe('mbote');
    expect(document.activeElement).toBe(box);
    fireEvent.input(box, { target: { value: 'mbote mama' } });
    expect(changes).toEqual(['mbote mama']);
  });
});

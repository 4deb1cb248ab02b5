// @vitest-environment happy-dom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { DocStore } from '../app/docStore';
import { SettingsStore } from '../app/settingsStore';
import { pickStrings } from '../app/strings';
import { MemoryStorage } from '../app/testStorage';
import { transliterate } from '../script';
import { SHARE_STATUS_MS, WriteScreen } from './WriteScreen';

const L = pickStrings('en');

// The pad is tested on its own; here the recogniser stays out of the way (its model never arrives).
vi.mock('./recognizer', () => ({
  loadRecognizer: () => new Promise(() => {}),
  penPath: () => {},
  joinPicks: () => '',
}));
vi.mock('./readHandwriting', () => ({ readHandwriting: () => [] }));

function setup(entries: Record<string, string> = {}, width = 390) {
  Object.defineProperty(window, 'innerWidth', { configurable: true, value: width });
  const kv = new MemoryStorage({
    'velmora.docs': JSON.stringify([{ id: 'd7', title: 'T', latin: '', up: 1 }]),
    ...entries,
  });
  const docs = new DocStore(kv);
  const settings = new SettingsStore(kv);
  const writes = vi.spyOn(kv, 'setItem');
  render(<WriteScreen docs={docs} settings={settings} L={L} />);
  return { kv, docs, settings, writes };
}

const tap = (name: string) => fireEvent.click(screen.getByRole('button', { name }));
const glyphs = () =>
  [...document.querySelectorAll('[data-testid=write-glyphs] [data-i]')].map((s) => s.textContent).join('');
const info = () => document.querySelector('.write-info')!.textContent;
/** Lets the promise chain of a share settle. */
const settle = () =>
  act(async () => {
    for (let i = 0; i < 6; i++) await Promise.resolve();
  });
const sizePx = () => (document.querySelector('[data-testid=write-glyphs]') as HTMLElement).style.fontSize;

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('writing with the grid', () => {
  it('K then A writes ka; nasal, B, E writes mbe and turns nasal off; the pending zita shows meanwhile', () => {
    const { docs } = setup();
    tap('k');
    expect(document.querySelector('.write-pending')).not.toBeNull();
    expect(screen.getByRole('button', { name: 'k' }).getAttribute('aria-pressed')).toBe('true');
    tap('ka');
    expect(docs.cur().latin).toBe('ka');
    expect(document.querySelector('.write-pending')).toBeNull();
    tap(L.nasal);
    tap('nb');
    tap('mbe');
    expect(docs.cur().latin).toBe('kambe');
    expect(screen.getByRole('button', { name: L.nasal }).getAttribute('aria-pressed')).toBe('false');
    expect(glyphs()).toBe(
      transliterate('kambe')
        .map((t) => t.g)
        .join(''),
    );
    expect(document.querySelector('[data-testid=write-latin]')!.textContent).toBe('kambe');
  });

  it.each([
    ['ka', 'k'],
    ['matcha', 'match'],
    ['match', 'matc'],
    ['a😀', 'a'],
  ])('backspace on %j leaves %j', (text, want) => {
    const { docs } = setup({ 'velmora.docs': JSON.stringify([{ id: 'd1', title: '', latin: text, up: 1 }]) });
    tap(L.bksp);
    expect(docs.cur().latin).toBe(want);
  });

  it.each([
    ['no document stored', '[]'],
    ['an empty document', JSON.stringify([{ id: 'd7', title: '', latin: '', up: 1 }])],
  ])('backspace with %s changes and stores nothing', (_name, stored) => {
    const { docs, writes } = setup({ 'velmora.docs': stored });
    writes.mockClear();
    tap(L.bksp);
    expect(writes).not.toHaveBeenCalled();
    expect(docs.docs.length).toBe(JSON.parse(stored).length);
  });

  it('the two-vowel strip turns the ending into the chosen zita', () => {
    const { docs } = setup({
      'velmora.docs': JSON.stringify([{ id: 'd1', title: '', latin: 'mbote Ku', up: 1 }]),
    });
    tap('kue');
    expect(docs.cur().latin).toBe('mbote kue');
  });

  it('with no document stored, one letter creates a document holding it', () => {
    const { docs, kv } = setup({ 'velmora.docs': '[]' });
    tap('k');
    tap('ka');
    expect(docs.docs).toHaveLength(1);
    expect(docs.cur()).toMatchObject({ title: '', latin: 'ka' });
    expect(kv.json('velmora.docs')).toEqual(docs.docs);
  });

  it('with no document stored, a title creates a document', () => {
    const { docs } = setup({ 'velmora.docs': '[]' });
    fireEvent.input(document.querySelector('.write-title')!, { target: { value: 'Mbote' } });
    expect(docs.cur()).toMatchObject({ title: 'Mbote', latin: '' });
  });
});

describe('the Basa board and the window width', () => {
  const modeNames = () =>
    [...document.querySelectorAll('.write-mode')].map((b) => b.getAttribute('aria-label'));

  it('below 760 px the board is replaced by the grid and its button hidden; kb stays basa; widening brings it back', () => {
    const { settings } = setup({ 'velmora.kb': '"basa"' }, 1000);
    expect(document.querySelector('.basa')).not.toBeNull();
    expect(modeNames()).toEqual(L.kbNames);
    Object.defineProperty(window, 'innerWidth', { configurable: true, value: 700 });
    act(() => void window.dispatchEvent(new Event('resize')));
    expect(document.querySelector('.basa')).toBeNull();
    expect(document.querySelector('.grid-kb')).not.toBeNull();
    expect(modeNames()).toEqual(L.kbNames.slice(0, 3));
    expect(settings.kb).toBe('basa');
    Object.defineProperty(window, 'innerWidth', { configurable: true, value: 800 });
    act(() => void window.dispatchEvent(new Event('resize')));
    expect(document.querySelector('.basa')).not.toBeNull();
  });

  it('B then A on the board writes ba; KIKAKU and C writes dj', () => {
    const { docs } = setup({ 'velmora.kb': '"basa"' }, 1000);
    tap('b');
    fireEvent.click(screen.getByRole('button', { name: 'a' }));
    expect(docs.cur().latin).toBe('ba');
    fireEvent.click(screen.getAllByRole('button', { name: 'KIKAKU' })[0]!);
    tap('dj');
    expect(docs.cur().latin).toBe('badj');
  });

  it('a mode outside the list shows no input and no active mode', () => {
    const { settings } = setup();
    act(() => settings.setKb('morse'));
    expect([...document.querySelector('.write-panel')!.children].map((c) => c.className)).toEqual([
      'write-modes',
    ]);
    expect(document.querySelectorAll('.write-mode[aria-pressed=true]')).toHaveLength(0);
  });

  it('a mode button stores the choice and shows its input', () => {
    const { settings } = setup();
    fireEvent.click(screen.getByRole('button', { name: 'Latin typing' }));
    expect(settings.kb).toBe('type');
    expect(document.activeElement?.tagName).toBe('TEXTAREA');
  });
});

describe('Latin typing', () => {
  it('typing replaces the text and takes the focus when shown', () => {
    const { docs } = setup({ 'velmora.kb': '"type"' });
    const box = document.querySelector('textarea')!;
    expect(document.activeElement).toBe(box);
    fireEvent.input(box, { target: { value: 'kax' } });
    expect(docs.cur().latin).toBe('kax');
    expect(info()).toBe('56px · 2 mazita');
    expect(document.querySelectorAll('[data-testid=write-glyphs] .gb-flag')).toHaveLength(1);
  });
});

describe('size, colour, save state', () => {
  it.each([
    [24, '56px'],
    [60, '41px'],
    [200, '20px'],
  ])('a text of %i units is drawn at %s', (n, px) => {
    setup({ 'velmora.docs': JSON.stringify([{ id: 'd1', title: '', latin: 'a'.repeat(n), up: 1 }]) });
    expect(sizePx()).toBe(px);
  });

  it('the slider fixes the size as a number and shows AUTO; AUTO goes back to the automatic size', () => {
    const { settings, kv } = setup();
    const slider = screen.getByRole('slider', { name: L.fontSize }) as HTMLInputElement;
    expect(screen.queryByRole('button', { name: L.autoSize })).toBeNull();
    slider.value = '33';
    fireEvent.input(slider);
    expect(settings.writeFontSize).toBe(33);
    expect(kv.map.get('velmora.writeFontSize')).toBe('33');
    expect(sizePx()).toBe('33px');
    tap(L.autoSize);
    expect(kv.map.get('velmora.writeFontSize')).toBe('null');
    expect(sizePx()).toBe('56px');
  });

  it.each([
    ['"huge"', '56px', false],
    ['200', '64px', true],
    ['3', '20px', true],
  ])('a stored size of %s is drawn at %s', (stored, px, auto) => {
    setup({ 'velmora.writeFontSize': stored });
    expect(sizePx()).toBe(px);
    expect(screen.queryByRole('button', { name: L.autoSize }) !== null).toBe(auto);
  });

  it('COLOR toggles colouring by group', () => {
    const { settings } = setup();
    tap(L.colorFont);
    expect(settings.colorFont).toBe(true);
    expect(screen.getByRole('button', { name: L.colorFont }).getAttribute('aria-pressed')).toBe('true');
  });

  it('"Couldn\'t save" stays while the last write failed, never "Saved"', () => {
    const { kv } = setup();
    const shown = () => document.querySelector('[data-testid=save-state]')!.textContent;
    kv.quota = 0;
    tap('k');
    tap('ka');
    expect(shown()).toBe(L.notSaved);
    act(() => void vi.advanceTimersByTime(1000));
    expect(shown()).toBe(L.notSaved);
    kv.quota = Infinity;
    tap('k');
    tap('ka');
    expect(shown()).toBe(L.saving);
    act(() => void vi.advanceTimersByTime(1000));
    expect(shown()).toBe(L.saved);
  });
});

describe('Share', () => {
  it('an empty document shares an empty text titled Untitled; the copy shows Copied for 1800 ms', async () => {
    setup({ 'velmora.docs': JSON.stringify([{ id: 'd7', title: '', latin: '', up: 1 }]) });
    const writeText = vi.fn(() => Promise.resolve());
    Object.defineProperty(navigator, 'clipboard', { configurable: true, value: { writeText } });
    tap(L.share);
    expect(writeText).toHaveBeenCalledWith('');
    await settle();
    expect(screen.getByRole('button', { name: L.copied })).toBeTruthy();
    act(() => void vi.advanceTimersByTime(SHARE_STATUS_MS));
    expect(screen.getByRole('button', { name: L.share })).toBeTruthy();
  });

  it('a failed copy reads "Couldn\'t share"', async () => {
    setup({ 'velmora.docs': JSON.stringify([{ id: 'd1', title: 'x', latin: 'ka', up: 1 }]) });
    Object.defineProperty(navigator, 'clipboard', {
      configurable: true,
      value: { writeText: () => Promise.reject(new Error('no')) },
    });
    document.execCommand = () => false;
    tap(L.share);
    await settle();
    expect(screen.getByRole('button', { name: L.shareFailed })).toBeTruthy();
  });
});

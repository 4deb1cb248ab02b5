// @vitest-environment happy-dom
import { act, cleanup, fireEvent, render } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { DocStore } from '../app/docStore';
import { SettingsStore } from '../app/settingsStore';
import { pickStrings } from '../app/strings';
import { MemoryStorage } from '../app/testStorage';
import { toGlyphString } from '../script';
import { TranslateScreen } from './TranslateScreen';

const L = pickStrings('en');
const $ = (sel: string) => document.querySelector(sel);
const button = (name: string) =>
  [...document.querySelectorAll('button')].find((b) => b.textContent === name) as HTMLButtonElement;

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

function setup(model?: string) {
  const kv = new MemoryStorage({
    'velmora.docs': '[]',
    ...(model ? { 'velmora.model': JSON.stringify(model) } : {}),
  });
  const settings = new SettingsStore(kv, () => 0.5);
  const docs = new DocStore(kv);
  const onOpen = vi.fn();
  render(<TranslateScreen settings={settings} docs={docs} L={L} onOpenInWrite={onOpen} />);
  return { kv, settings, docs, onOpen };
}

describe('Translate pack', () => {
  it('installs from the card: progress in MB, then the translator; removing it brings the card back', () => {
    const { kv, settings } = setup();
    expect($('.trans-pack-title')!.textContent).toBe('Translation pack not installed');
    fireEvent.click(button('Download pack · 96 MB'));
    expect($('[data-testid="trans-downloading"]')!.textContent).toBe('Downloading pack0%0 of 96 MB');
    act(() => void vi.advanceTimersByTime(220 * 3));
    // three steps of 4 + 0.5 × 7 = 7.5
    expect($('.trans-pack-pct')!.textContent).toBe('23%');
    expect($('.trans-pack-mb')!.textContent).toBe('21.6 of 96 MB');
    expect(($('.trans-bar-fill') as HTMLElement).style.width).toBe('23%');
    act(() => void vi.advanceTimersByTime(220 * 20));
    expect(settings.model).toBe('ready');
    expect(kv.json('velmora.model')).toBe('ready');
    expect(button('Translate')).toBeDefined();
    act(() => settings.removeModel());
    expect($('.trans-pack-title')!.textContent).toBe('Translation pack not installed');
  });
});

describe('Translator', () => {
  it('translates the starting phrase into Kikongo, in glyphs and letters, flagging my', () => {
    setup('ready');
    expect(($('.trans-input') as HTMLTextAreaElement).value).toBe('Hello my friend');
    expect($('.trans-lang[aria-pressed="true"]')!.textContent).toBe('Kikongo');
    expect($('[data-testid="trans-result"]')).toBeNull();
    fireEvent.click(button('Translate'));
    expect($('[data-testid="trans-latin"]')!.textContent).toBe('mbote my nkundi');
    expect($('.trans-glyphs')!.textContent).toBe(toGlyphString('mbote my nkundi'));
    expect([...document.querySelectorAll('.trans-flag')].map((e) => e.textContent)).toEqual([
      'my — not in the on-device pack, left in English',
    ]);
  });

  it('keeps the result while the input is edited and clears it when another language is chosen', () => {
    setup('ready');
    fireEvent.click(button('Translate'));
    fireEvent.input($('.trans-input')!, { target: { value: 'water' } });
    expect($('[data-testid="trans-latin"]')!.textContent).toBe('mbote my nkundi');
    fireEvent.click(button('Lingala'));
    expect($('[data-testid="trans-result"]')).toBeNull();
    expect($('.trans-lang[aria-pressed="true"]')!.textContent).toBe('Lingala');
    fireEvent.click(button('Translate'));
    expect($('[data-testid="trans-latin"]')!.textContent).toBe('mai');
  });

  it('opens the result as a new current document titled from the input that made it', () => {
    const { docs, onOpen, kv } = setup('ready');
    fireEvent.click(button('Translate'));
    // Edited after translating: the title still comes from the translated input.
    fireEvent.input($('.trans-input')!, { target: { value: 'something else entirely' } });
    fireEvent.click(button('Open in Write →'));
    expect(onOpen).toHaveBeenCalledTimes(1);
    expect(docs.cur()).toMatchObject({ title: 'Kikongo — Hello my friend', latin: 'mbote my nkundi' });
    expect((kv.json('velmora.docs') as { title: string }[])[0]!.title).toBe('Kikongo — Hello my friend');
  });

  it('opens an empty document for an input that gives nothing', () => {
    const { docs } = setup('ready');
    fireEvent.input($('.trans-input')!, { target: { value: '42 !!' } });
    fireEvent.click(button('Translate'));
    expect($('[data-testid="trans-latin"]')!.textContent).toBe('');
    expect(document.querySelectorAll('.trans-flag')).toHaveLength(0);
    fireEvent.click(button('Open in Write →'));
    expect(docs.cur()).toMatchObject({ title: 'Kikongo — 42 !!', latin: '' });
  });
});

// @vitest-environment happy-dom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/preact';
import type { Window as HappyWindow } from 'happy-dom';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { AppRoot } from './AppRoot';
import { OPEN_READ_EVENT } from './frame';
import { RETRY_MS } from './pendingWrites';
import { createStores, type Stores } from './stores';
import { pickStrings } from './strings';
import { MemoryStorage } from './testStorage';

const made: Stores[] = [];
function stores(kv: MemoryStorage): Stores {
  const s = createStores(kv, window);
  made.push(s);
  return s;
}

beforeEach(() => {
  // The narrow frame: below 960 px the desktop workspace stays out of the way.
  (window as unknown as HappyWindow).happyDOM.setViewport({ width: 390, height: 844 });
  window.history.replaceState(null, '', '/');
});
afterEach(() => {
  cleanup();
  for (const s of made.splice(0))
    for (const store of [s.docs, s.settings, s.progress, s.conn]) store.dispose();
  document.documentElement.removeAttribute('data-theme');
  document.documentElement.removeAttribute('data-eink');
});

const shell = () => document.querySelector('.app-shell')!;

describe('AppRoot', () => {
  it('cards: blank text counts 0 mazita, empty title shows Untitled, delete acts at once', () => {
    const now = Date.now();
    const kv = new MemoryStorage({
      'velmora.docs': JSON.stringify([
        { id: 'd5', title: '', latin: '  \n  ', up: now },
        { id: 'd4', title: 'Three', latin: ' a  b c ', up: now - 36 * 3_600_000 },
      ]),
    });
    render(<AppRoot stores={stores(kv)} />);
    const cards = [...document.querySelectorAll('.doc-card')];
    expect(cards.map((c) => c.querySelector('.doc-meta')!.textContent)).toEqual([
      'now · 0 mazita',
      '2d · 3 mazita',
    ]);
    expect(cards[0]!.querySelector('.doc-title')!.textContent).toBe('Untitled');
    fireEvent.click(screen.getAllByRole('button', { name: 'Delete' })[0]!);
    expect(document.querySelectorAll('.doc-card')).toHaveLength(1);
    expect(document.querySelector('.docs-footer')!.textContent).toBe('1 documents · saved on this device');
    expect(kv.json('velmora.docs')).toEqual([
      { id: 'd4', title: 'Three', latin: ' a  b c ', up: now - 36 * 3_600_000 },
    ]);
  });

  it('opens Read from a valid #read= hash and removes it; ignores a broken one', () => {
    window.history.replaceState(null, '', '/p?q=1#read=mbote%20mama');
    render(<AppRoot stores={stores(new MemoryStorage())} />);
    expect(shell().getAttribute('data-screen')).toBe('read');
    expect((screen.getByTestId('read-text') as HTMLTextAreaElement).value).toBe('mbote mama');
    expect(window.location.hash).toBe('');
    expect(window.location.pathname + window.location.search).toBe('/p?q=1');
    cleanup();
    window.history.replaceState(null, '', '/#read=%ZZ');
    render(<AppRoot stores={stores(new MemoryStorage())} />);
    expect(shell().getAttribute('data-screen')).toBe('docs');
    expect(window.location.hash).toBe('#read=%ZZ');
  });

  it('velmora:openRead switches to Read', () => {
    render(<AppRoot stores={stores(new MemoryStorage())} />);
    act(() => {
      window.dispatchEvent(new CustomEvent(OPEN_READ_EVENT, { detail: 'kua' }));
    });
    expect(shell().getAttribute('data-screen')).toBe('read');
    expect((screen.getByTestId('read-text') as HTMLTextAreaElement).value).toBe('kua');
  });

  it('keeps the theme and e-ink attributes in step with the settings', () => {
    const s = stores(new MemoryStorage({ 'velmora.theme': '"dark"' }));
    render(<AppRoot stores={s} />);
    const root = document.documentElement;
    expect(root.getAttribute('data-theme')).toBe('dark');
    act(() => s.settings.setTheme('system'));
    expect(root.hasAttribute('data-theme')).toBe(false);
    act(() => s.settings.toggleEinkMode());
    expect(root.getAttribute('data-eink')).toBe('on');
    act(() => s.settings.toggleEinkMode());
    expect(root.hasAttribute('data-eink')).toBe(false);
  });
  it('Ctrl+P prints even where a screen keeps its keys; a keydown without a key is ignored', () => {
    const print = vi.fn();
    vi.stubGlobal('print', print);
    render(<AppRoot stores={stores(new MemoryStorage())} />);
    const field = document.createElement('textarea');
    field.addEventListener('keydown', (e) => e.stopPropagation());
    shell().append(field);
    const press = new KeyboardEvent('keydown', { key: 'p', ctrlKey: true, bubbles: true, cancelable: true });
    field.dispatchEvent(press);
    expect(print).toHaveBeenCalledTimes(1);
    expect(press.defaultPrevented).toBe(true);
    // Form autofill sends keydown events that carry no key.
    expect(() => window.dispatchEvent(new Event('keydown'))).not.toThrow();
    field.dispatchEvent(
      new KeyboardEvent('keydown', { key: 'p', ctrlKey: true, altKey: true, bubbles: true }),
    );
    expect(print).toHaveBeenCalledTimes(1);
    vi.unstubAllGlobals();
  });

  it('the tab bar flag lives in the settings store and its key', () => {
    const kv = new MemoryStorage();
    const s = stores(kv);
    render(<AppRoot stores={s} />);
    fireEvent.click(screen.getByRole('button', { name: 'Hide tabs' }));
    expect(s.settings.tabBarCollapsed).toBe(true);
    expect(kv.map.get('velmora.tabBarCollapsed')).toBe('true');
    expect(document.querySelector('.tab-grid')).toBeNull();
    cleanup();
    render(<AppRoot stores={stores(kv)} />);
    expect(screen.getByRole('button', { name: 'Show tabs' })).toBeTruthy();
  });

  it('a screen that throws shows a short message and a way back to Docs; the documents stay as they were', () => {
    const kv = new MemoryStorage({ 'velmora.lang': '"fr"' });
    const L = pickStrings('fr');
    const s = stores(kv);
    const storedBefore = kv.map.get('velmora.docs');
    Object.defineProperty(s.progress, 'prog', {
      get() {
        throw new Error('broken record');
      },
    });
    render(<AppRoot stores={s} />);
    fireEvent.click(screen.getByRole('button', { name: L.settings }));
    expect(screen.getByRole('alert').textContent).toContain(L.screenFailed);
    // The frame around the screen still works.
    expect(document.querySelectorAll('.tab')).toHaveLength(6);
    fireEvent.click(screen.getByRole('button', { name: L.backToDocs }));
    expect(shell().getAttribute('data-screen')).toBe('docs');
    expect(screen.queryByRole('alert')).toBeNull();
    expect(document.querySelectorAll('.doc-card')).toHaveLength(2);
    expect(kv.map.get('velmora.docs')).toBe(storedBefore);
    // Opened again, the screen is tried afresh.
    fireEvent.click(screen.getByRole('button', { name: L.settings }));
    expect(screen.getByRole('alert')).toBeTruthy();
  });

  it('a choice that did not reach the storage shows on Settings until it is saved', () => {
    vi.useFakeTimers();
    const kv = new MemoryStorage();
    render(<AppRoot stores={stores(kv)} />);
    fireEvent.click(screen.getByRole('button', { name: 'Settings' }));
    expect(screen.queryByTestId('settings-unsaved')).toBeNull();
    kv.broken = true;
    fireEvent.click(screen.getByRole('button', { name: 'Dark' }));
    expect(screen.getByTestId('settings-unsaved').textContent).toBe("Couldn't save");
    kv.broken = false;
    act(() => {
      vi.advanceTimersByTime(RETRY_MS);
    });
    expect(screen.queryByTestId('settings-unsaved')).toBeNull();
    expect(kv.map.get('velmora.theme')).toBe('"dark"');
    vi.useRealTimers();
  });
});

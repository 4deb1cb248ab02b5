// @vitest-environment happy-dom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { AppRoot } from './AppRoot';
import { ConnectionStatus } from './connection';
import { DocStore } from './docStore';
import { ProgressStore } from './progressStore';
import { SettingsStore } from './settingsStore';
import type { Stores } from './stores';
import { MemoryStorage } from './testStorage';

function stores(kv: MemoryStorage): Stores {
  return {
    docs: new DocStore(kv),
    settings: new SettingsStore(kv),
    progress: new ProgressStore(kv),
    conn: new ConnectionStatus(window),
  };
}

beforeEach(() => {
  localStorage.clear();
  window.history.replaceState(null, '', '/');
});
afterEach(() => {
  cleanup();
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
      window.dispatchEvent(new CustomEvent('velmora:openRead', { detail: 'kua' }));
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
});

import { readFileSync } from 'node:fs';
import { describe, expect, it, vi } from 'vitest';

/** The start page's worker registration script, run against a stand-in window. */
const source = readFileSync(new URL('../assets/public/registerSW.js', import.meta.url), 'utf8');

function run(protocol: string, register?: () => Promise<unknown>) {
  const win = Object.assign(new EventTarget(), { location: { protocol } });
  const navigator = register ? { serviceWorker: { register: vi.fn(register) } } : {};
  new Function('window', 'navigator', source)(win, navigator);
  return { win, register: (navigator as { serviceWorker?: { register: ReturnType<typeof vi.fn> } }).serviceWorker?.register };
}

describe('registerSW.js', () => {
  it('registers the worker for the whole site after the load event over http(s)', () => {
    for (const protocol of ['http:', 'https:']) {
      const { win, register } = run(protocol, () => Promise.resolve());
      expect(register).not.toHaveBeenCalled();
      win.dispatchEvent(new Event('load'));
      expect(register).toHaveBeenCalledExactlyOnceWith('/sw.js', { scope: '/' });
    }
  });

  it('registers nothing under another scheme or without worker support', () => {
    const { win, register } = run('velmora:', () => Promise.resolve());
    win.dispatchEvent(new Event('load'));
    expect(register).not.toHaveBeenCalled();
    expect(() => run('http:').win.dispatchEvent(new Event('load'))).not.toThrow();
  });

  it('a refused registration is caught, never left unhandled', () => {
    const handlers: unknown[] = [];
    const refused = {
      then(_ok?: unknown, fail?: unknown) {
        if (fail) handlers.push(fail);
        return refused;
      },
      catch(fail: unknown) {
        handlers.push(fail);
        return refused;
      },
    };
    const { win } = run('https:', () => refused as unknown as Promise<unknown>);
    win.dispatchEvent(new Event('load'));
    expect(handlers).toHaveLength(1);
    expect(typeof handlers[0]).toBe('function');
  });
});

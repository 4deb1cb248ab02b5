import { readFileSync } from 'node:fs';
import { describe, expect, it, vi } from 'vitest';

/** The start page's worker registration script, run against a stand-in window. */
const source = readFileSync(new URL('../assets/public/registerSW.js', import.meta.url), 'utf8');

function run(protocol: string, register?: () => Promise<unknown>) {
  const target = new EventTarget();
  const listen = vi.fn(target.addEventListener.bind(target));
  const win = Object.assign(target, { location: { protocol }, addEventListener: listen });
  const navigator = register ? { serviceWorker: { register: vi.fn(register) } } : {};
  new Function('window', 'navigator', source)(win, navigator);
  return {
    win,
    listen,
    register: (navigator as { serviceWorker?: { register: ReturnType<typeof vi.fn> } }).serviceWorker
      ?.register,
  };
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

  it.each([
    ["under the desktop host's scheme", 'velmora:', true],
    ['without worker support', 'http:', false],
  ])('registers nothing and waits for no load event %s', (_name, protocol, supported) => {
    const { win, listen, register } = run(protocol, supported ? () => Promise.resolve() : undefined);
    win.dispatchEvent(new Event('load'));
    expect(listen).not.toHaveBeenCalled();
    if (register) expect(register).not.toHaveBeenCalled();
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

// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from 'vitest';
import {
  DOWNLOAD_FAILED_EVENT,
  DOWNLOAD_URL_MS,
  DOWNLOAD_WATCH_MS,
  cutCodeUnits,
  downloadFailure,
  safeFileName,
  saveFile,
  shareText,
  type HostBridge,
  type PageEnv,
} from './save';

const isLoneSurrogate = (s: string) => /\p{Cs}/u.test(s);

describe('safeFileName', () => {
  const a70 = 'a'.repeat(70);
  const mathA = '\u{1d400}'; // a letter outside the basic plane: two code units
  it.each([
    ['only punctuation', '?!*', '_'],
    ['only spaces', '    ', 'velmora'],
    ['empty', '', 'velmora'],
    ['missing', undefined, 'velmora'],
    ['slash between words with spaces', 'a / b', 'a _ b'],
    ['70 letters', a70, 'a'.repeat(60)],
    ['letters and digits of any script', 'Mbótè ñ 中文 ١٢٣', 'Mbótè ñ 中文 ١٢٣'],
    ['kept punctuation', 'v1.2_final-cut', 'v1.2_final-cut'],
    ['emoji becomes one mark', 'hi 😀😀 there', 'hi _ there'],
    ['control characters', 'a\u0000\u0007b', 'a_b'],
    ['spaces at both ends', '  note  ', 'note'],
    ['leading dots would hide the file', '.profile', 'profile'],
    ['dots and spaces before the name', ' . .config', 'config'],
    ['only dots', '...', 'velmora'],
    ['folders climbing out', '../../etc/passwd', '_.._etc_passwd'],
    ['cut inside a surrogate pair', 'b'.repeat(59) + mathA + 'c', 'b'.repeat(59)],
    ['surrogate pair just inside the cut', 'b'.repeat(58) + mathA + 'c', 'b'.repeat(58) + mathA],
    ['lone surrogate', 'x\ud800y', 'x_y'],
  ])('%s', (_name, title, want) => {
    const got = safeFileName(title);
    expect(got).toBe(want);
    expect(got.length).toBeLessThanOrEqual(60);
    expect(isLoneSurrogate(got)).toBe(false);
  });

  it('cutCodeUnits never ends on half a pair', () => {
    const text = '\u{1f600}'.repeat(40); // 80 code units
    for (let max = 1; max < 82; max++) {
      const cut = cutCodeUnits(text, max);
      expect(isLoneSurrogate(cut)).toBe(false);
      expect(max - cut.length).toBeLessThanOrEqual(1);
      expect(text.startsWith(cut)).toBe(true);
    }
  });
});

/** A page stand-in; records what the operations did. */
function fakeEnv(over: Partial<PageEnv> = {}) {
  const timers: { fn: () => void; ms: number }[] = [];
  const revoked: string[] = [];
  const env: PageEnv = {
    host: undefined,
    document,
    navigator: {},
    createObjectURL: () => 'blob:fake/1',
    revokeObjectURL: (url) => revoked.push(url),
    setTimeout: (fn, ms) => timers.push({ fn, ms }),
    ...over,
  };
  return { env, timers, revoked };
}

function hostThat(answer: (args: Record<string, unknown>) => Promise<unknown>) {
  const calls: [string, Record<string, unknown>][] = [];
  const host: HostBridge = {
    invoke: (command, args) => {
      calls.push([command, args]);
      return answer(args);
    },
  };
  return { host, calls };
}

describe('saveFile', () => {
  afterEach(() => vi.restoreAllMocks());

  it.each([
    ['bytes', new Uint8Array([0, 1, 254, 255])],
    ['a view into a larger buffer', new Uint8Array([9, 0, 1, 254, 255, 9]).subarray(1, 5)],
    ['a buffer', new Uint8Array([0, 1, 254, 255]).buffer],
    ['a blob', new Blob([new Uint8Array([0, 1, 254, 255])])],
  ])('in the desktop host sends %s as byte values and reports the path', async (_name, bytes) => {
    const { host, calls } = hostThat(async () => '/home/u/Downloads/page (2).html');
    const { env } = fakeEnv({ host });
    const res = await saveFile('page.html', bytes, env);
    expect(res).toEqual({ ok: true, path: '/home/u/Downloads/page (2).html' });
    expect(calls).toEqual([['save_download', { name: 'page.html', data: [0, 1, 254, 255] }]]);
  });

  it('a rejected command is a failure, and its text is not passed on', async () => {
    const { host } = hostThat(() => Promise.reject('too many files with that name'));
    const { env } = fakeEnv({ host });
    expect(await saveFile('a.png', new Uint8Array([1]), env)).toEqual({ ok: false });
  });

  it('bytes that cannot be read fail without calling the host', async () => {
    const { host, calls } = hostThat(async () => '/x');
    const { env } = fakeEnv({ host });
    const unreadable = new Blob(['x']);
    vi.spyOn(unreadable, 'arrayBuffer').mockRejectedValue(new Error('NotReadableError'));
    expect(await saveFile('a.png', unreadable, env)).toEqual({ ok: false });
    expect(calls).toEqual([]);
  });

  it('in a browser clicks a detached download link and releases its address after 1000 ms', async () => {
    const clicked: { href: string; download: string; attached: boolean }[] = [];
    vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
      clicked.push({ href: this.href, download: this.download, attached: this.isConnected });
    });
    let made: Blob | undefined;
    const { env, timers, revoked } = fakeEnv({
      createObjectURL: (b) => {
        made = b;
        return 'blob:fake/7';
      },
    });
    const res = await saveFile('Mbote mama.html', new Uint8Array([60, 112, 62]), env);
    expect(res).toEqual({ ok: true });
    expect(clicked).toEqual([{ href: 'blob:fake/7', download: 'Mbote mama.html', attached: false }]);
    expect(new Uint8Array(await made!.arrayBuffer())).toEqual(new Uint8Array([60, 112, 62]));
    expect(timers.map((t) => t.ms)).toEqual([DOWNLOAD_URL_MS]);
    expect(revoked).toEqual([]);
    timers[0]!.fn();
    expect(revoked).toEqual(['blob:fake/7']);
  });

  it('in a browser, a download that cannot start is a failure', async () => {
    const { env } = fakeEnv({
      createObjectURL: () => {
        throw new Error('no object addresses');
      },
    });
    expect(await saveFile('a.png', new Uint8Array([1]), env)).toEqual({ ok: false });
  });
});

describe('downloads the host reports as failed', () => {
  afterEach(() => vi.restoreAllMocks());

  const failedEvent = (detail: unknown) => new CustomEvent(DOWNLOAD_FAILED_EVENT, { detail });

  it.each([
    [
      'name and error',
      { name: 'a.png', error: 'too many files with that name' },
      { name: 'a.png', error: 'too many files with that name' },
    ],
    ['no error text', { name: 'a.png' }, { name: 'a.png', error: '' }],
    ['an error that is not text', { name: 'a.png', error: 3 }, { name: 'a.png', error: '' }],
    ['no name', { error: 'x' }, null],
    ['a name that is not text', { name: 7, error: 'x' }, null],
    ['no detail', undefined, null],
    ['a text detail', 'a.png', null],
  ])('the event with %s', (_name, detail, want) => {
    expect(downloadFailure(failedEvent(detail))).toEqual(want);
  });

  /** A browser download of a.png with a late-failure callback; the events go to `events`. */
  async function startDownload(over: Partial<PageEnv> = {}) {
    vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(() => undefined);
    const events = new EventTarget();
    const heard: string[] = [];
    const { env, timers } = fakeEnv({ events, ...over });
    const res = await saveFile('a.png', new Uint8Array([1]), env, (error) => heard.push(error));
    const watchEnd = timers.find((t) => t.ms === DOWNLOAD_WATCH_MS);
    return { res, events, heard, watchEnd };
  }

  it.each([
    ['its own name', [{ name: 'a.png', error: 'no space' }], ['no space']],
    ['another name only', [{ name: 'b.png', error: 'no space' }], []],
    ['a detail without a name, then its own', ['a.png', { name: 'a.png', error: 'gone' }], ['gone']],
    [
      'its own name twice',
      [
        { name: 'a.png', error: 'one' },
        { name: 'a.png', error: 'two' },
      ],
      ['one'],
    ],
  ])('a browser download hears a failure report for %s', async (_name, details, want) => {
    const { res, events, heard } = await startDownload();
    expect(res).toEqual({ ok: true });
    for (const d of details) events.dispatchEvent(failedEvent(d));
    expect(heard).toEqual(want);
  });

  it('stops listening when the watch ends', async () => {
    const { events, heard, watchEnd } = await startDownload();
    watchEnd!.fn();
    events.dispatchEvent(failedEvent({ name: 'a.png', error: 'late' }));
    expect(heard).toEqual([]);
  });

  it('a download that could not start is not watched', async () => {
    const { res, events, heard, watchEnd } = await startDownload({
      createObjectURL: () => {
        throw new Error('no object addresses');
      },
    });
    expect(res).toEqual({ ok: false });
    expect(watchEnd).toBeUndefined();
    events.dispatchEvent(failedEvent({ name: 'a.png', error: 'x' }));
    expect(heard).toEqual([]);
  });

  it('a save through the desktop host does not listen (its failure is the rejected command)', async () => {
    const { host } = hostThat(async () => '/home/u/Downloads/a.png');
    const { res, events, heard, watchEnd } = await startDownload({ host });
    expect(res).toEqual({ ok: true, path: '/home/u/Downloads/a.png' });
    expect(watchEnd).toBeUndefined();
    events.dispatchEvent(failedEvent({ name: 'a.png', error: 'x' }));
    expect(heard).toEqual([]);
  });
});

describe('shareText', () => {
  afterEach(() => {
    vi.restoreAllMocks();
    document.body.innerHTML = '';
  });

  type Clip = 'ok' | 'rejects' | 'throws' | 'missing';
  type Share = 'ok' | 'cancel' | 'throws' | 'missing';

  function setup(share: Share, clip: Clip, copyCommand: boolean) {
    const log: string[] = [];
    const navigator: { -readonly [K in keyof PageEnv['navigator']]: PageEnv['navigator'][K] } = {};
    if (share !== 'missing')
      navigator.share = (data?: ShareData) => {
        log.push(`share ${data?.title}|${data?.text}`);
        if (share === 'throws') throw new Error('NotAllowedError');
        return share === 'ok'
          ? Promise.resolve()
          : Promise.reject(new DOMException('cancelled', 'AbortError'));
      };
    if (clip !== 'missing')
      navigator.clipboard = {
        writeText: (t: string) => {
          log.push(`clipboard ${t}`);
          if (clip === 'throws') throw new Error('NotAllowedError');
          return clip === 'ok' ? Promise.resolve() : Promise.reject(new Error('NotAllowedError'));
        },
      } as Clipboard;
    document.execCommand = (cmd: string) => {
      // What the copy command copies: the selected text of the scratch area.
      const area = document.querySelector('textarea')!;
      log.push(`${cmd} ${area.value.slice(area.selectionStart, area.selectionEnd)}`);
      return copyCommand;
    };
    return { env: fakeEnv({ navigator }).env, log };
  }

  it.each([
    ['share sheet works', 'ok', 'ok', false, 'shared', ['share T|x']],
    ['share cancelled: copied instead', 'cancel', 'ok', false, 'copied', ['share T|x', 'clipboard x']],
    ['share throws: copied instead', 'throws', 'ok', false, 'copied', ['share T|x', 'clipboard x']],
    ['no share sheet', 'missing', 'ok', false, 'copied', ['clipboard x']],
    [
      'clipboard refuses, copy command works',
      'missing',
      'rejects',
      true,
      'copied',
      ['clipboard x', 'copy x'],
    ],
    ['clipboard throws, copy command works', 'missing', 'throws', true, 'copied', ['clipboard x', 'copy x']],
    ['no clipboard interface, copy command works', 'missing', 'missing', true, 'copied', ['copy x']],
    ['nothing copies', 'missing', 'rejects', false, 'failed', ['clipboard x', 'copy x']],
    ['cancelled and nothing copies', 'cancel', 'missing', false, 'failed', ['share T|x', 'copy x']],
  ] as const)('%s', async (_name, share, clip, copyCommand, want, steps) => {
    const { env, log } = setup(share, clip, copyCommand);
    expect(await shareText('T', 'x', env)).toBe(want);
    expect(log).toEqual(steps);
    // The scratch text area is gone again.
    expect(document.querySelector('textarea')).toBeNull();
  });

  it('without a share sheet, the clipboard write starts inside the call (the click)', () => {
    const { env, log } = setup('missing', 'ok', false);
    void shareText('T', 'mbote', env);
    expect(log).toEqual(['clipboard mbote']);
  });

  it('the copy fallback gives the focus back', async () => {
    const { env } = setup('missing', 'missing', true);
    const button = document.createElement('button');
    document.body.appendChild(button);
    button.focus();
    expect(await shareText('T', 'x', env)).toBe('copied');
    expect(document.activeElement).toBe(button);
  });
});

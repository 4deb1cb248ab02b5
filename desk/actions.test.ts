import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { DocStore } from '../app/docStore';
import { en } from '../app/strings/en';
import { MemoryStorage } from '../app/testStorage';
import { toGlyphString } from '../script';
import { deleteWithUndo, exportReadablePage, shareDoc } from './actions';

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(Date.UTC(2026, 11, 13, 9));
});
afterEach(() => {
  vi.useRealTimers();
});

describe('Share', () => {
  it.each([
    ['shared: no toast', 'shared', null],
    ['copied', 'copied', 'Copied'],
    ['failed', 'failed', "Couldn't share"],
  ] as const)('%s', async (_name, result, toast) => {
    const got = await shareDoc({ title: 'T', latin: 'ka' }, en, async () => result);
    expect(got?.text ?? null).toBe(toast);
  });

  it('a sharing that throws counts as failed', async () => {
    const got = await shareDoc({ title: 'T', latin: 'ka' }, en, () => Promise.reject(new Error('x')));
    expect(got?.text).toBe("Couldn't share");
  });

  it.each([
    ['an empty text shares its empty glyph string alone', { title: '', latin: '' }, 'Untitled', ''],
    [
      'glyphs, two line feeds, the Latin in brackets',
      { title: 'Nsango', latin: 'mbote' },
      'Nsango',
      `${toGlyphString('mbote')}\n\n(mbote)`,
    ],
  ])('%s', async (_name, doc, title, text) => {
    const share = vi.fn(async () => 'shared' as const);
    await shareDoc(doc, en, share);
    expect(share).toHaveBeenCalledWith(title, text);
  });
});

describe('Export readable page', () => {
  const page = vi.fn((title: string, latin: string) => `<h1>${title}</h1><p>${latin}</p>`);

  it('saves under the safe title plus .html and shows the path with ~ for the home folder', async () => {
    const save = vi.fn(async () => ({ ok: true, path: '/home/anna/Downloads/a _ b (2).html' }));
    const toast = await exportReadablePage({ title: 'a / b', latin: 'ka' }, en, page, save);
    expect(save).toHaveBeenCalledTimes(1);
    const [name, blob] = save.mock.calls[0] as unknown as [string, Blob];
    expect(name).toBe('a _ b.html');
    expect(blob.type).toBe('text/html');
    expect(await blob.text()).toBe('<h1>a / b</h1><p>ka</p>');
    expect(toast).toEqual({ text: 'saved to ~/Downloads/a _ b (2).html', ms: 5000 });
  });

  it('hands the builder its labels and "Untitled" for an empty title', async () => {
    const build = vi.fn(() => '');
    await exportReadablePage({ title: '', latin: '' }, en, build, async () => ({ ok: true }));
    expect(build).toHaveBeenCalledWith('Untitled', '', {
      latinSource: 'Latin source',
      footer: en.desk.exportPageFooter,
    });
  });

  it('a browser download has no path: the file name is shown', async () => {
    const toast = await exportReadablePage({ title: 'Nsango', latin: '' }, en, page, async () => ({
      ok: true,
    }));
    expect(toast.text).toBe('saved to Nsango.html');
  });

  it.each([
    ['the save reports failure', page, async () => ({ ok: false })],
    ['the save throws', page, () => Promise.reject(new Error('disk'))],
    [
      'the builder throws',
      () => {
        throw new Error('font');
      },
      async () => ({ ok: true }),
    ],
  ])('%s: "could not save"', async (_name, build, save) => {
    const toast = await exportReadablePage({ title: 't', latin: 'x' }, en, build, save);
    expect(toast).toEqual({ text: 'could not save', ms: 1800 });
  });

  it('a download the host refuses after the save shows "could not save" then', async () => {
    let refuse: ((error: string) => void) | undefined;
    const later = vi.fn();
    const toast = await exportReadablePage(
      { title: 't', latin: 'x' },
      en,
      async () => '<html>',
      async (_name, _bytes, _env, onFailedLater) => {
        refuse = onFailedLater;
        return { ok: true };
      },
      later,
    );
    expect(toast.text).toBe('saved to t.html');
    expect(later).not.toHaveBeenCalled();
    refuse!('Downloads is not a folder');
    expect(later).toHaveBeenCalledWith({ text: 'could not save', ms: 1800 });
  });
});

describe('Delete with Undo', () => {
  const store = () => {
    const s = new DocStore(new MemoryStorage());
    s.createDocWithContent('third', 'mbote');
    return s;
  };

  it('deletes at once; Undo brings the title and text back, once', () => {
    const s = store();
    const id = s.cur().id;
    const toast = deleteWithUndo(s, id, en)!;
    expect(toast.text).toBe('Document deleted');
    expect(s.docs.some((d) => d.id === id)).toBe(false);
    toast.undo!();
    toast.undo!();
    expect(s.docs.filter((d) => d.title === 'third' && d.latin === 'mbote')).toHaveLength(1);
    expect(s.cur().title).toBe('third');
  });

  it('Undo of another card keeps the shown document current', () => {
    const s = store();
    const shown = s.cur().id;
    const toast = deleteWithUndo(s, 'd2', en)!;
    expect(s.cur().id).toBe(shown);
    toast.undo!();
    expect(s.cur().id).toBe(shown);
    expect(s.docs.some((d) => d.title === 'Letter to Mama Quarnel')).toBe(true);
  });

  it('an empty or unknown id does nothing', () => {
    const s = store();
    const before = s.docs;
    expect(deleteWithUndo(s, '', en)).toBeNull();
    expect(deleteWithUndo(s, 'nope', en)).toBeNull();
    expect(s.docs).toBe(before);
  });
});

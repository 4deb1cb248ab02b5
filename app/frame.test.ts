import { describe, expect, it } from 'vitest';
import type { Document } from './docStore';
import { isPrintShortcut, packLabel, readHashText, saveText, storageSizeText } from './frame';
import { pickStrings } from './strings';

const L = pickStrings('en');

describe('frame helpers', () => {
  it.each([
    ['#read=%EE%92%B0%20kua', '\ue4b0 kua'],
    ['#read=a+b%20c', 'a+b c'],
    ['#read=', null],
    ['#read=%E0%A4%A', null],
    ['#read=100%', null],
    ['#reading=x', null],
    ['', null],
  ])('readHashText(%j)', (hash, want) => {
    expect(readHashText(hash)).toBe(want);
  });

  it.each([
    [{ key: 'p', ctrlKey: true, metaKey: false, altKey: false }, true],
    [{ key: 'P', ctrlKey: true, metaKey: false, altKey: false }, true],
    [{ key: 'p', ctrlKey: false, metaKey: true, altKey: false }, true],
    [{ key: 'p', ctrlKey: true, metaKey: false, altKey: true }, false],
    [{ key: 'p', ctrlKey: false, metaKey: false, altKey: false }, false],
    [{ key: 'o', ctrlKey: true, metaKey: false, altKey: false }, false],
    [{ ctrlKey: true }, false],
    [{}, false],
  ])('isPrintShortcut %j', (e, want) => {
    expect(isPrintShortcut(e)).toBe(want);
  });

  it('storage size: at least 1 KB, rounded', () => {
    expect(storageSizeText([])).toBe('1 KB');
    // A list whose JSON text is exactly 1536 characters.
    const base: Document = { id: 'd1', title: '', latin: '', up: 0 };
    const pad = 1536 - JSON.stringify([base]).length;
    const docs = [{ ...base, latin: 'a'.repeat(pad) }];
    expect(JSON.stringify(docs)).toHaveLength(1536);
    expect(storageSizeText(docs)).toBe('2 KB');
  });

  it('pack and save labels', () => {
    expect(packLabel(L, 'ready', 100)).toBe('Remove');
    expect(packLabel(L, 'downloading', 37.6)).toBe('38%');
    expect(packLabel(L, 'absent', 0)).toBe('Download');
    expect(saveText(L, 'saving')).toBe('Saving…');
    expect(saveText(L, 'saved')).toBe('Saved');
    expect(saveText(L, 'failed')).toBe("Couldn't save");
  });
});

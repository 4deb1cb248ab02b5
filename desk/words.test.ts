import { describe, expect, it } from 'vitest';
import type { Document } from '../app/docStore';
import { BlockCache } from '../write/blocks';
import { addWords, WordIndex } from './words';

const doc = (id: string, latin: string): Document => ({ id, title: '', latin, up: 0 });

const indexOf = (docs: Document[], curId = docs[0]!.id) => {
  const w = new WordIndex();
  w.sync(docs, curId);
  return w;
};

describe('counting words', () => {
  it.each([
    ['lower-cased', 'Mbote MBOTE mbote', { mbote: 3 }],
    ['fewer than three letters are not counted', 'ka na mbo', { mbo: 1 }],
    ['apostrophes inside a word', "ku'a ku\u2019ala", { "ku'a": 1, 'ku\u2019ala': 1 }],
    ['a trailing apostrophe is not part of the word', "bana' ", { bana: 1 }],
    ['digits and marks split words', 'abc1def ghi-jkl', { abc: 1, def: 1, ghi: 1, jkl: 1 }],
    ['letters of any script', 'ɛlɔkɔ été', { ɛlɔkɔ: 1, été: 1 }],
    ['three code points, not code units', '𝒜𝒜 𝒜𝒜𝒜', { '𝒜𝒜𝒜': 1 }],
  ])('%s', (_name, text, want) => {
    expect(Object.fromEntries(addWords(text, new Map()))).toEqual(want);
  });
});

describe('suggestions', () => {
  const docs = [doc('a', 'Mb'), doc('b', 'mbote mbote mbongo'), doc('c', 'Mbote. mbotes mbo')];

  it('rank by count, then length, then locale order', () => {
    expect(indexOf(docs).suggest('Mb')).toEqual(['mbote', 'mbo', 'mbongo', 'mbotes']);
  });

  it.each([
    ['one code point is too short', 'M', []],
    ['a complete word is not offered again', 'mbongo', []],
    ['upper case finds lower case', 'MBOT', ['mbote', 'mbotes']],
    ['nothing starts so', 'zz', []],
  ])('%s', (_name, prefix, want) => {
    expect(indexOf(docs).suggest(prefix)).toEqual(want);
  });

  it('at most four', () => {
    const w = indexOf([doc('a', 'kaaa kaab kaac kaad kaae kaaf')]);
    expect(w.suggest('ka')).toHaveLength(4);
  });

  it('the counts follow edits of the current document block by block', () => {
    const w = new WordIndex();
    const para = (word: string) => `${word} `.repeat(300) + '\n';
    let text = para('mbote') + para('kongo') + para('lingala');
    w.sync([doc('a', text)], 'a');
    expect(w.count('mbote')).toBe(300);
    text = text.replace('kongo', 'kongos');
    w.sync([doc('a', text)], 'a');
    expect([w.count('kongo'), w.count('kongos')]).toEqual([299, 1]);
    text = text.slice(0, 10) + text.slice(-10);
    w.sync([doc('a', text)], 'a');
    expect([w.count('mbote'), w.count('kongo'), w.count('lingala')]).toEqual([1, 0, 1]);
  });

  it('matches a full recount after a series of random edits, from the text or its layout', () => {
    let seed = 3;
    const rand = (n: number) => ((seed = (seed * 1103515245 + 12345) & 0x7fffffff), seed % n);
    const words = ['mbote', 'kongo', 'nsango', "ku'a", 'bana', 'x', '\n', ' ', '  '];
    let text = '';
    for (let i = 0; i < 3000; i++) text += words[rand(words.length)] + ' ';
    const w = new WordIndex();
    // The same counts when the edited text comes as the editor's block layout.
    const viaLayout = new WordIndex();
    const blocks = new BlockCache();
    for (let step = 0; step < 60; step++) {
      const at = rand(text.length + 1);
      const cut = rand(8);
      text = text.slice(0, at) + (rand(2) ? words[rand(words.length)] : '') + text.slice(at + cut);
      w.sync([doc('a', text), doc('b', 'nsango nsangos')], 'a');
      viaLayout.sync([doc('a', ''), doc('b', 'nsango nsangos')], 'a', blocks.layout(text));
      const full = addWords(text + ' nsango nsangos', new Map());
      for (const word of ['mbote', 'kongo', 'nsango', "ku'a", 'bana', 'nsangos', 'mbotekongo']) {
        expect(w.count(word)).toBe(full.get(word) ?? 0);
        expect(viaLayout.count(word)).toBe(full.get(word) ?? 0);
      }
    }
  });

  it('the text as typed counts for the current document when it is ahead of the stored one', () => {
    const w = new WordIndex();
    w.sync([doc('a', 'mbote'), doc('b', 'mbote')], 'a', 'mbote kongo');
    expect([w.count('mbote'), w.count('kongo')]).toEqual([2, 1]);
  });

  it('another document changed, added or deleted changes the counts', () => {
    const w = new WordIndex();
    w.sync([doc('a', ''), doc('b', 'mbote')], 'a');
    expect(w.count('mbote')).toBe(1);
    w.sync([doc('a', ''), doc('b', 'mbote mbote')], 'a');
    expect(w.count('mbote')).toBe(2);
    w.sync([doc('c', 'mbote'), doc('a', ''), doc('b', 'mbote mbote')], 'a');
    expect(w.count('mbote')).toBe(3);
    w.sync([doc('a', '')], 'a');
    expect(w.count('mbote')).toBe(0);
  });

  it('switching the current document keeps every document counted once', () => {
    const w = new WordIndex();
    const docsAB = [doc('a', 'mbote'), doc('b', 'mbote kongo')];
    w.sync(docsAB, 'a');
    w.sync(docsAB, 'b');
    expect([w.count('mbote'), w.count('kongo')]).toEqual([2, 1]);
    w.sync(docsAB, 'a');
    expect([w.count('mbote'), w.count('kongo')]).toEqual([2, 1]);
  });
});

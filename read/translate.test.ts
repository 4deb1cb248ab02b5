import { describe, expect, it } from 'vitest';
import {
  packMegabytes,
  phrasebook,
  translatePhrase,
  translationLanguages,
  translationTitle,
} from './translate';

describe('phrasebook', () => {
  it('holds seven languages in two groups, 26 keys each but 19 in Tshiluba', () => {
    expect(translationLanguages.map((g) => [g.key, g.languages])).toEqual([
      ['afr', ['Kikongo', 'Lingala', 'Tshiluba', 'Kiswahili']],
      ['oth', ['Français', 'Português', 'Español']],
    ]);
    expect([...phrasebook].map(([lang, book]) => [lang, book.size])).toEqual([
      ['Kikongo', 26],
      ['Lingala', 26],
      ['Tshiluba', 19],
      ['Kiswahili', 26],
      ['Français', 26],
      ['Português', 26],
      ['Español', 26],
    ]);
    expect([...phrasebook.get('Kikongo')!.keys()].filter((k) => !phrasebook.get('Tshiluba')!.has(k))).toEqual(
      ['good morning', 'love', 'teacher', 'song', 'word', 'yes', 'no'],
    );
  });

  it.each([
    ['Kikongo', 'good morning', 'mbote ya menemene'],
    ['Lingala', 'thank you', 'matondi'],
    ['Kiswahili', 'god', 'Mungu'],
    ['Français', 'teacher', 'maitre'],
    ['Português', 'child', 'crianca'],
    ['Español', 'five', 'cinco'],
    ['Tshiluba', 'one', 'umue'],
  ])('%s translates %s as %s', (lang, key, value) => {
    expect(phrasebook.get(lang)!.get(key)).toBe(value);
  });
});

describe('translatePhrase', () => {
  it.each([
    // language, input, latin, flags
    ['Kikongo', 'Hello my friend', 'mbote my nkundi', ['my']],
    ['Kikongo', 'Good morning, friend', 'mbote ya menemene nkundi', []],
    // only the first occurrence of a phrase is replaced
    ['Kikongo', 'thank you thank you', 'matondo thank you', ['thank', 'you']],
    // a phrase inside a longer word is still found
    ['Kikongo', 'thank youth', 'matondo th', ['th']],
    ['Kikongo', '5 books!', 'books', ['books']],
    ['Kikongo', 'Friend!', 'nkundi', []],
    ['Kikongo', 'café', 'caf', ['caf']],
    ['Kikongo', 'God', 'Nzambi', []],
    ['Tshiluba', 'love', 'love', ['love']],
    ['Kikongo', 'my water my', 'my maza my', ['my']],
    // the longest phrase first; with no phrase of its own a language looks the words up alone
    ['Tshiluba', 'good morning thank you', 'good morning tuasakidila', ['good', 'morning']],
    ['Kikongo', "  don't   go \n home ", "don't go home", ["don't", 'go', 'home']],
    ['Kikongo', '123 !!! ...', '', []],
    ['Kikongo', '', '', []],
    ['Klingon', 'hello friend', 'hello friend', ['hello', 'friend']],
  ])('%s: %j gives %j', (lang, input, latin, flags) => {
    expect(translatePhrase(lang, input)).toEqual({ latin, flags });
  });

  it.each([
    // what the user types around or inside phrases never opens or closes a translated phrase
    ['⟪hello⟫ friend', 'mbote nkundi', []],
    ['⟪thank you', 'matondo', []],
    ['thank you⟫ hello', 'matondo mbote', []],
    ['⟫ good morning ⟪ hi', 'mbote ya menemene mbote', []],
    ['⟪my⟫ thank you ⟪pal', 'my matondo pal', ['my', 'pal']],
  ])('typed markers: %j gives %j', (input, latin, flags) => {
    expect(translatePhrase('Kikongo', input)).toEqual({ latin, flags });
  });

  it('looks words up only among the phrasebook entries, never among inherited names', () => {
    expect(translatePhrase('Kikongo', 'constructor toString __proto__')).toEqual({
      latin: 'constructor tostring proto',
      flags: ['constructor', 'tostring', 'proto'],
    });
  });
});

describe('document title and pack figure', () => {
  it.each([
    ['Kikongo', 'Hello my friend', 'Kikongo — Hello my friend'],
    ['Lingala', '  Hello my friend, how are you today?', 'Lingala —   Hello my friend, how a'],
    ['Español', 'one\ntwo\r\nthree\rfour', 'Español — one two three four'],
    // 23 letters then an emoji: the emoji is the 24th character, whole
    ['Kikongo', 'a'.repeat(23) + '😀😀', 'Kikongo — ' + 'a'.repeat(23) + '😀'],
    ['Kikongo', '😀'.repeat(30), 'Kikongo — ' + '😀'.repeat(24)],
    ['Kikongo', '', 'Kikongo — '],
  ])('%s with %j is titled %j', (lang, input, title) => {
    const t = translationTitle(lang, input);
    expect(t).toBe(title);
    expect(t.isWellFormed()).toBe(true);
  });

  it.each([
    [0, '0'],
    [50, '48'],
    [47.3, '45.4'],
    [99.99, '96'],
    [100, '96'],
    [4.2, '4'],
  ])('%d %% of the pack reads %s MB', (pct, mb) => {
    expect(packMegabytes(pct)).toBe(mb);
  });
});

import { describe, expect, it } from 'vitest';
import { asciiFileBase, exportBaseName } from './exportNames';

describe('exportBaseName', () => {
  const cases: [string, string | null | undefined, string][] = [
    ['a title with a space and a closing mark', 'Mbote mama!', 'Mbote_mama_'],
    ['two words joined by a space', 'hello world', 'hello_world'],
    ['a run of accents and spaces is one "_"', 'Lettre à été', 'Lettre_t_'],
    ['an empty title', '', 'velmora'],
    ['no title at all', undefined, 'velmora'],
    ['only marks', '!!!', '_'],
    ['kept punctuation', 'a.b_c-d', 'a.b_c-d'],
    ['a leading dot would hide the file', '.profile', 'profile'],
    ['dots only', '...', 'velmora'],
    ['a climb out of the folder', '../../etc/passwd', '_.._etc_passwd'],
    ['a path separator', 'a\\b/c', 'a_b_c'],
    ['cut to 40 characters', 'x'.repeat(70), 'x'.repeat(40)],
    ['letters outside ASCII', 'Ñandú 名前', '_and_'],
  ];
  it.each(cases)('%s', (_name, title, want) => {
    expect(exportBaseName(title)).toBe(want);
  });
});

describe('asciiFileBase', () => {
  it('keeps its own fallback and has no length limit unless given one', () => {
    expect(asciiFileBase(null, 'model')).toBe('model');
    expect(asciiFileBase('.', 'model')).toBe('model');
    expect(asciiFileBase('y'.repeat(90), 'model')).toBe('y'.repeat(90));
  });
});

// @vitest-environment happy-dom
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';
import { GROUPS } from '../script';
import { groupInk, groupTint, inkAlpha, isEinkOn } from './theme';

afterEach(() => document.documentElement.removeAttribute('data-eink'));

describe('theme helpers', () => {
  it('reads e-ink from the root attribute at each call', () => {
    expect(isEinkOn()).toBe(false);
    document.documentElement.setAttribute('data-eink', 'on');
    expect(isEinkOn()).toBe(true);
    document.documentElement.setAttribute('data-eink', 'yes');
    expect(isEinkOn()).toBe(false);
  });

  it('group colours from the hue, or the four greys with e-ink', () => {
    const hue = GROUPS[2]!.hue;
    expect(groupTint(hue)).toBe(`oklch(var(--tint-l) var(--tint-c) ${hue})`);
    expect(groupInk(hue)).toBe(`oklch(var(--group-ink-l) var(--group-ink-c) ${hue})`);
    document.documentElement.setAttribute('data-eink', 'on');
    expect(GROUPS.map((g) => groupTint(g.hue))).toEqual([0, 1, 2, 3].map((i) => `var(--eink-tint-${i})`));
    expect(groupTint(-1)).toBe('var(--eink-tint-0)');
    for (const g of GROUPS) expect(groupInk(g.hue)).toBe('var(--eink-ink)');
  });

  it('ink at an opacity', () => {
    expect(inkAlpha(0.09)).toBe('rgb(var(--ink-rgb) / 0.09)');
  });
});

describe('theme properties in assets/theme.css', () => {
  const css = readFileSync(join(import.meta.dirname, '../assets/theme.css'), 'utf8').replace(
    /\/\*[\s\S]*?\*\//g,
    '',
  );

  /** The declarations of the first rule whose selector is exactly `selector`, in order. */
  function declarations(selector: string): [string, string][] {
    const at = css.indexOf(`${selector} {`);
    expect(at, selector).toBeGreaterThanOrEqual(0);
    const body = css.slice(css.indexOf('{', at) + 1, css.indexOf('}', at));
    return body
      .split(';')
      .map((d) => d.trim())
      .filter(Boolean)
      .map((d) => {
        const colon = d.indexOf(':');
        return [
          d.slice(0, colon).trim(),
          d
            .slice(colon + 1)
            .trim()
            .replace(/\s+/g, ' '),
        ];
      });
  }

  const light = declarations(':root');
  const chosenDark = declarations(":root[data-theme='dark']");
  const systemDark = declarations(":root:not([data-theme='light']):not([data-theme='dark'])");

  it('the dark set for a system preference is the dark set chosen in Settings', () => {
    expect(systemDark).toEqual(chosenDark);
    expect(css).toMatch(
      /@media \(prefers-color-scheme: dark\) \{\s*:root:not\(\[data-theme='light'\]\):not\(\[data-theme='dark'\]\) \{/,
    );
  });

  it('the dark set switches only properties the light set defines, each once', () => {
    const lightNames = light.map(([name]) => name);
    for (const [name] of chosenDark) expect(lightNames, name).toContain(name);
    expect(new Set(chosenDark.map(([name]) => name)).size).toBe(chosenDark.length);
    expect(new Set(lightNames).size).toBe(light.length);
  });
});

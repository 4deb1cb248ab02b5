// @vitest-environment happy-dom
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

import { GROUPS } from '../script';

/** The glyph font as glyph runs name it. */
export const GLYPH_FACE = 'MandombeSingle,serif';
export const DISPLAY_FACE = "'Space Grotesk',sans-serif";
export const MONO_FACE = "'IBM Plex Mono',monospace";
/** The clay of eyebrows and the "+" of the new-document button. */
export const CLAY = 'oklch(0.56 0.14 42)';

/** True when the page is in e-ink mode; read at each call. */
export function isEinkOn(root: Element | null = globalThis.document?.documentElement ?? null): boolean {
  return root?.getAttribute('data-eink') === 'on';
}

/** Position (0 to 3) of the group with this hue; 0 for a hue of no group. */
function groupIndex(hue: number): number {
  return Math.max(
    0,
    GROUPS.findIndex((g) => g.hue === hue),
  );
}

/** Background tint of a consonant group. */
export function groupTint(hue: number, eink: boolean = isEinkOn()): string {
  return eink ? `var(--eink-tint-${groupIndex(hue)})` : `oklch(var(--tint-l) var(--tint-c) ${hue})`;
}

/** Text colour of a consonant group. */
export function groupInk(hue: number, eink: boolean = isEinkOn()): string {
  return eink ? 'var(--eink-ink)' : `oklch(var(--group-ink-l) var(--group-ink-c) ${hue})`;
}

/** The ink colour at opacity `a`. */
export function inkAlpha(a: number): string {
  return `rgb(var(--ink-rgb) / ${a})`;
}

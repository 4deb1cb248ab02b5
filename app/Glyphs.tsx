import type { JSX } from 'preact';
import { GLYPH_FACE } from './theme';

/**
 * A run of glyphs in the glyph font. The face is named in the inline style so that e-ink mode
 * can thicken it.
 */
export function Glyphs({
  text,
  size,
  class: cls,
  as: Tag = 'span',
  decorative = false,
}: {
  text: string;
  size: number;
  class?: string;
  as?: 'span' | 'div' | 'p';
  /** Hidden from assistive technology when a text label says the same. */
  decorative?: boolean;
}): JSX.Element {
  return (
    <Tag
      class={cls}
      aria-hidden={decorative ? 'true' : undefined}
      style={{ fontFamily: GLYPH_FACE, fontSize: `${size}px` }}
    >
      {text}
    </Tag>
  );
}

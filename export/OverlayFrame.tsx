import type { ComponentChildren } from 'preact';
import { useEffect, useRef } from 'preact/hooks';
import type { Strings } from '../app/strings';

/**
 * The full-window frame of the export overlays: eyebrow, document title and the close button (which
 * takes the focus on opening; Escape closes too), over the overlay's own body.
 */
export function OverlayFrame({
  eyebrow,
  title,
  L,
  onClose,
  kind,
  children,
}: {
  eyebrow: string;
  title: string;
  L: Strings;
  onClose: () => void;
  kind: 'image' | 'solid';
  children: ComponentChildren;
}) {
  const close = useRef<HTMLButtonElement>(null);
  useEffect(() => {
    close.current?.focus();
  }, []);
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key === 'Escape' && !e.defaultPrevented) onClose();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [onClose]);
  const name = title || L.untitled;
  return (
    <div
      class={`xo xo-${kind} no-print`}
      role="dialog"
      aria-modal="true"
      aria-label={`${eyebrow} · ${name}`}
      data-testid={kind === 'image' ? 'image-export' : 'solid-type'}
    >
      <header class="xo-head">
        <div class="xo-head-text">
          <p class="xo-eyebrow">{eyebrow}</p>
          <h2 class="xo-title">{name}</h2>
        </div>
        <button
          ref={close}
          type="button"
          class="xo-close"
          onClick={onClose}
          aria-label={L.close}
          title={L.close}
        >
          ✕
        </button>
      </header>
      {children}
    </div>
  );
}

/**
 * What the desktop shell opens but does not draw itself: the image export and solid type overlays,
 * the desktop reader and the readable page builder. Each is imported by the shell from here only, so
 * the finished screen replaces its stand-in in this one file.
 */
import { useEffect } from 'preact/hooks';
import type { Strings } from '../app/strings';
import { buildReadablePage as buildPage } from '../export/readablePage';

export interface OverlayProps {
  title: string;
  latin: string;
  onClose: () => void;
  L: Strings;
}

export { DeskReader, type ReaderProps } from '../read/DeskReader';
export { ImageExportOverlay, SolidTypeOverlay } from '../export/overlays';

/** The labels of the readable page. */
export interface ReadablePageLabels {
  latinSource: string;
  footer: string;
}

/** Builds the readable page (HTML text) of a document, with the app's own glyph font inside. */
export const buildReadablePage:
  ((title: string, latin: string, labels: ReadablePageLabels) => string | Promise<string>) | null = (
  title,
  latin,
  labels,
) => buildPage({ title, latin, labels: { latin: labels.latinSource, footer: labels.footer } });

/** A full-window stand-in with the overlay's name and a way out (Escape or the button). */
function StandIn({
  name,
  onClose,
  L,
  testId,
}: {
  name: string;
  onClose: () => void;
  L: Strings;
  testId: string;
}) {
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key === 'Escape') onClose();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [onClose]);
  return (
    <div class="desk-overlay" role="dialog" aria-modal="true" aria-label={name} data-testid={testId}>
      <div class="desk-overlay-card">
        <p class="eyebrow">{name}</p>
        <button
          type="button"
          class="desk-overlay-close"
          onClick={onClose}
          aria-label={L.desk.hide}
          title={L.desk.hide}
        >
          ×
        </button>
      </div>
    </div>
  );
}

export function ReadablePageOverlay({ onClose, L }: OverlayProps) {
  return <StandIn name={L.desk.exportPage} onClose={onClose} L={L} testId="readable-page" />;
}

/**
 * What the desktop shell opens but does not draw itself: the image export and solid type overlays,
 * the desktop reader and the readable page builder. Each is imported by the shell from here only, so
 * the finished screen replaces its stand-in in this one file.
 */
import { useEffect } from 'preact/hooks';
import type { Strings } from '../app/strings';

export interface OverlayProps {
  title: string;
  latin: string;
  onClose: () => void;
  L: Strings;
}

export interface ReaderProps {
  title: string;
  latin: string;
  zoom: number;
  onZoom: (step: number) => void;
  colorFont: boolean;
  onClose: () => void;
  onPractice: (zita: { g: string; latin: string; cp?: number }) => void;
  L: Strings;
}

/** The labels of the readable page. */
export interface ReadablePageLabels {
  latinSource: string;
  footer: string;
}

/** Builds the readable page (HTML text) of a document; null until the builder exists. */
export const buildReadablePage:
  ((title: string, latin: string, labels: ReadablePageLabels) => string | Promise<string>) | null = null;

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

export function ImageExportOverlay({ onClose, L }: OverlayProps) {
  return <StandIn name={L.desk.exportImage} onClose={onClose} L={L} testId="image-export" />;
}

export function SolidTypeOverlay({ onClose, L }: OverlayProps) {
  return <StandIn name={L.desk.solid} onClose={onClose} L={L} testId="solid-type" />;
}

export function ReadablePageOverlay({ onClose, L }: OverlayProps) {
  return <StandIn name={L.desk.exportPage} onClose={onClose} L={L} testId="readable-page" />;
}

/** The reader's stand-in: it fills the editor's place and closes with its button or Escape. */
export function DeskReader({ title, onClose, L }: ReaderProps) {
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key === 'Escape') onClose();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [onClose]);
  return (
    <section class="desk-reader-standin" aria-label={L.desk.reader} data-testid="desk-reader">
      <p class="eyebrow">{L.desk.reader}</p>
      <h1 class="screen-title">{title || L.untitled}</h1>
      <button type="button" onClick={onClose}>
        {L.desk.closeReader}
      </button>
    </section>
  );
}

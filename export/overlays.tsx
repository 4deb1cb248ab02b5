// The export overlays as the Write screen and the desktop shell open them. Each overlay is its own
// chunk, fetched from the page's own files when first opened, so the start page does not carry it.
import type { ComponentType } from 'preact';
import { useEffect, useState } from 'preact/hooks';
import type { Strings } from '../app/strings';
import { OverlayFrame } from './OverlayFrame';

export interface ExportOverlayProps {
  /** The document's title (empty when it has none). */
  title: string;
  /** The document's Latin text. */
  latin: string;
  L: Strings;
  onClose: () => void;
}

/**
 * A component that loads `load` once and shows it; until then the overlay's frame with a waiting
 * text, and if the chunk cannot be loaded, the frame with the failure's own message.
 */
function lazyOverlay(
  load: () => Promise<ComponentType<ExportOverlayProps>>,
  kind: 'image' | 'solid',
  eyebrow: (L: Strings) => string,
  waiting: (L: Strings) => string,
) {
  let loaded: ComponentType<ExportOverlayProps> | null = null;
  return function LazyOverlay(props: ExportOverlayProps) {
    const [Overlay, setOverlay] = useState(() => loaded);
    const [error, setError] = useState<string | null>(null);
    useEffect(() => {
      if (Overlay) return;
      let live = true;
      load().then(
        (c) => {
          loaded = c;
          if (live) setOverlay(() => c);
        },
        (e: unknown) => live && setError((e instanceof Error ? e.message : String(e)) || '—'),
      );
      return () => {
        live = false;
      };
    }, []);
    if (Overlay) return <Overlay {...props} />;
    return (
      <OverlayFrame
        eyebrow={eyebrow(props.L)}
        title={props.title}
        L={props.L}
        onClose={props.onClose}
        kind={kind}
      >
        <div class="xo-wait">
          {error ? (
            <p class="xo-error" role="alert">
              {error}
            </p>
          ) : (
            <p class="xo-waiting">{waiting(props.L)}</p>
          )}
        </div>
      </OverlayFrame>
    );
  };
}

/** The image export (a 1080 × 1080 PNG over an optional photo). */
export const ImageExportOverlay = lazyOverlay(
  () => import('./ImageExport').then((m) => m.ImageExport),
  'image',
  (L) => L.imageEyebrow,
  () => '',
);

/** Solid type on the 3D stage (OBJ + MTL and GLB downloads). */
export const SolidTypeOverlay = lazyOverlay(
  () => import('./SolidType').then((m) => m.SolidType),
  'solid',
  (L) => L.solidEyebrow,
  (L) => L.solidLoad,
);

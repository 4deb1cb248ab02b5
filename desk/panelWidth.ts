/** The side panel's width: the largest width a drag may reach and the width a pointer position gives. */

/** Narrowest panel, px. */
export const PANEL_MIN = 260;
/** Room kept for the editor column, px. */
export const EDITOR_MIN = 330;
/** Automatic width: flex basis and minimum, px. */
export const PANEL_AUTO_BASIS = 336;
export const PANEL_AUTO_MIN = 300;

/**
 * The widest the panel may be dragged: the row's inner width minus the other children (all but the
 * panel and the editor column), the editor's 330 px and the 1 px gaps between children; never below
 * the narrowest panel.
 */
export function maxPanelWidth(rowInner: number, otherWidths: readonly number[], children: number): number {
  const others = otherWidths.reduce((a, b) => a + b, 0);
  return Math.max(PANEL_MIN, Math.floor(rowInner - others - EDITOR_MIN - (children - 1)));
}

/** The live width during a drag: dragging left widens; clamped and rounded to a whole pixel. */
export function dragWidth(startWidth: number, startX: number, x: number, max: number): number {
  return Math.round(Math.min(max, Math.max(PANEL_MIN, startWidth - (x - startX))));
}

/** A stored width as drawn: at least the narrowest panel; null stays automatic. */
export function shownWidth(width: number | null): number | null {
  return width === null || !Number.isFinite(width) ? null : Math.max(PANEL_MIN, Math.round(width));
}

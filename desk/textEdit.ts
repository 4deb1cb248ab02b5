/**
 * Edits of the Latin source that the text area's own undo remembers. The browser's editing command
 * inserts or deletes as typing would (one undo step, an `input` event); where it is missing or
 * refused, `setRangeText` does the edit and an `input` event is sent the same way.
 */

/** The part of a text area the edits use. */
export interface EditableArea {
  value: string;
  selectionStart: number | null;
  selectionEnd: number | null;
  ownerDocument: Pick<Document, 'execCommand'> | null;
  focus(): void;
  setSelectionRange(start: number, end: number): void;
  setRangeText(text: string, start: number, end: number, mode: 'end'): void;
  dispatchEvent(e: Event): boolean;
}

/** The area's selection, [start, end]; the end of the text when it reports none. */
export function selectionOf(area: EditableArea): [number, number] {
  const start = area.selectionStart ?? area.value.length;
  return [start, area.selectionEnd ?? start];
}

/**
 * Replaces [start, end) of the area's text by `text` and leaves the caret after it. The area gets
 * the focus first. Returns the new text.
 */
export function replaceRange(area: EditableArea, text: string, start: number, end: number): string {
  const before = area.value;
  const want = before.slice(0, start) + text + before.slice(end);
  area.focus();
  area.setSelectionRange(start, end);
  let done = false;
  try {
    const doc = area.ownerDocument;
    if (doc && typeof doc.execCommand === 'function') {
      // An empty insertion of a collapsed range would be refused; deleting one does nothing either.
      done =
        text === '' ? start === end || doc.execCommand('delete') : doc.execCommand('insertText', false, text);
    }
  } catch {
    done = false;
  }
  if (!done || area.value !== want) {
    if (area.value !== before) area.value = before;
    area.setRangeText(text, start, end, 'end');
    area.dispatchEvent(new Event('input', { bubbles: true }));
  }
  return area.value;
}

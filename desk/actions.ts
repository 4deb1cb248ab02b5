/**
 * The shell's own actions on the current document: Share, Export readable page, and Delete with its
 * Undo. Each gives the toast to show (or none).
 */
import type { DocStore, Document } from '../app/docStore';
import type { Strings } from '../app/strings';
import { safeFileName, saveFile, shareText, type SaveResult, type ShareResult } from '../export/save';
import { toGlyphString } from '../script';
import type { ReadablePageLabels } from './seams';
import { SAVED_TO_MS, TOAST_MS, UNDO_MS, shareBody, shownPath, type Toast } from './shell';

type Doc = Pick<Document, 'title' | 'latin'>;

/** Shares the glyphs (and the Latin in brackets); "Copied" or "Couldn't share" when not shared. */
export async function shareDoc(
  doc: Doc,
  L: Strings,
  share: (title: string, text: string) => Promise<ShareResult> = shareText,
): Promise<Toast | null> {
  const latin = doc.latin ?? '';
  let result: ShareResult;
  try {
    result = await share(doc.title || L.untitled, shareBody(toGlyphString(latin), latin));
  } catch {
    result = 'failed';
  }
  if (result === 'shared') return null;
  return { text: result === 'copied' ? L.copied : L.shareFailed, ms: TOAST_MS };
}

export type PageBuilder = (
  title: string,
  latin: string,
  labels: ReadablePageLabels,
) => string | Promise<string>;

/**
 * Builds the readable page and saves it as the title's safe name plus ".html". Every failure on the
 * way ends in "could not save"; success shows "saved to " and the path (home folder as "~"), or the
 * file name when the save gives no path. A download that fails after that (the desktop host refusing
 * it) gives `onFailedLater` the "could not save" toast.
 */
export async function exportReadablePage(
  doc: Doc,
  L: Strings,
  build: PageBuilder,
  save: (
    name: string,
    bytes: Blob,
    env?: undefined,
    onFailedLater?: (error: string) => void,
  ) => Promise<SaveResult> = saveFile,
  onFailedLater?: (toast: Toast) => void,
): Promise<Toast> {
  const failed: Toast = { text: L.desk.saveFailed, ms: TOAST_MS };
  try {
    const title = doc.title || L.untitled;
    const name = `${safeFileName(title)}.html`;
    const html = await build(title, doc.latin ?? '', {
      latinSource: L.desk.latinSource,
      footer: L.desk.exportPageFooter,
    });
    const later = onFailedLater && (() => onFailedLater(failed));
    const r = await save(name, new Blob([html], { type: 'text/html' }), undefined, later);
    if (!r.ok) return failed;
    return { text: L.desk.savedTo + shownPath(r.path ?? name), ms: SAVED_TO_MS };
  } catch {
    return failed;
  }
}

/**
 * Deletes a document at once and gives the toast that offers it back. Undo stores it again with its
 * title and text; the document that was current before the delete stays current.
 */
export function deleteWithUndo(docs: DocStore, id: string, L: Strings): Toast | null {
  const gone = docs.docs.find((d) => d.id === id);
  if (!gone || id === '') return null;
  const shownBefore = docs.cur().id;
  docs.deleteDoc(id);
  let undone = false;
  return {
    text: L.desk.deleted,
    ms: UNDO_MS,
    undo: () => {
      if (undone) return;
      undone = true;
      const shownNow = docs.cur().id;
      docs.createDocWithContent(gone.title, gone.latin);
      // Deleting another document's card left the shown one alone; so does its Undo.
      if (shownBefore !== id && docs.docs.some((d) => d.id === shownNow)) docs.setCurId(shownNow);
    },
  };
}

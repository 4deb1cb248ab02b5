// File names of the picture and the 3D models: ASCII only, so they survive every file system,
// archive and share target unchanged.

const UNSAFE_ASCII_RUN = /[^A-Za-z0-9_.-]+/g;

/**
 * `text` as an ASCII file base name: every run of characters other than ASCII letters, digits, "_",
 * "." and "-" becomes one "_", leading dots go (no hidden files, no "." or ".." names), and at most
 * `max` characters are kept; `fallback` when nothing is left.
 */
export function asciiFileBase(text: string | null | undefined, fallback: string, max = Infinity): string {
  const base = (text || fallback).replace(UNSAFE_ASCII_RUN, '_').replace(/^\.+/, '').slice(0, max);
  return base === '' ? fallback : base;
}

/** Base name of a document's picture and models: its title, or "velmora", in at most 40 characters. */
export function exportBaseName(title: string | null | undefined): string {
  return asciiFileBase(title, 'velmora', 40);
}

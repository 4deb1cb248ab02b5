// For browser tests and benchmarks, whose loaders cannot import the script tables: bundles
// writeNotes.ts for Node and runs it, so that the notebook files exist on disk before a test
// chooses them. Returns the folder and what each file says.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';

/** The benchmark's notebook (benchNotebook.ts): its file name and size. */
export const BENCH_NOTEBOOK = 'bench-20x200.note';
export const BENCH_PAGES = 20;
export const BENCH_GLYPHS_PER_PAGE = 200;

export interface NoteFiles {
  dir: string;
  /** File name to the text it reads as. */
  texts: Record<string, string>;
}

export function writeNoteFiles(dir: string): NoteFiles {
  const root = process.cwd();
  // Inside the work tree, so that the bundle finds its packages.
  const bundle = resolve(root, 'build', 'boox-notes', `bundle-${process.pid}`);
  execFileSync(
    'npx',
    ['vite', 'build', '--config', 'bench/vite.config.ts', '--ssr', 'write/boox/testing/writeNotes.ts', '--outDir', bundle, '--logLevel', 'warn'],
    { cwd: root, stdio: 'pipe' },
  );
  execFileSync('node', [join(bundle, 'writeNotes.js'), dir], { cwd: root, stdio: 'pipe' });
  return { dir, texts: JSON.parse(readFileSync(join(dir, 'texts.json'), 'utf8')) as Record<string, string> };
}

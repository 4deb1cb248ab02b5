// Writes the notebook files that browser tests and benchmarks choose, with what each one says, into
// the folder given as the first argument (see fixtureFiles.ts, which bundles and runs this for Node).
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { benchNotebook } from './benchNotebook';
import { BENCH_NOTEBOOK } from './fixtureFiles';
import { handwriting, noteArchive } from './noteFixture';

const out = process.argv[2];
if (!out) throw new Error('usage: writeNotes <folder>');
mkdirSync(out, { recursive: true });

const files: Record<string, { bytes: Uint8Array; text: string }> = {
  'two-pages.note': {
    bytes: noteArchive([
      { pageUUID: 'page-one', strokes: handwriting([[['ba', 'ntu']]]) },
      { pageUUID: 'page-two', strokes: handwriting([[['ko', 'ngo']], [['mbo', 'te']]]) },
    ]),
    text: 'bantu\n\nkongo mbote',
  },
  [BENCH_NOTEBOOK]: benchNotebook(),
};

const manifest: Record<string, string> = {};
for (const [name, { bytes, text }] of Object.entries(files)) {
  writeFileSync(join(out, name), bytes);
  manifest[name] = text;
}
writeFileSync(join(out, 'texts.json'), JSON.stringify(manifest, null, 1));

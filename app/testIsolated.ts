import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { Worker } from 'node:worker_threads';
import { build } from 'vite';

const bundles = new Map<string, Promise<string>>();

/** Bundles a TypeScript module for Node once per test file; gives the bundle's file address. */
function bundle(entry: string): Promise<string> {
  let done = bundles.get(entry);
  if (!done) {
    const outDir = mkdtempSync(join(tmpdir(), 'velmora-isolated-'));
    done = build({
      configFile: false,
      logLevel: 'silent',
      build: { ssr: entry, outDir, target: 'node20', minify: false, emptyOutDir: true, copyPublicDir: false },
    }).then(() => pathToFileURL(join(outDir, basename(entry).replace(/\.tsx?$/, '.js'))).href);
    bundles.set(entry, done);
  }
  return done;
}

/**
 * Runs `body` (the source of a function of the bundled module and `data`) in a worker thread, so a
 * call that never returns fails the test after `ms` instead of stopping the test run. The result
 * must be a plain value (it is copied out of the worker).
 */
export async function runIsolated<T>(entry: string, body: string, data: unknown, ms: number): Promise<T> {
  const file = await bundle(entry);
  const source = `
    const { parentPort, workerData } = require('node:worker_threads');
    import(workerData.file).then(async (m) => {
      const run = ${body};
      parentPort.postMessage({ value: await run(m, workerData.data) });
    }, (e) => parentPort.postMessage({ error: String(e) }));
  `;
  const worker = new Worker(source, { eval: true, workerData: { file, data } });
  try {
    return await new Promise<T>((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error(`still running after ${ms} ms`)), ms);
      worker.once('message', (m: { value?: T; error?: string }) => {
        clearTimeout(timer);
        if (m.error !== undefined) reject(new Error(m.error));
        else resolve(m.value as T);
      });
      worker.once('error', (e) => {
        clearTimeout(timer);
        reject(e);
      });
    });
  } finally {
    await worker.terminate();
  }
}

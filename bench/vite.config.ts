import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vite';
import { glyphShapes } from '../write/glyphShapesPlugin.js';

// Bundles one benchmark entry for Node (see tools/bench.sh).
export default defineConfig({
  logLevel: 'warn',
  plugins: [glyphShapes(fileURLToPath(new URL('../build/font/skeletons.json', import.meta.url)))],
  build: { target: 'node20', minify: false, emptyOutDir: true },
});

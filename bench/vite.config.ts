import { defineConfig } from 'vite';

// Bundles one benchmark entry for Node (see tools/bench.sh).
export default defineConfig({
  logLevel: 'warn',
  build: { target: 'node20', minify: false, emptyOutDir: true },
});

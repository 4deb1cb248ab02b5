import { defineConfig } from 'vitest/config';
import preact from '@preact/preset-vite';
import { fileURLToPath } from 'node:url';
import { glyphShapes } from './write/glyphShapesPlugin.js';

export default defineConfig({
  plugins: [preact(), glyphShapes(fileURLToPath(new URL('build/font/skeletons.json', import.meta.url)))],
  test: {
    include: ['{script,app,write,learn,read,export,desk,tools}/**/*.test.{ts,tsx}'],
    environment: 'node',
    testTimeout: 20000,
  },
});

import { existsSync, readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { defineConfig, type Plugin } from 'vite';
import preact from '@preact/preset-vite';

const here = fileURLToPath(new URL('.', import.meta.url));
/** The glyph font is a build product of font/ (CMake), not a committed file. */
const builtFont = `${here}build/font/MandombeSingle.ttf`;
const fontUrl = '/fonts/MandombeSingle.ttf';

/** Serves the compiled glyph font at /fonts/MandombeSingle.ttf in dev and emits it into the build. */
function glyphFont(): Plugin {
  return {
    name: 'velmora-glyph-font',
    configureServer(server) {
      server.middlewares.use(fontUrl, (_req, res, next) => {
        if (!existsSync(builtFont)) return next();
        res.setHeader('Content-Type', 'font/ttf');
        res.end(readFileSync(builtFont));
      });
    },
    generateBundle() {
      if (!existsSync(builtFont)) return;
      this.emitFile({ type: 'asset', fileName: fontUrl.slice(1), source: readFileSync(builtFont) });
    },
  };
}

export default defineConfig({
  root: `${here}assets`,
  publicDir: `${here}assets/public`,
  plugins: [preact(), glyphFont()],
  build: {
    outDir: `${here}build/web`,
    emptyOutDir: true,
    target: 'es2022',
  },
  preview: { host: '127.0.0.1', port: 4173, strictPort: true },
});

import { defineConfig } from '@playwright/test';

// Browser benchmarks: each bench/browser/*.bench.ts drives Debian's Chromium against the built page and
// prints its own figures. One worker, so the figures are not taken while another page competes for the CPU.
const port = Number(process.env.VELMORA_PORT ?? 4174);

export default defineConfig({
  testDir: '.',
  testMatch: '*.bench.ts',
  workers: 1,
  retries: 0,
  reporter: [['list']],
  timeout: 600000,
  use: {
    baseURL: `http://127.0.0.1:${port}`,
    launchOptions: {
      executablePath: '/usr/bin/chromium',
      args: [
        '--no-sandbox',
        '--disable-gpu',
        '--disable-quic',
        '--no-first-run',
        '--disable-background-networking',
        '--disable-component-update',
        '--disable-sync',
        '--enable-unsafe-swiftshader',
      ],
    },
  },
  webServer: {
    command: `npx vite preview --host 127.0.0.1 --port ${port} --strictPort`,
    // From the project folder, where vite.config.ts says what to serve (the default is this file's folder).
    cwd: '../..',
    url: `http://127.0.0.1:${port}`,
    reuseExistingServer: false,
    timeout: 60000,
  },
});

// End-to-end tests in Debian's Chromium, never a browser of Playwright's
// own: CHROMIUM names it (tools/web-suite.sh finds it on PATH). The page is
// out/web/ served by vite preview on a free port of loopback.
import { execFileSync } from 'node:child_process';
import { defineConfig } from '@playwright/test';

function chromium(): string {
  const named = process.env['CHROMIUM'];
  if (named) return named;
  for (const name of ['chromium', 'chromium-headless-shell']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch {
      // not on PATH
    }
  }
  throw new Error('no Chromium on PATH: run tools/deps.sh web, or set CHROMIUM');
}

// The runner's workers read this file again; the port must be the same.
process.env['CHANBASE_WEB_PORT'] ??= String(20000 + Math.floor(Math.random() * 20000));
const port = Number(process.env['CHANBASE_WEB_PORT']);
const out = process.env['CHANBASE_WEB_OUT'] ?? '../out/web';

export default defineConfig({
  testDir: './test/e2e',
  testMatch: '**/*.test.ts',
  outputDir: '../build-web/test-results',
  timeout: 60_000,
  fullyParallel: false,
  workers: 2,
  reporter: [['list']],
  use: {
    baseURL: `http://127.0.0.1:${port}/`,
    viewport: { width: 1280, height: 720 },
    acceptDownloads: true,
    screenshot: 'only-on-failure',
    trace: 'retain-on-failure',
    launchOptions: {
      executablePath: chromium(),
      // Chromium's own calls home are refused by a closed network, many at
      // a time; the page needs none of them.
      args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'],
    },
  },
  webServer: {
    command: `npx vite preview --host 127.0.0.1 --port ${port} --strictPort --outDir ${out}`,
    url: `http://127.0.0.1:${port}/`,
    reuseExistingServer: false,
    timeout: 30_000,
  },
});

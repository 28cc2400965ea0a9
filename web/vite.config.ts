// Builds the page into out/web/ as plain static files with index.html at
// the root and relative links, so any web server (or a folder on a USB
// stick served locally) can serve it.
import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vitest/config';

const here = fileURLToPath(new URL('.', import.meta.url));
const moduleFile =
  process.env['CHANBASE_WEB_MODULE'] ?? `${here}../build-web/web/chanbase.mjs`;

export default defineConfig({
  root: here,
  base: './',
  resolve: { alias: { 'chanbase-module': moduleFile } },
  build: {
    outDir: process.env['CHANBASE_WEB_OUT'] ?? `${here}../out/web`,
    emptyOutDir: true,
    target: 'es2022',
    // The module is one script with the WebAssembly inside: no inlining
    // limit should split or rename it.
    assetsInlineLimit: 0,
    chunkSizeWarningLimit: 1024,
  },
  test: {
    include: ['test/unit/**/*.test.ts'],
    environment: 'node',
  },
});

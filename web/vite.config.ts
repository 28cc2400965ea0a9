// Builds the page into out/web/ as plain static files with index.html at
// the root and relative links, so any web server (or a folder on a USB
// stick served locally) can serve it. `vite build --mode single` writes the
// same page as one file beside them, chanbase-editor.html, its script and
// styles (the module with its WebAssembly among them) inside: a browser
// opens it from the disk, where nothing can be fetched.
import { createHash } from 'node:crypto';
import { readdirSync, readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import type { Plugin } from 'vite';
import { viteSingleFile } from 'vite-plugin-singlefile';
import { defineConfig } from 'vitest/config';

const here = fileURLToPath(new URL('.', import.meta.url));
const moduleFile =
  process.env['CHANBASE_WEB_MODULE'] ?? `${here}../build-web/web/chanbase.mjs`;
// The page's message catalogs, which the module's build writes beside it.
const catalogsFile = moduleFile.replace(/[^/]*$/, 'catalogs.json');
export const SINGLE_FILE = 'chanbase-editor.html';

/** The version of the public header, as the library and the tool give it. */
function headerVersion(): string {
  const header = readFileSync(`${here}../include/chanbase/Chanbase.h`, 'utf8');
  const part = (name: string): string => {
    const m = new RegExp(`#define CHANBASE_VERSION_${name} (\\d+)`).exec(header);
    if (m === null) throw new Error(`Chanbase.h has no CHANBASE_VERSION_${name}`);
    return m[1]!;
  };
  return ['MAJOR', 'MINOR', 'PATCH'].map(part).join('.');
}

/**
 * The page's policy allows its own files only. Inlined, the script and the
 * styles are its own by their hashes instead: the policy names exactly
 * these, so nothing else inline runs.
 */
function policyByHashes(): Plugin {
  const hash = (text: string): string => `'sha256-${createHash('sha256').update(text, 'utf8').digest('base64')}'`;
  return {
    name: 'chanbase:policy-by-hashes',
    enforce: 'post',
    generateBundle: {
      order: 'post',
      handler(_options, bundle) {
        const page = bundle['index.html'];
        if (page === undefined || page.type !== 'asset') return this.error('no index.html to make one file of');
        let html = String(page.source);
        const scripts = [...html.matchAll(/<script\b[^>]*>([\s\S]*?)<\/script>/g)].map((m) => hash(m[1]!));
        const styles = [...html.matchAll(/<style\b[^>]*>([\s\S]*?)<\/style>/g)].map((m) => hash(m[1]!));
        if (scripts.length === 0 || /<script\b[^>]*\bsrc=|<link\b[^>]*rel="stylesheet"/.test(html))
          return this.error('the page still loads files of its own');
        let replaced = 0;
        html = html.replace(/(<meta http-equiv="Content-Security-Policy" content=")([^"]*)"/, (_, head: string, policy: string) => {
          replaced++;
          const rules = policy.split(';').map((rule) => {
            const [name] = rule.trim().split(/\s+/);
            if (name === 'script-src') return `${rule.trimEnd()} ${scripts.join(' ')}`;
            if (name === 'style-src') return `${rule.trimEnd()} ${styles.join(' ')}`;
            return rule;
          });
          return `${head}${rules.join(';')}"`;
        });
        if (replaced !== 1) return this.error('the page has no Content-Security-Policy to extend');
        delete bundle['index.html'];
        this.emitFile({ type: 'asset', fileName: SINGLE_FILE, source: html });
      },
    },
  };
}

/**
 * The page served by a web server installs as an app: its head links the
 * app manifest and the icon (both in public/), and sw.js, built from
 * src/sw.ts, gets the list of the page's files and a cache name made of
 * their contents. The single file gets none of it.
 */
function installable(): Plugin {
  const publicDir = `${here}public/`;
  const publicFiles = (dir: string): string[] =>
    readdirSync(`${publicDir}${dir}`, { withFileTypes: true }).flatMap((e) => (e.isDirectory() ? publicFiles(`${dir}${e.name}/`) : [`${dir}${e.name}`]));
  return {
    name: 'chanbase:installable',
    buildStart() {
      this.emitFile({ type: 'chunk', id: `${here}src/sw.ts`, fileName: 'sw.js' });
    },
    transformIndexHtml(html) {
      return html.replace(
        '<link rel="icon" href="data:," />',
        '<link rel="icon" href="./icons/chanbase.svg" type="image/svg+xml" />\n    <link rel="manifest" href="./manifest.webmanifest" />\n    <meta name="theme-color" content="#1d4f91" />',
      );
    },
    generateBundle: {
      order: 'post',
      handler(_options, bundle) {
        const worker = bundle['sw.js'];
        if (worker === undefined || worker.type !== 'chunk') return this.error('no sw.js to fill in');
        const files: string[] = [];
        const version = createHash('sha256');
        for (const [name, item] of Object.entries(bundle).sort(([a], [b]) => a.localeCompare(b))) {
          if (name === 'sw.js' || name.endsWith('.map')) continue;
          files.push(name);
          version.update(name).update(item.type === 'chunk' ? item.code : item.source);
        }
        for (const name of publicFiles('').sort()) {
          files.push(name);
          version.update(name).update(readFileSync(`${publicDir}${name}`));
        }
        let filled = 0;
        worker.code = worker.code
          .replace(/(['"`])__CHANBASE_FILES__\1/, () => (filled++, JSON.stringify(JSON.stringify(files))))
          .replace(/__CHANBASE_VERSION__/, () => (filled++, version.digest('hex').slice(0, 16)));
        if (filled !== 2) return this.error('sw.js lacks the places for its files and its version');
      },
    },
  };
}

export default defineConfig(({ mode }) => {
  const single = mode === 'single';
  return {
    root: here,
    base: './',
    resolve: { alias: { 'chanbase-module': moduleFile, 'chanbase-catalogs': catalogsFile } },
    // The About box's words that the page carries wherever it is copied.
    define: {
      __CHANBASE_VERSION__: JSON.stringify(headerVersion()),
      __CHANBASE_LICENSE__: JSON.stringify(readFileSync(`${here}../LICENSE`, 'utf8')),
    },
    plugins: single ? [viteSingleFile({ removeViteModuleLoader: true }), policyByHashes()] : [installable()],
    build: {
      outDir: process.env['CHANBASE_WEB_OUT'] ?? `${here}../out/web`,
      // The one file goes beside the plain build, which comes first.
      emptyOutDir: !single,
      target: 'es2022',
      // The module is one script with the WebAssembly inside: no inlining
      // limit should split or rename it.
      assetsInlineLimit: 0,
      chunkSizeWarningLimit: 1024,
      rolldownOptions: {
        // The inliner warns of the policy before policyByHashes extends it.
        onwarn(warning, warn) {
          if (single && warning.plugin === 'vite:singlefile' && warning.message.includes('Content-Security-Policy')) return;
          warn(warning);
        },
      },
    },
    test: {
      include: ['test/unit/**/*.test.ts'],
      environment: 'node',
    },
  };
});

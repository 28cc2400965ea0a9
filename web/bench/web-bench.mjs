// make bench-web: the editor's speed in headless Chromium on a full
// database (200 satellites, 3000 transponders, 4000 programs), and the
// library's operations in WebAssembly against the same code natively.
// Every time is the median of five runs; the page's are from the event
// (file chosen, key or click) to the frame that shows the refreshed rows.
import { execFileSync } from 'node:child_process';
import { createReadStream, mkdtempSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { extname, join, normalize } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from '@playwright/test';

const here = fileURLToPath(new URL('.', import.meta.url));
const root = process.env.CHANBASE_WEB_OUT ?? join(here, '../../out/web');
const nativeOps = process.env.CHANBASE_NATIVE_OPS ?? join(here, '../../build/web/chanbase_web_ops');
const RUNS = 5;

// The page's files, served as any static server would, cross-origin
// isolated so that the page's clock resolves microseconds.
const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.png': 'image/png' };
const server = createServer((req, res) => {
  const path = normalize(decodeURIComponent(new URL(req.url, 'http://x').pathname)).replace(/^(\.\.[/\\])+/, '');
  let file = join(root, path);
  try {
    if (statSync(file).isDirectory()) file = join(file, 'index.html');
    statSync(file);
  } catch {
    res.writeHead(404).end();
    return;
  }
  res.writeHead(200, {
    'Content-Type': types[extname(file)] ?? 'application/octet-stream',
    'Cross-Origin-Opener-Policy': 'same-origin',
    'Cross-Origin-Embedder-Policy': 'require-corp',
  });
  createReadStream(file).pipe(res);
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const url = `http://127.0.0.1:${server.address().port}/`;

const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM ?? 'chromium',
  args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});
const page = await browser.newPage({ viewport: { width: 1280, height: 720 }, acceptDownloads: true });
await page.goto(url);
await page.waitForSelector('body[data-ready="true"]');

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const count = () => page.evaluate(() => window.chanbaseTimings.length);
async function timing(action, run) {
  const before = await count();
  await run();
  await page.waitForFunction((n) => window.chanbaseTimings.length > n, before);
  return page.evaluate(({ n, action }) => window.chanbaseTimings.slice(n).find((t) => t.action === action)?.ms ?? NaN, { n: before, action });
}
const button = (name) => page.getByRole('button', { name, exact: true });

// The full database as a file on disk: the sample, saved.
await button('Try a sample').click();
const [download] = await Promise.all([page.waitForEvent('download'), button('Save').click()]);
const dir = mkdtempSync(join(tmpdir(), 'chanbase-web-bench-'));
const file = join(dir, 'full.db');
writeFileSync(file, readFileSync(await download.path()));

const results = {};
const record = (label, xs) => (results[label] = median(xs));

const opens = [];
for (let i = 0; i < RUNS; i++)
  opens.push(await timing('open', () => page.locator('#file-input').setInputFiles(file)));
record('open', opens);

const list = page.getByRole('listbox', { name: 'Programs' });
const moves = [], undos = [], sorts = [], deletes = [], undoLast = [];
for (let i = 0; i < RUNS; i++) {
  // 500 selected: the first row, then Shift+click on the 500th.
  await page.locator('#rows .row').first().click();
  await list.evaluate((e) => (e.scrollTop = 499 * 26 - 100));
  await page.locator('#rows .row .c-index', { hasText: /^499$/ }).click({ modifiers: ['Shift'] });
  moves.push(await timing('move', async () => { await list.focus(); await page.keyboard.press('Alt+End'); }));
  undos.push(await timing('undo', () => button('Undo').click()));
  await page.getByLabel('What to sort').selectOption('all');
  await page.getByLabel('Sort key').selectOption('1');
  sorts.push(await timing('sort', () => button('Sort').click()));
  await page.getByLabel('Satellites').selectOption(String(10 + i));
  await button('Delete satellite…').click();
  deletes.push(await timing('deleteSat', () => page.getByRole('dialog').getByRole('button', { name: 'Delete' }).click()));
  // Three edits in the log now (move undone): undo replays two.
  await page.getByLabel('Satellites').selectOption('all');
  await page.locator('#rows .row').first().click();
  await list.focus();
  await page.keyboard.press('Alt+End');
  undoLast.push(await timing('undo', () => button('Undo').click()));
  await button('Undo').click();
  await button('Undo').click();
}
// Deep in the log: 100 edits, half of them sorts of all 4000 programs, then
// undo, which loads the opened bytes and replays the 99 before it.
const deep = [];
await page.locator('#file-input').setInputFiles(file);
await page.getByLabel('What to sort').selectOption('all');
await page.locator('#rows .row').first().click();
for (let i = 0; i < 50; i++) {
  await page.getByLabel('Sort key').selectOption(String(1 + (i % 3)));
  await button('Sort').click();
  await list.focus();
  await page.keyboard.press('Alt+End');
}
for (let i = 0; i < RUNS; i++) {
  deep.push(await timing('undo', () => button('Undo').click()));
  await button('Redo').click();
}
record('undo100', deep);
record('move', moves);
record('undo', undos);
record('sort', sorts);
record('delete', deletes);
record('undo3', undoLast);

await list.evaluate((e) => (e.scrollTop = e.scrollHeight / 2));
await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0))));
const rowsInPage = await page.locator('#rows .row').count();
const shownFrom = await page.locator('#rows .row .c-index').first().textContent();

// The first round runs while the browser still tiers its compiled
// WebAssembly up to optimized code: the second counts.
const wasm = new Map(Object.entries(await page.evaluate(() => {
  window.chanbaseSession.library.timeOps();
  return Object.fromEntries(window.chanbaseSession.library.timeOps());
})));
await browser.close();
server.close();
const native = new Map(
  execFileSync(nativeOps, { encoding: 'utf8' }).trim().split('\n').map((l) => {
    const [name, s] = l.split('\t');
    return [name, Number(s)];
  }),
);

const ms = (x) => `${x.toFixed(1)} ms`;
const time = (s) => (s >= 1e-3 ? `${(s * 1e3).toFixed(2)} ms` : `${(s * 1e6).toFixed(1)} us`);
const pad = (s, n) => String(s).padEnd(n);
const lpad = (s, n) => String(s).padStart(n);
const verdict = (ok) => (ok ? 'ok' : 'MISSED');

console.log(`\neditor in headless Chromium (${(await import('node:os')).cpus()[0]?.model ?? ''}), full database    time   target`);
const pageRows = [
  ['open: file chosen to first rows on screen', results.open, 150],
  ['move 500 selected programs (Alt+End)', results.move, 50],
  ['sort 4000 by name', results.sort, 50],
  ['delete a satellite with its programs', results.delete, 50],
  ['undo of one edit', results.undo, 50],
  ['undo of the third of three edits', results.undo3, 50],
  ['undo with 99 edits before it, 50 of them sorts', results.undo100, 50],
];
for (const [label, t, target] of pageRows)
  console.log(`${pad(label, 52)} ${lpad(ms(t), 9)}   <= ${target} ms  ${verdict(t <= target)}`);
console.log(`${pad('rows in the page, scrolled to the middle', 52)} ${lpad(rowsInPage, 9)}   of 4000 (from index ${shownFrom})`);

console.log(`\n${pad('library operation', 40)} ${lpad('wasm', 10)} ${lpad('native', 10)} ${lpad('ratio', 7)}  target`);
for (const [name, w] of wasm) {
  const n = native.get(name);
  if (n === undefined) continue;
  const ratio = w / n;
  const limited = name !== 'save to file';
  console.log(`${pad(name, 40)} ${lpad(time(w), 10)} ${lpad(time(n), 10)} ${lpad(ratio.toFixed(2) + 'x', 7)}  ${limited ? `<= 2.0x  ${verdict(ratio <= 2)}` : '(memory file system against a synced disk file)'}`);
}

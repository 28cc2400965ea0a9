// make bench-web: the editor's speed in headless Chromium on a full
// database (200 satellites, 3000 transponders, 4000 programs), and the
// library's operations in WebAssembly against the same code natively.
// The page's times are as a person waits: from the event (the file input's
// change, the key, the click) to the frame that shows the refreshed rows,
// painted (src/timing.ts). Each is the median of five runs, but the undo's,
// which is the worst of 100; the memory is what the page holds after 500
// edits, the JavaScript heap and its buffers after a collection, and the
// module's WebAssembly memory.
import { execFileSync } from 'node:child_process';
import { createReadStream, existsSync, mkdtempSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { extname, join, normalize } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from '@playwright/test';

const here = fileURLToPath(new URL('.', import.meta.url));
const root = process.env.CHANBASE_WEB_OUT ?? join(here, '../../out/web');
const nativeOps = process.env.CHANBASE_NATIVE_OPS ?? join(here, '../../build/web/chanbase_web_ops');
// Said before the long run: a build that lacks the native timer would
// otherwise fail at the end, or time another build's.
if (!existsSync(nativeOps)) {
  console.error(`web-bench: no native operations timer at ${nativeOps} (CHANBASE_NATIVE_OPS)`);
  process.exit(1);
}
const cli = process.env.CHANBASE_CLI ?? join(here, '../../build/cli/chanbase');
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
// The edits are timed on the whole list of 4000 in the library's order,
// which the page shows as a fourth list once it is switched on.
async function wholeList() {
  const advanced = page.locator('#advanced-switch');
  if (!(await advanced.isChecked())) {
    await page.locator('#more-menu > summary').click();
    await advanced.check();
    await page.locator('#more-menu > summary').click();
  }
  await page.locator('#tab-all').click();
}
async function open(path) {
  const t = await timing('open', () => page.locator('#file-input').setInputFiles(path));
  await wholeList();
  return t;
}
const sortWholeList = () => page.getByLabel('What to sort').selectOption('list');

// The full database as a file on disk: the sample, saved.
await button('Try a sample').click();
const [download] = await Promise.all([page.waitForEvent('download'), button('Save').click()]);
const dir = mkdtempSync(join(tmpdir(), 'chanbase-web-bench-'));
const file = join(dir, 'full.db');
writeFileSync(file, readFileSync(await download.path()));

const results = {};
const record = (label, xs) => (results[label] = median(xs));

// The sort's hard cases: the full database with every name replaced, made
// by chanbase apply from its own export.
function renamed(label, nameOf) {
  const lines = execFileSync(cli, ['export', file, '--format', 'csv'], { encoding: 'latin1' }).split('\n');
  let n = 0;
  const table = lines.map((line) => {
    if (!line.startsWith('prog,')) return line;
    const head = line.split(',').slice(0, 8).join(',');
    const name = nameOf(n++);
    return `${head},"${name}",${Buffer.from(name, 'latin1').toString('hex').replace(/(..)(?!$)/g, '$1 ')}`;
  });
  const csv = join(dir, `${label}.csv`);
  const out = join(dir, `${label}.db`);
  writeFileSync(csv, table.join('\n'));
  execFileSync(cli, ['apply', file, csv, '-o', out, '--force']);
  return out;
}
const sortCases = [
  ['sort by name: short names in order', renamed('short-in-order', (i) => `P${String(i).padStart(4, '0')}`), '1'],
  ['sort by name: one short name for all', renamed('short-shared', () => 'Das Erste'), '1'],
  ['sort by name: one 63-byte name for all', renamed('long-shared', () => 'L'.repeat(63)), '1'],
  ['sort by name: 63 bytes in order, 58 shared', renamed('long-prefix', (i) => `${'M'.repeat(58)}${String(i).padStart(5, '0')}`), '1'],
  ['sort by flag bit 6', file, '4'],
];

// A person opens a file once, in a page just loaded: its code not yet
// compiled to fast code. Each open is timed in a fresh page.
const firstOpens = [];
for (let i = 0; i < RUNS; i++) {
  const fresh = await browser.newPage({ viewport: { width: 1280, height: 720 } });
  await fresh.goto(url);
  await fresh.waitForSelector('body[data-ready="true"]');
  await fresh.locator('#file-input').setInputFiles(file);
  await fresh.waitForFunction(() => window.chanbaseTimings.some((t) => t.action === 'open'));
  firstOpens.push(await fresh.evaluate(() => window.chanbaseTimings.find((t) => t.action === 'open').ms));
  await fresh.close();
}
record('firstOpen', firstOpens);

const opens = [];
for (let i = 0; i < RUNS; i++)
  opens.push(await open(file));
record('open', opens);

for (const [label, db, key] of sortCases) {
  await open(db);
  await sortWholeList();
  await page.getByLabel('Sort key').selectOption(key);
  const xs = [];
  for (let i = 0; i < RUNS; i++) {
    xs.push(await timing('sort', () => button('Sort').click()));
    await timing('undo', () => button('Undo').click());
  }
  record(label, xs);
}
await open(file);

const list = page.getByRole('listbox', { name: 'Programs' });
const moves = [], undos = [], sorts = [], deletes = [], undoLast = [];
for (let i = 0; i < RUNS; i++) {
  // 500 selected: the first row, then Shift+click on the 500th.
  await page.locator('#rows .row').first().click();
  await list.evaluate((e) => (e.scrollTop = 499 * 26 - 100));
  await page.locator('#rows .row[data-pos="499"]').click({ modifiers: ['Shift'] });
  moves.push(await timing('move', async () => { await list.focus(); await page.keyboard.press('Alt+End'); }));
  undos.push(await timing('undo', () => button('Undo').click()));
  await sortWholeList();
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
// A long log: edits, half of them sorts of all 4000 programs by one of
// three keys, the others moves of one program to the bottom.
async function edits(n) {
  await sortWholeList();
  await page.locator('#rows .row').first().click();
  for (let i = 0; i < n; i++) {
    if (i % 2 === 0) {
      await page.getByLabel('Sort key').selectOption(String(1 + ((i / 2) % 3)));
      await timing('sort', () => button('Sort').click());
    } else {
      await timing('move', async () => { await list.focus(); await page.keyboard.press('Alt+End'); });
    }
  }
}
// Every step of 100 undone, one after the other: the worst counts.
await open(file);
await edits(100);
const undos100 = [];
for (let i = 0; i < 100; i++) undos100.push(await timing('undo', () => button('Undo').click()));
results.undoWorst = Math.max(...undos100);
results.undoMedian = median(undos100);

// What the page holds after 500 edits.
await open(file);
await edits(500);
const cdp = await page.context().newCDPSession(page);
await cdp.send('HeapProfiler.enable');
await cdp.send('HeapProfiler.collectGarbage');
const heap = await cdp.send('Runtime.getHeapUsage');
const { wasmMemory, images } = await page.evaluate(() => ({
  wasmMemory: window.chanbaseSession.library.memorySize(),
  images: window.chanbaseSession.imageBytes,
}));
const MB = 1024 * 1024;
results.heapMB = (heap.usedSize + (heap.embedderHeapUsedSize ?? 0) + (heap.backingStorageSize ?? 0)) / MB;
results.wasmMB = wasmMemory / MB;
results.imagesMB = images / MB;
record('move', moves);
record('undo', undos);
record('sort', sorts);
record('delete', deletes);
record('undo3', undoLast);

await list.evaluate((e) => (e.scrollTop = e.scrollHeight / 2));
await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0))));
const rowsInPage = await page.locator('#rows .row').count();
const shownFrom = await page.locator('#rows .row').first().getAttribute('aria-posinset');

// The workflows, with the full database beside: opened there, my list
// ordered like it (mine: the same programs sorted by name), 500 of its
// programs copied into mine (mine: 600 programs fewer), 500 duplicates
// removed, and the changes of a list wholly reordered.
const made = (name, ...args) => {
  const out = join(dir, name);
  execFileSync(cli, [...args, '-o', out, '--force']);
  return out;
};
const byName = made('by-name.db', 'sort', file, '--by', 'name');
const roomy = made('roomy.db', 'delete', file, '--prog', ...Array.from({ length: 600 }, (_, i) => String(1000 + i)));
const doubled = made('doubled.db', 'copy', roomy, '--from', roomy, '--prog', ...Array.from({ length: 500 }, (_, i) => String(i)));
const workflow = { openBeside: [], orderLike: [], copy: [], removeDuplicates: [], changes: [] };
const dialogClosed = () => page.locator('#workflow-view').evaluate((d) => d.close());
// The edits before are dropped once, when asked.
await page.locator('#file-input').setInputFiles(byName);
await page.getByRole('button', { name: 'Open, drop the edits' }).click();
for (let i = 0; i < RUNS; i++) {
  if (i > 0) await timing('open', () => page.locator('#file-input').setInputFiles(byName));
  workflow.openBeside.push(await timing('openBeside', () => page.locator('#beside-input').setInputFiles(file)));
  workflow.orderLike.push(await timing('orderLike', () => button('Order like the other list').click()));
  await dialogClosed();
  workflow.changes.push(await timing('changes', () => button('Changes…').click()));
  await dialogClosed();
  await timing('undo', () => button('Undo').click());
  await timing('open', () => page.locator('#file-input').setInputFiles(roomy));
  await page.evaluate(() => {
    const beside = window.chanbaseEditor.workflows.beside;
    beside.select(beside.held.progs.slice(1000, 1500).map((p) => p.id));
  });
  workflow.copy.push(await timing('copy', () => page.locator('#beside-copy').click()));
  await timing('undo', () => button('Undo').click());
  await timing('open', () => page.locator('#file-input').setInputFiles(doubled));
  await button('Duplicates…').click();
  workflow.removeDuplicates.push(await timing('removeDuplicates', () => button('Remove duplicates').click()));
  await timing('undo', () => button('Undo').click());
}
for (const [k, xs] of Object.entries(workflow)) record(k, xs);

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
  ['open in a page just loaded: file chosen to rows', results.firstOpen, 150],
  ['open again: file chosen to first rows painted', results.open, 150],
  ['move 500 selected programs (Alt+End)', results.move, 50],
  ['sort 4000 by name', results.sort, 50],
  ...sortCases.map(([label]) => [label, results[label], 50]),
  ['delete a satellite with its programs', results.delete, 50],
  ['undo of one edit', results.undo, 50],
  ['undo of the third of three edits', results.undo3, 50],
  [`worst undo of 100, 50 of them sorts (median ${results.undoMedian.toFixed(1)})`, results.undoWorst, 50],
  ['open a full database beside', results.openBeside, 150],
  ['order like the other list (4000 programs)', results.orderLike, 100],
  ['copy 500 programs from the other list', results.copy, 100],
  ['remove 500 duplicates', results.removeDuplicates, 100],
  ['changes of a list wholly reordered', results.changes, 100],
];
for (const [label, t, target] of pageRows)
  console.log(`${pad(label, 52)} ${lpad(ms(t), 9)}   <= ${target} ms  ${verdict(t <= target)}`);
const total = results.heapMB + results.wasmMB;
console.log(`${pad(`memory after 500 edits (JS ${results.heapMB.toFixed(1)} + wasm ${results.wasmMB.toFixed(1)})`, 52)} ${lpad(`${total.toFixed(1)} MB`, 9)}   <= 100 MB  ${verdict(total <= 100)}`);
console.log(`${pad("  of it the undo's memory images", 52)} ${lpad(`${results.imagesMB.toFixed(1)} MB`, 9)}`);
console.log(`${pad('rows in the page, scrolled to the middle', 52)} ${lpad(rowsInPage, 9)}   of 4000 (from position ${shownFrom})`);

console.log(`\n${pad('library operation', 40)} ${lpad('wasm', 10)} ${lpad('native', 10)} ${lpad('ratio', 7)}  target`);
for (const [name, w] of wasm) {
  const n = native.get(name);
  if (n === undefined) continue;
  const ratio = w / n;
  const limited = name !== 'save to file';
  console.log(`${pad(name, 40)} ${lpad(time(w), 10)} ${lpad(time(n), 10)} ${lpad(ratio.toFixed(2) + 'x', 7)}  ${limited ? `<= 2.0x  ${verdict(ratio <= 2)}` : '(memory file system against a synced disk file)'}`);
}

// make bench-web: the editor's speed in headless Chromium on a full
// database (200 satellites, 3000 transponders, 4000 programs), beside the
// page of the build before (CHANBASE_WEB_BASE_OUT), and the library's
// operations in WebAssembly against the same code natively.
// The page's times are as a person waits: from the event (the file input's
// change, the key, the click, the drop) to the frame that shows the
// refreshed rows, painted (src/timing.ts). The two builds are timed in
// rounds, one after the other, which of them first alternating, in pages of
// their own; each round opens a fresh page. An edit's figure is the worst
// of its rounds, an open's the median; the undo's is the worst of 100 in
// every round. The memory is what the page holds after 500 edits, the
// JavaScript heap and its buffers after a collection, and the module's
// WebAssembly memory.
import { execFileSync } from 'node:child_process';
import { createReadStream, existsSync, mkdtempSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { cpus, tmpdir } from 'node:os';
import { extname, join, normalize } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from '@playwright/test';

const here = fileURLToPath(new URL('.', import.meta.url));
const root = process.env.CHANBASE_WEB_OUT ?? join(here, '../../out/web');
const baseRoot = process.env.CHANBASE_WEB_BASE_OUT ?? '';
const nativeOps = process.env.CHANBASE_NATIVE_OPS ?? join(here, '../../build/web/chanbase_web_ops');
// Said before the long run: a build that lacks the native timer would
// otherwise fail at the end, or time another build's.
if (!existsSync(nativeOps)) {
  console.error(`web-bench: no native operations timer at ${nativeOps} (CHANBASE_NATIVE_OPS)`);
  process.exit(1);
}
const cli = process.env.CHANBASE_CLI ?? join(here, '../../build/cli/chanbase');
const ROUNDS = Number(process.env.CHANBASE_WEB_ROUNDS ?? 5);
const ROW = 26;

// The page's files, served as any static server would, cross-origin
// isolated so that the page's clock resolves microseconds.
const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.png': 'image/png' };
async function serve(dir) {
  const server = createServer((req, res) => {
    const path = normalize(decodeURIComponent(new URL(req.url, 'http://x').pathname)).replace(/^(\.\.[/\\])+/, '');
    let file = join(dir, path);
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
  return { server, url: `http://127.0.0.1:${server.address().port}/` };
}
const builds = [{ name: 'new', ...(await serve(root)) }];
if (baseRoot !== '') builds.push({ name: 'base', ...(await serve(baseRoot)) });

const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM ?? 'chromium',
  args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const worst = (xs) => Math.max(...xs);

/** A fresh page of a build, ready as a person finds it: a second after it is shown, or once it says it is warm. */
async function freshPage(url) {
  const page = await browser.newPage({ viewport: { width: 1280, height: 720 }, acceptDownloads: true });
  await page.goto(url);
  await page.waitForSelector('body[data-ready="true"]');
  await page.waitForSelector('body[data-warm="true"]', { timeout: 1000 }).catch(() => {});
  return page;
}

function on(page) {
  const count = () => page.evaluate(() => window.chanbaseTimings.length);
  /** The timing of action, caused by run: its ms, and when the page answered again. */
  async function timingOf(action, run) {
    const before = await count();
    await run();
    // The page sets when it answered in the same task as the time itself.
    await page.waitForFunction(({ n, action }) => window.chanbaseTimings.slice(n).some((t) => t.action === action), { n: before, action });
    return page.evaluate(({ n, action }) => window.chanbaseTimings.slice(n).find((t) => t.action === action), { n: before, action });
  }
  const timing = async (action, run) => (await timingOf(action, run)).ms;
  const button = (name) => page.getByRole('button', { name, exact: true });
  const list = page.getByRole('listbox', { name: 'Programs' });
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
  /** Rows from-to (0-based, to included) selected: a click, then Shift+click. */
  async function selectRows(from, to) {
    await list.evaluate((e, top) => (e.scrollTop = top), from * ROW);
    await page.locator(`#rows .row[data-pos="${from}"]`).click();
    await list.evaluate((e, top) => (e.scrollTop = top), Math.max(0, to * ROW - 2 * ROW));
    await page.locator(`#rows .row[data-pos="${to}"]`).click({ modifiers: ['Shift'] });
  }
  return { page, timing, timingOf, button, list, wholeList, open, sortWholeList, selectRows };
}

// The full database as a file on disk: the sample, saved.
const dir = mkdtempSync(join(tmpdir(), 'chanbase-web-bench-'));
const file = join(dir, 'full.db');
{
  const page = await freshPage(builds[0].url);
  await page.getByRole('button', { name: 'Try a sample', exact: true }).click();
  const [download] = await Promise.all([page.waitForEvent('download'), page.getByRole('button', { name: 'Save', exact: true }).click()]);
  writeFileSync(file, readFileSync(await download.path()));
  await page.close();
}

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
const made = (name, ...args) => {
  const out = join(dir, name);
  execFileSync(cli, [...args, '-o', out, '--force']);
  return out;
};
const byName = made('by-name.db', 'sort', file, '--by', 'name');
const roomy = made('roomy.db', 'delete', file, '--prog', ...Array.from({ length: 600 }, (_, i) => String(1000 + i)));
const doubled = made('doubled.db', 'copy', roomy, '--from', roomy, '--prog', ...Array.from({ length: 500 }, (_, i) => String(i)));

/** One round on a build, in a fresh page: each figure once (the undo's 100 times), into samples. */
async function round(build, samples) {
  const page = await freshPage(build.url);
  const p = on(page);
  const { timing, timingOf, button, list, wholeList, open, sortWholeList, selectRows } = p;
  const add = (label, x) => (samples[label] ??= []).push(x);

  // A person opens a file in a page just loaded, then the same file again.
  const first = await timingOf('open', () => page.locator('#file-input').setInputFiles(file));
  add('firstOpen', first.ms);
  // The build before does not say when it answered.
  if (first.answered !== undefined) add('firstAnswered', first.answered - first.ms);
  await wholeList();
  add('open', await open(file));
  add('openRatio', first.ms / samples.open.at(-1));

  // Edits of one program and of many, on the whole list of 4000.
  await page.locator('#rows .row').first().click();
  add('moveOne', await timing('move', async () => { await list.focus(); await page.keyboard.press('Alt+ArrowDown'); }));
  add('undo', await timing('undo', () => button('Undo').click()));
  await selectRows(0, 499);
  add('move', await timing('move', async () => { await list.focus(); await page.keyboard.press('Alt+End'); }));
  await timing('undo', () => button('Undo').click());
  await page.locator('#rows .row').first().click();
  await list.focus();
  await page.keyboard.press('F2');
  await page.keyboard.type('Renamed');
  add('rename', await timing('rename', () => page.keyboard.press('Enter')));
  await timing('undo', () => button('Undo').click());
  await selectRows(100, 299);
  add('drag', await timing('move', () => page.locator('#rows .row[data-pos="299"]').dragTo(page.locator('#rows .row[data-pos="303"]'), { targetPosition: { x: 200, y: 3 } })));
  await timing('undo', () => button('Undo').click());
  await selectRows(0, 199);
  await list.focus();
  await page.keyboard.press('Delete');
  add('delete', await timing('delete', () => page.getByRole('dialog').getByRole('button', { name: 'Delete' }).click()));
  await timing('undo', () => button('Undo').click());
  await sortWholeList();
  await page.getByLabel('Sort key').selectOption('1');
  add('sort', await timing('sort', () => button('Sort').click()));
  await page.getByLabel('Satellites').selectOption(String(10 + samples.sort.length));
  await button('Delete satellite…').click();
  add('deleteSat', await timing('deleteSat', () => page.getByRole('dialog').getByRole('button', { name: 'Delete' }).click()));
  // Three edits in the log now: undo replays two.
  await page.getByLabel('Satellites').selectOption('all');
  await page.locator('#rows .row').first().click();
  await list.focus();
  await page.keyboard.press('Alt+End');
  add('undo3', await timing('undo', () => button('Undo').click()));
  await button('Undo').click();
  await button('Undo').click();
  await page.locator('#tab-radio').click();
  await sortWholeList();
  add('sortRadio', await timing('sort', () => button('Sort').click()));
  await timing('undo', () => button('Undo').click());

  for (const [label, db, key] of sortCases) {
    await open(db);
    await sortWholeList();
    await page.getByLabel('Sort key').selectOption(key);
    add(label, await timing('sort', () => button('Sort').click()));
    await timing('undo', () => button('Undo').click());
  }

  // Every step of 100 undone, one after the other: half of them sorts of
  // all 4000 programs by one of three keys, the others moves of one
  // program to the bottom.
  await open(file);
  await edits(p, 100);
  const undos = [];
  for (let i = 0; i < 100; i++) undos.push(await timing('undo', () => button('Undo').click()));
  add('undo100', worst(undos));
  add('undo100Median', median(undos));

  // The workflows, with the full database beside: my list ordered like it
  // (mine: the same programs sorted by name), 500 of its programs copied
  // into mine (mine: 600 programs fewer), 500 duplicates removed, and the
  // changes of a list wholly reordered.
  await timing('open', () => page.locator('#file-input').setInputFiles(byName));
  const dialogClosed = () => page.locator('#workflow-view').evaluate((d) => d.close());
  add('openBeside', await timing('openBeside', () => page.locator('#beside-input').setInputFiles(file)));
  add('orderLike', await timing('orderLike', () => button('Order like the other list').click()));
  await dialogClosed();
  add('changes', await timing('changes', () => button('Changes…').click()));
  await dialogClosed();
  await timing('undo', () => button('Undo').click());
  await timing('open', () => page.locator('#file-input').setInputFiles(roomy));
  await page.evaluate(() => {
    const beside = window.chanbaseEditor.workflows.beside;
    beside.select(beside.held.progs.slice(1000, 1500).map((p) => p.id));
  });
  add('copy', await timing('copy', () => page.locator('#beside-copy').click()));
  await timing('undo', () => button('Undo').click());
  await timing('open', () => page.locator('#file-input').setInputFiles(doubled));
  await button('Duplicates…').click();
  add('removeDuplicates', await timing('removeDuplicates', () => button('Remove duplicates').click()));
  // The backups list with 20 kept: the page keeps every file opened, the
  // last 20 of them. The build before may have no backups.
  if ((await button('Backups…').count()) > 0) {
    // Undone first, so that no open asks about edits not saved.
    await timing('undo', () => button('Undo').click());
    for (let i = 0; i < 20; i++) await open(file);
    await page.waitForTimeout(300);
    add('backups', await timing('backups', () => button('Backups…').click()));
  }
  await page.close();
}

async function edits({ page, timing, button, list, sortWholeList }, n) {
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

/** What a page of the build holds after 500 edits, the rows it keeps, and the library's times in it. */
async function once(build) {
  const page = await freshPage(build.url);
  const p = on(page);
  await p.open(file);
  await edits(p, 500);
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('HeapProfiler.enable');
  await cdp.send('HeapProfiler.collectGarbage');
  const heap = await cdp.send('Runtime.getHeapUsage');
  const { wasmMemory, images } = await page.evaluate(() => ({
    wasmMemory: window.chanbaseSession.library.memorySize(),
    images: window.chanbaseSession.imageBytes,
  }));
  const MB = 1024 * 1024;
  const out = {
    heapMB: (heap.usedSize + (heap.embedderHeapUsedSize ?? 0) + (heap.backingStorageSize ?? 0)) / MB,
    wasmMB: wasmMemory / MB,
    imagesMB: images / MB,
  };
  await p.list.evaluate((e) => (e.scrollTop = e.scrollHeight / 2));
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0))));
  out.rowsInPage = await page.locator('#rows .row').count();
  out.shownFrom = await page.locator('#rows .row').first().getAttribute('aria-posinset');
  // The first round runs while the browser still tiers its compiled
  // WebAssembly up to optimized code: the second counts.
  out.wasm = new Map(Object.entries(await page.evaluate(() => {
    window.chanbaseSession.library.timeOps();
    return Object.fromEntries(window.chanbaseSession.library.timeOps());
  })));
  await page.close();
  return out;
}

const samples = Object.fromEntries(builds.map((b) => [b.name, {}]));
for (let r = 0; r < ROUNDS; r++) {
  const order = r % 2 === 0 ? builds : [...builds].reverse();
  for (const b of order) await round(b, samples[b.name]);
}
const held = {};
for (const b of builds) held[b.name] = await once(b);
await browser.close();
for (const b of builds) b.server.close();
const native = new Map(
  execFileSync(nativeOps, { encoding: 'utf8' }).trim().split('\n').map((l) => {
    const [name, s] = l.split('\t');
    return [name, Number(s)];
  }),
);

const ms = (x) => (x === undefined || Number.isNaN(x) ? '-' : `${x.toFixed(1)} ms`);
const time = (s) => (s === undefined ? '-' : s >= 1e-3 ? `${(s * 1e3).toFixed(2)} ms` : `${(s * 1e6).toFixed(1)} us`);
const pad = (s, n) => String(s).padEnd(n);
const lpad = (s, n) => String(s).padStart(n);
const verdict = (ok) => (ok ? 'ok' : 'MISSED');
let missed = 0;
const check = (ok) => {
  if (!ok) missed++;
  return verdict(ok);
};

const of = (name, label, how) => (samples[name]?.[label] === undefined ? undefined : how(samples[name][label]));
console.log(`\neditor in headless Chromium (${cpus()[0]?.model ?? ''}), full database, ${ROUNDS} rounds alternated with the build before`);
console.log(`${pad('', 52)} ${lpad('now', 9)} ${lpad('before', 9)}   target`);
const W = 'worst', M = 'median';
const pageRows = [
  ['open in a page just loaded: file chosen to rows', 'firstOpen', M, 150],
  ['open again in that page: file chosen to rows', 'open', M, 150],
  ['the page answers again, after the first rows', 'firstAnswered', W, 50],
  ['move one program (Alt+Down)', 'moveOne', W, 50],
  ['move 500 selected programs (Alt+End)', 'move', W, 50],
  ['drag 200 selected programs', 'drag', W, 50],
  ['rename (Enter)', 'rename', W, 50],
  ['delete 200 programs', 'delete', W, 50],
  ['sort 4000 by name', 'sort', W, 50],
  ['sort the Radio list by name', 'sortRadio', W, 50],
  ...sortCases.map(([label]) => [label, label, W, 50]),
  ['delete a satellite with its programs', 'deleteSat', W, 50],
  ['undo of one edit', 'undo', W, 50],
  ['undo of the third of three edits', 'undo3', W, 50],
  ['worst undo of 100, 50 of them sorts', 'undo100', W, 50],
  ['open a full database beside', 'openBeside', W, 150],
  ['order like the other list (4000 programs)', 'orderLike', W, 100],
  ['copy 500 programs from the other list', 'copy', W, 100],
  ['remove 500 duplicates', 'removeDuplicates', W, 100],
  ['changes of a list wholly reordered', 'changes', W, 100],
  ['open the backups list, 20 files kept', 'backups', W, 50],
];
for (const [label, key, how, target] of pageRows) {
  const pick = how === W ? worst : median;
  const now = of('new', key, pick);
  console.log(`${pad(`${label} (${how})`, 52)} ${lpad(ms(now), 9)} ${lpad(ms(of('base', key, pick)), 9)}   <= ${target} ms  ${check(now <= target)}`);
}
const ratio = (name) => of(name, 'firstOpen', median) / of(name, 'open', median);
const fmtRatio = (x) => (x === undefined || Number.isNaN(x) ? '-' : `${x.toFixed(2)}x`);
console.log(`${pad('first open against the second (medians)', 52)} ${lpad(fmtRatio(ratio('new')), 9)} ${lpad(fmtRatio(ratio('base')), 9)}   <= 1.3x  ${check(ratio('new') <= 1.3)}`);
console.log(`${pad('  the same, worst of the rounds', 52)} ${lpad(fmtRatio(of('new', 'openRatio', worst)), 9)} ${lpad(fmtRatio(of('base', 'openRatio', worst)), 9)}`);
console.log(`${pad('  median of the undos of 100', 52)} ${lpad(ms(of('new', 'undo100Median', median)), 9)} ${lpad(ms(of('base', 'undo100Median', median)), 9)}`);
const mem = (name) => (held[name] === undefined ? undefined : held[name].heapMB + held[name].wasmMB);
const mb = (x) => (x === undefined ? '-' : `${x.toFixed(1)} MB`);
const n = held.new;
console.log(`${pad(`memory after 500 edits (JS ${n.heapMB.toFixed(1)} + wasm ${n.wasmMB.toFixed(1)})`, 52)} ${lpad(mb(mem('new')), 9)} ${lpad(mb(mem('base')), 9)}   <= 100 MB  ${check(mem('new') <= 100)}`);
console.log(`${pad("  of it the undo's memory images", 52)} ${lpad(mb(n.imagesMB), 9)} ${lpad(mb(held.base?.imagesMB), 9)}`);
console.log(`${pad('rows in the page, scrolled to the middle', 52)} ${lpad(n.rowsInPage, 9)} ${lpad(held.base?.rowsInPage ?? '-', 9)}   of 4000 (from position ${n.shownFrom})`);

console.log(`\n${pad('library operation', 40)} ${lpad('wasm', 10)} ${lpad('before', 10)} ${lpad('native', 10)} ${lpad('ratio', 7)}  target`);
for (const [name, w] of n.wasm) {
  const nat = native.get(name);
  if (nat === undefined) continue;
  const r = w / nat;
  const limited = name !== 'save to file';
  console.log(`${pad(name, 40)} ${lpad(time(w), 10)} ${lpad(time(held.base?.wasm.get(name)), 10)} ${lpad(time(nat), 10)} ${lpad(r.toFixed(2) + 'x', 7)}  ${limited ? `<= 2.0x  ${check(r <= 2)}` : '(memory file system against a synced disk file)'}`);
}
console.log(`\n${missed} target(s) missed`);

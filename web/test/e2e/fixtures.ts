// The page, opened fresh for each test, with every request outside its own
// origin recorded and refused: a test fails when the page makes one.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { test as base, expect, type Download, type Page } from '@playwright/test';

export const test = base.extend<{ editor: Page; foreign: string[] }>({
  foreign: async ({}, use) => {
    await use([]);
  },
  editor: async ({ page, baseURL, foreign }, use) => {
    const origin = new URL(baseURL!).origin;
    await page.route('**/*', (route) => {
      const url = route.request().url();
      if (url.startsWith(`${origin}/`) || url.startsWith('data:') || url.startsWith('blob:')) return route.continue();
      foreign.push(url);
      return route.abort();
    });
    await page.goto('./');
    await expect(page.locator('body')).toHaveAttribute('data-ready', 'true');
    await use(page);
    expect(foreign, 'requests outside the page origin').toEqual([]);
  },
});
export { expect };
export type { Page };

/** The native tool the page must agree with. */
export const cli = process.env['CHANBASE_CLI'] ?? fileURLToPath(new URL('../../../build/cli/chanbase', import.meta.url));

export function chanbase(...args: string[]): string {
  return execFileSync(cli, args, { encoding: 'latin1', stdio: ['ignore', 'pipe', 'pipe'] });
}

export function workDir(): string {
  return mkdtempSync(join(tmpdir(), 'chanbase-web-'));
}

/** The tool's small sample, written by the tool. */
export function toolSample(dir: string): string {
  const path = join(dir, 'channels.db');
  chanbase('sample', path);
  return path;
}

export async function openFile(page: Page, path: string): Promise<void> {
  await page.locator('#file-input').setInputFiles(path);
}

export async function openBytes(page: Page, name: string, bytes: Buffer): Promise<void> {
  await page.locator('#file-input').setInputFiles({ name, mimeType: 'application/octet-stream', buffer: bytes });
}

export async function downloaded(page: Page, click: () => Promise<void>): Promise<{ name: string; bytes: Buffer }> {
  const [download]: [Download, void] = await Promise.all([page.waitForEvent('download'), click()]);
  const path = await download.path();
  return { name: download.suggestedFilename(), bytes: readFileSync(path) };
}

export function write(dir: string, name: string, bytes: Buffer): string {
  const path = join(dir, name);
  writeFileSync(path, bytes);
  return path;
}

/** The names in the program list's rows on screen, top to bottom. */
export async function shownNames(page: Page): Promise<string[]> {
  return page.locator('#rows .row .c-name').allTextContents();
}

/** The row of the program with that name (as shown), while it is on screen. */
export function row(page: Page, name: string) {
  return page.locator('#rows .row').filter({ has: page.locator('.c-name').getByText(name, { exact: true }) });
}

/**
 * Saves through the page: the download's name and bytes. When the save
 * leaves programs out the page asks first; anyway answers "Save anyway"
 * when it asks.
 */
export async function save(page: Page, anyway = false): Promise<{ name: string; bytes: Buffer }> {
  return downloaded(page, async () => {
    const done = page.waitForEvent('download');
    await page.getByRole('button', { name: 'Save', exact: true }).click();
    // A save asks only about programs no earlier save left out.
    const ask = page.getByRole('dialog').getByRole('button', { name: 'Save anyway' });
    if (anyway && await Promise.race([ask.waitFor().then(() => true), done.then(() => false)])) await ask.click();
  });
}

/** The programs of a saved file in slot order, as chanbase lists them: [type, name]. */
export function savedPrograms(dir: string, bytes: Buffer): [number, string][] {
  const file = write(dir, `saved-${Math.random().toString(36).slice(2)}.db`, bytes);
  return chanbase('list', file, 'progs', '--encoding', 'auto').split('\n').slice(1).filter((l) => l.trim() !== '').map((line) => {
    const cols = line.trim().split(/\s+/);
    return [Number(cols[5]), cols.slice(7).join(' ')];
  });
}

/** The names of a list as the page holds it (the rows on screen show a window of it). */
export async function listed(page: Page, list: 'tv' | 'radio' | 'other' | 'all'): Promise<string[]> {
  return page.evaluate((l) => (window as unknown as { chanbaseEditor: { namesOf(l: string): string[] } }).chanbaseEditor.namesOf(l), list);
}

export function withChecksum(b: Buffer): Buffer {
  let sum = 0x55;
  const n = b.readInt32LE(2);
  for (let i = 6; i < 6 + n; i++) sum += b[i]!;
  b.writeUInt16LE(sum & 0xffff, 0);
  return b;
}

/** File offset of program slot n, and of its service type. */
export const progSlot = (n: number): number => 6 + 125204 + 524 + n * 164;
export const TYPE = 80;

export function tab(page: Page, name: RegExp) {
  return page.getByRole('tab', { name });
}

/** What chanbase writes for one edit command on file: the output's bytes. */
export function tool(dir: string, file: string, command: string, ...args: string[]): Buffer {
  const out = join(dir, `ref-${Math.random().toString(36).slice(2)}.db`);
  chanbase(command, file, ...args, '-o', out);
  return readFileSync(out);
}

/** The node ID chanbase lists for the program with that name. */
export function toolId(file: string, name: string): string {
  for (const line of chanbase('list', file, 'progs').split('\n').slice(1)) {
    const cols = line.trim().split(/\s+/);
    if (cols.slice(7).join(' ') === name) return cols[1]!;
  }
  throw new Error(`no program "${name}" in ${file}`);
}

/** The file's own order, TV and Radio mixed, switched on and shown as a fourth list. */
export async function showAll(page: Page): Promise<void> {
  await page.locator('#more-menu > summary').click();
  await page.getByLabel("All programs in the file's own order (TV and Radio mixed)").check();
  await page.locator('#more-menu > summary').click();
  await tab(page, /^All, as stored/).click();
}

/** Sorts every program by name, as chanbase sort --by name does. */
export async function sortAllByName(page: Page): Promise<void> {
  await showAll(page);
  await page.getByLabel('What to sort').selectOption('list');
  await page.getByLabel('Sort key').selectOption({ label: 'by name' });
  await page.getByRole('button', { name: 'Sort', exact: true }).click();
}

/** Relative luminance contrast of two CSS colours "rgb(r, g, b)". */
export function contrast(a: string, b: string): number {
  const lum = (c: string): number => {
    const [r, g, bl] = c.match(/\d+/g)!.slice(0, 3).map((v) => {
      const x = Number(v) / 255;
      return x <= 0.03928 ? x / 12.92 : ((x + 0.055) / 1.055) ** 2.4;
    }) as [number, number, number];
    return 0.2126 * r + 0.7152 * g + 0.0722 * bl;
  };
  const [hi, lo] = [lum(a), lum(b)].sort((x, y) => y - x) as [number, number];
  return (hi + 0.05) / (lo + 0.05);
}

/**
 * Every text the page shows, with its colour and the colour behind it (the
 * nearest background that is not transparent, blended where it is
 * translucent): [text, colour, background]. Disabled controls, which the
 * contrast rules leave out, are left out.
 */
export async function textColours(page: Page): Promise<[string, string, string][]> {
  return page.evaluate(() => {
    const rgba = (c: string): number[] => (c.match(/[\d.]+/g) ?? ['0', '0', '0', '0']).map(Number).concat([1]).slice(0, 4);
    const behind = (e: Element | null): number[] => {
      const layers: number[][] = [];
      for (; e !== null; e = e.parentElement) {
        const c = rgba(getComputedStyle(e).backgroundColor);
        if (c[3]! > 0) layers.push(c);
        if (c[3]! >= 1) break;
      }
      let out = [255, 255, 255];
      for (const c of layers.reverse()) out = out.map((v, i) => c[i]! * c[3]! + v * (1 - c[3]!));
      return out;
    };
    const out: [string, string, string][] = [];
    const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    for (let n = walker.nextNode(); n !== null; n = walker.nextNode()) {
      const e = n.parentElement;
      const text = (n.textContent ?? '').trim();
      if (e === null || text === '' || !e.checkVisibility({ visibilityProperty: true, opacityProperty: true })) continue;
      const r = e.getBoundingClientRect();
      if (r.width <= 1 || r.height <= 1 || e.closest(':disabled, option, [aria-hidden=true]') !== null) continue;
      if (r.bottom < 0 || r.top > innerHeight || r.right < 0 || r.left > innerWidth) continue;
      const c = rgba(getComputedStyle(e).color);
      const b = behind(e);
      const fg = c.slice(0, 3).map((v, i) => v * c[3]! + b[i]! * (1 - c[3]!));
      out.push([text.slice(0, 40), `rgb(${fg.join(', ')})`, `rgb(${b.join(', ')})`]);
    }
    for (const input of document.querySelectorAll<HTMLInputElement>('input:not([type=checkbox]):not([type=file]):not(:disabled), select:not(:disabled)')) {
      if (!input.checkVisibility() || input.getBoundingClientRect().width <= 1) continue;
      out.push([`<${input.id || input.tagName}>`, getComputedStyle(input).color, `rgb(${behind(input).join(', ')})`]);
    }
    return out;
  });
}

/** The texts below 4.5:1 against their background. */
export async function lowContrast(page: Page): Promise<string[]> {
  return (await textColours(page)).filter(([, fg, bg]) => contrast(fg, bg) < 4.5).map(([t, fg, bg]) => `${t}: ${fg} on ${bg} (${contrast(fg, bg).toFixed(2)})`);
}

/** A file of the origin-private file system, made with bytes. */
export async function privateFile(page: Page, name: string, bytes: Buffer): Promise<void> {
  await page.evaluate(
    async ({ name, data }) => {
      const root = await navigator.storage.getDirectory();
      const handle = await root.getFileHandle(name, { create: true });
      const out = await handle.createWritable();
      await out.write(Uint8Array.from(atob(data), (c) => c.charCodeAt(0)));
      await out.close();
    },
    { name, data: bytes.toString('base64') },
  );
}

export async function privateBytes(page: Page, name: string): Promise<Buffer> {
  const data = await page.evaluate(async (name) => {
    const root = await navigator.storage.getDirectory();
    const bytes = new Uint8Array(await (await (await root.getFileHandle(name)).getFile()).arrayBuffer());
    let text = '';
    for (const b of bytes) text += String.fromCharCode(b);
    return btoa(text);
  }, name);
  return Buffer.from(data, 'base64');
}

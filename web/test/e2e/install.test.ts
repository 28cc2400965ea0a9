// The page served by a web server, as an app: Chromium finds it installable
// (its manifest parses, its icons load, its service worker is active), the
// worker keeps it so that it reloads with the network off, and a database
// file the system opens with the installed app lands in the editor.
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import type { Page } from '@playwright/test';
import { expect, listed, privateBytes, privateFile, sortAllByName, test, tool, toolSample, workDir } from './fixtures';

async function ready(page: Page): Promise<void> {
  await expect(page.locator('body')).toHaveAttribute('data-ready', 'true');
}

/** The page under the control of its service worker, which has cached it. */
async function controlled(page: Page): Promise<void> {
  await page.goto('./');
  await ready(page);
  await expect.poll(() => page.evaluate(async () => (await navigator.serviceWorker.ready).active?.state)).toBe('activated');
  await page.reload();
  await ready(page);
  expect(await page.evaluate(() => navigator.serviceWorker.controller !== null)).toBe(true);
}

test('Chromium finds the page installable: manifest, icons, service worker', async ({ playwright, baseURL }, testInfo) => {
  // A browser profile on disk: an off-the-record one, as the other tests
  // use, installs no app.
  const context = await playwright.chromium.launchPersistentContext(workDir(), {
    ...testInfo.project.use.launchOptions,
    baseURL: baseURL!,
  });
  const page = context.pages()[0] ?? (await context.newPage());
  await controlled(page);
  const cdp = await context.newCDPSession(page);
  const manifest = (await cdp.send('Page.getAppManifest')) as { errors: unknown[]; data?: string };
  expect(manifest.errors).toEqual([]);
  const parsed = JSON.parse(manifest.data ?? '{}') as {
    name: string;
    icons: { src: string; sizes: string }[];
    file_handlers: { accept: Record<string, string[]> }[];
  };
  expect(parsed.name).toBe('Chanbase editor');
  expect(parsed.file_handlers[0]?.accept['application/octet-stream']).toContain('.db');
  const { installabilityErrors } = (await cdp.send('Page.getInstallabilityErrors')) as { installabilityErrors: unknown[] };
  expect(installabilityErrors).toEqual([]);

  // Each PNG is the size its entry says (public/icons, tools/render-icons.mjs).
  for (const icon of parsed.icons.filter((i) => i.src.endsWith('.png'))) {
    const png = readFileSync(fileURLToPath(new URL(`../../public/${icon.src}`, import.meta.url)));
    expect(`${png.readUInt32BE(16)}x${png.readUInt32BE(20)}`, icon.src).toBe(icon.sizes);
  }
  await context.close();
});

test('with the network off, the page reloads from its cache and edits a file', async ({ page, context }) => {
  await controlled(page);
  await context.setOffline(true);
  expect(await page.evaluate(async () => fetch('./?probe').then(() => 'cached', () => 'failed'))).toBe('cached');
  expect(await page.evaluate(async () => fetch('./not-kept.txt').then(() => 'reached', () => 'offline'))).toBe('offline');
  await page.reload();
  await ready(page);
  await page.getByRole('button', { name: 'Try a sample' }).click();
  await expect(page.locator('#file-name')).toHaveText('sample.db');
  expect((await listed(page, 'tv')).length).toBeGreaterThan(0);
});

test('a file launched with the installed app opens, and Save writes it again', async ({ page }, testInfo) => {
  // The launch queue gets files only when the system starts the installed
  // app with them, which a headless browser cannot be asked to do: the test
  // stands in for the system, with a queue of its own in front of the
  // page's script, and hands it a real file handle.
  await page.addInitScript(() => {
    const native = 'launchQueue' in window;
    let consumer: ((params: { files: FileSystemHandle[] }) => void) | null = null;
    Object.defineProperty(window, 'launchQueue', {
      configurable: true,
      value: { setConsumer: (c: typeof consumer) => (consumer = c) },
    });
    Object.assign(window, {
      nativeLaunchQueue: native,
      launch: (files: FileSystemHandle[]) => consumer?.({ files }),
    });
  });
  await page.goto('./');
  await ready(page);
  testInfo.annotations.push({
    type: 'launch queue',
    description: `simulated; this Chromium ${(await page.evaluate(() => (window as unknown as { nativeLaunchQueue: boolean }).nativeLaunchQueue)) ? 'has' : 'lacks'} window.launchQueue`,
  });
  const dir = workDir();
  const file = toolSample(dir);
  await privateFile(page, 'channels.db', readFileSync(file));
  await page.evaluate(async () => {
    const handle = await (await navigator.storage.getDirectory()).getFileHandle('channels.db');
    (window as unknown as { launch: (files: FileSystemHandle[]) => void }).launch([handle]);
  });
  await expect(page.locator('#file-name')).toHaveText('channels.db');
  await sortAllByName(page);
  await page.getByRole('button', { name: 'Save', exact: true }).click();
  await expect(page.locator('#file-name')).toHaveText('channels.db');
  expect((await privateBytes(page, 'channels.db')).equals(tool(dir, file, 'sort', '--by', 'name'))).toBe(true);
});

// Backups the page keeps: every file opened, as opened, in the browser's
// storage; restored as a new file, deleted one by one or all; the last 20
// kept; and from the one file opened at file:// too.
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { expect, openBytes, progSlot, save, tab, test, toolSample, TYPE, withChecksum, workDir, type Page } from './fixtures';

const rows = (page: Page) => page.locator('#backups tbody tr');

async function showBackups(page: Page, count: number): Promise<void> {
  // A file is kept just after it is shown: the list is asked for until it has it.
  await expect(async () => {
    if (await page.locator('#backups').evaluate((d: HTMLDialogElement) => d.open).catch(() => false)) await page.keyboard.press('Escape');
    await page.getByRole('button', { name: 'Backups…' }).click();
    await expect(rows(page)).toHaveCount(count, { timeout: 500 });
  }).toPass();
}

test('every file opened is kept as opened, with its counts; restored as a new file after asking; deleted one by one and all', async ({ editor: page }) => {
  const a = readFileSync(toolSample(workDir()));
  const b = Buffer.from(a);
  b[progSlot(4) + TYPE] = 25;
  withChecksum(b);
  await openBytes(page, 'a.db', a);
  await openBytes(page, 'b.db', b);
  await showBackups(page, 2);
  const dialog = page.getByRole('dialog', { name: 'Backups' });
  await expect(dialog).toContainText('the last 20 files, at most 50 MB');
  await expect(dialog).toContainText('nothing is sent anywhere');
  await expect(rows(page).nth(0)).toContainText(/^b\.db.*7 programs4 programs763\.4 kB/);
  await expect(rows(page).nth(1)).toContainText(/^a\.db.*8 programs4 programs/);
  await expect(dialog.getByRole('button', { name: /^Open the backup of b\.db/ })).toBeFocused();
  await page.keyboard.press('Escape');
  // An edit not saved: the restore asks before it opens over it.
  await page.locator('#rows .row').first().click();
  await page.keyboard.press('Delete');
  await page.getByRole('dialog').getByRole('button', { name: 'Delete' }).click();
  await page.getByRole('button', { name: 'Backups…' }).click();
  await dialog.getByRole('button', { name: /^Open the backup of a\.db/ }).click();
  await expect(page.getByRole('dialog')).toContainText('b.db has edits that are not saved. Open a.db and drop them?');
  await page.getByRole('dialog').getByRole('button', { name: 'Open, drop the edits' }).click();
  await expect(tab(page, /^TV/)).toHaveText('TV (8)');
  expect((await save(page)).bytes.equals(a)).toBe(true);
  // A restore is no new backup.
  await showBackups(page, 2);
  await dialog.getByRole('button', { name: /^Delete the backup of b\.db/ }).click();
  await expect(rows(page)).toHaveCount(1);
  await expect(rows(page).nth(0)).toContainText('a.db');
  await dialog.getByRole('button', { name: 'Delete all' }).click();
  await expect(rows(page)).toHaveCount(0);
  await expect(dialog).toContainText('No backups yet');
  await page.keyboard.press('Escape');
  await expect(page.getByRole('button', { name: 'Backups…' })).toBeFocused();
});

test('the last 20 files are kept, the oldest going first', async ({ editor: page }) => {
  test.setTimeout(120_000);
  const bytes = readFileSync(toolSample(workDir()));
  for (let i = 1; i <= 22; i++) {
    await openBytes(page, `f${String(i).padStart(2, '0')}.db`, bytes);
    await expect(page.locator('#file-name')).toContainText(`f${String(i).padStart(2, '0')}.db`);
  }
  await showBackups(page, 20);
  const names = (await rows(page).locator('td:first-child').allTextContents());
  expect(names).toEqual(Array.from({ length: 20 }, (_, i) => `f${String(22 - i).padStart(2, '0')}.db`));
});

test.describe('from file://', () => {
  test.use({ offline: true });
  test('the one file opened from the disk keeps its backups too', async ({ page }) => {
    await page.goto(pathToFileURL(resolve(process.env['CHANBASE_WEB_OUT'] ?? '../out/web', 'chanbase-editor.html')).href);
    await expect(page.locator('body')).toHaveAttribute('data-ready', 'true');
    await openBytes(page, 'disk.db', readFileSync(toolSample(workDir())));
    await showBackups(page, 1);
    await expect(rows(page).nth(0)).toContainText('disk.db');
  });
});

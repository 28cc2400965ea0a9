// What the page shows beside the edits: findings, export, a dropped file,
// the layout at 1280x720, the keyboard alone, accessible names, and the
// screenshot the README shows.
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { chanbase, downloaded, expect, openFile, row, save, shownNames, test, toolSample, workDir, write } from './fixtures';

const PROGS = 6 + 125204 + 524; // file offset of the first program slot

function withChecksum(b: Buffer): Buffer {
  let sum = 0x55;
  const n = b.readInt32LE(2);
  for (let i = 6; i < 6 + n; i++) sum += b[i]!;
  b.writeUInt16LE(sum & 0xffff, 0);
  return b;
}

test('the findings of chanbase check, and what the save will drop or leave out', async ({ editor: page }) => {
  const dir = workDir();
  const b = Buffer.from(readFileSync(toolSample(dir)));
  b[PROGS + 4 * 164 + 80] = 3; // Kaleidoskop: service type 3
  b[PROGS + 5 * 164 + 70] = 9; // Ostsee Kanal: on satellite 9, not used
  const file = write(dir, 'odd.db', withChecksum(b));
  await openFile(page, file);
  let expected: string[] = [];
  try {
    chanbase('check', file);
  } catch (e) {
    expected = String((e as { stdout: string }).stdout).trim().split('\n').slice(0, -1);
  }
  expect(expected.length).toBeGreaterThan(1);
  await expect(page.locator('#findings-summary')).toHaveText(`Findings of chanbase check: ${expected.length}`);
  expect(await page.locator('#findings li').allTextContents()).toEqual(expected);
  await expect(page.locator('#save-note')).toHaveText(
    'Save drops 1 program whose satellite or transponder is gone; leaves out 1 program of service types other than 1 and 2.',
  );
});

test('export CSV and JSON are what chanbase export writes for the saved file', async ({ editor: page }) => {
  const dir = workDir();
  await openFile(page, toolSample(dir));
  await page.getByLabel('Satellites').selectOption('2');
  await page.getByRole('button', { name: 'Delete satellite…' }).click();
  await page.getByRole('dialog').getByRole('button', { name: 'Delete' }).click();
  const saved = write(dir, 'saved.db', (await save(page)).bytes);
  const csv = await downloaded(page, () => page.getByRole('button', { name: 'Export CSV' }).click());
  expect(csv.name).toBe('channels.csv');
  expect(csv.bytes.toString('latin1')).toBe(chanbase('export', saved, '--format', 'csv'));
  const json = await downloaded(page, () => page.getByRole('button', { name: 'Export JSON' }).click());
  expect(json.name).toBe('channels.json');
  expect(json.bytes.toString('latin1')).toBe(chanbase('export', saved, '--format', 'json'));
  // The export changed nothing: the next save is the same.
  expect((await save(page)).bytes.equals(readFileSync(saved))).toBe(true);
});

test('browse: linked panes, the service type, a search while typing; select all and sort within them', async ({ editor: page }) => {
  await openFile(page, toolSample(workDir()));
  const count = page.locator('#selection-count');
  await page.getByLabel('Search programs by name').pressSequentially('ra');
  await expect(count).toContainText('2 of 12 shown');
  expect(await shownNames(page)).toEqual(['Radio Kompass', 'Jazz Lounge Radio']);
  await page.getByLabel('Search programs by name').fill('');
  await page.getByLabel('Service type').selectOption('2');
  await expect(count).toContainText('4 of 12 shown');
  await page.getByLabel('Service type').selectOption('all');
  await page.getByLabel('Satellites').selectOption('0');
  await expect(page.getByLabel('Transponders').locator('option')).toHaveText(['All transponders of satellite 0 (2)', 'Transponder 0: 2 programs', 'Transponder 1: 3 programs']);
  await page.getByLabel('Transponders').selectOption('1');
  expect(await shownNames(page)).toEqual(['Alpenblick HD', 'Meridian 24', 'Welle Nord']);
  await page.getByRole('button', { name: 'Select all' }).click();
  await expect(count).toContainText('3 programs selected · 3 of 12 shown');
  await page.getByLabel('What to sort').selectOption('selection');
  await page.getByLabel('Sort key').selectOption({ label: 'by name' });
  await page.getByRole('button', { name: 'Sort', exact: true }).click();
  await page.getByLabel('Satellites').selectOption('all');
  // The three in name order, each in one of the places the three held.
  const names = await shownNames(page);
  expect([names[1], names[2], names[9]]).toEqual(['Alpenblick HD', 'Meridian 24', 'Welle Nord']);
});

test('on a full database, a program found by a search stays on screen when the search is cleared', async ({ editor: page }) => {
  await page.getByRole('button', { name: 'Try a sample' }).click();
  const search = page.getByLabel('Search programs by name');
  await search.pressSequentially('alpen radio 16');
  await expect(page.locator('#selection-count')).toContainText('1 of 4000 shown');
  const found = page.locator('#rows .row').first();
  const id = await found.getAttribute('id');
  await found.click();
  await search.fill('');
  await expect(page.locator('#selection-count')).toContainText('1 program selected · 4000 of 4000 shown');
  await expect(page.locator(`#${id}`)).toBeInViewport();
});

test('a file dropped on the page opens', async ({ editor: page }) => {
  const bytes = readFileSync(toolSample(workDir()));
  const transfer = await page.evaluateHandle((b64) => {
    const data = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
    const t = new DataTransfer();
    t.items.add(new File([data], 'dropped.db'));
    return t;
  }, bytes.toString('base64'));
  await page.dispatchEvent('#list', 'dragenter', { dataTransfer: transfer });
  await expect(page.locator('#drop-hint')).toBeVisible();
  await page.dispatchEvent('#list', 'drop', { dataTransfer: transfer });
  await expect(page.locator('#file-name')).toHaveText('dropped.db');
  await expect(page.locator('#facts')).toContainText('12 used of 4000');
  await expect(page.locator('#drop-hint')).toBeHidden();
});

test('at 1280x720 everything fits, and every control has an accessible name', async ({ editor: page }) => {
  await page.getByRole('button', { name: 'Try a sample' }).click();
  await expect(page.locator('#facts')).toContainText('4000 used of 4000');
  const size = await page.evaluate(() => [document.documentElement.scrollWidth, document.documentElement.scrollHeight]);
  expect(size[0]).toBeLessThanOrEqual(1280);
  expect(size[1]).toBeLessThanOrEqual(720);
  for (const name of ['Save', 'Undo', 'Redo', 'Export CSV', 'Sort', 'Move to top', 'Delete…', 'Delete satellite…'])
    await expect(page.getByRole('button', { name, exact: true })).toBeInViewport();
  await expect(page.getByRole('listbox', { name: 'Programs' })).toBeInViewport();
  const unnamed = await page.evaluate(() =>
    [...document.querySelectorAll<HTMLElement>('button, input, select, [role=listbox], [role=option]')]
      .filter((e) => {
        const labelled = (e as HTMLInputElement).labels?.length || e.getAttribute('aria-label') || e.getAttribute('aria-labelledby');
        return !labelled && (e.textContent ?? '').trim() === '';
      })
      .map((e) => e.outerHTML.slice(0, 80)),
  );
  expect(unnamed).toEqual([]);
  const tree = await page.locator('body').ariaSnapshot();
  expect(tree).not.toMatch(/- (button|textbox|combobox|listbox|searchbox|spinbutton)(:|$)/m);
});

test('at 1280x720 a long file name gives way: the bar stays on one line, "(edited, not saved)" in sight', async ({ editor: page }) => {
  const dir = workDir();
  const long = 'receiver-backup-2026-12-20-living-room-before-the-rescan-final-v2.db';
  await openFile(page, write(dir, long, readFileSync(toolSample(dir))));
  await page.locator('#rows .row').nth(3).click();
  await page.keyboard.press('Alt+Home');
  await expect(page.locator('#file-name')).toHaveText(`${long} (edited, not saved)`);
  const bar = await page.locator('header.bar').boundingBox();
  expect(bar!.height).toBeLessThan(50);
  await expect(page.locator('#file-name .state')).toBeInViewport({ ratio: 1 });
  const state = (await page.locator('#file-name .state').boundingBox())!;
  const undo = (await page.getByRole('button', { name: 'Undo' }).boundingBox())!;
  expect(state.x + state.width).toBeLessThanOrEqual(undo.x);
});

test('the keyboard alone: open the sample, select, delete with confirmation, undo', async ({ editor: page }) => {
  const focusBy = async (check: () => Promise<boolean>, what: string): Promise<void> => {
    for (let i = 0; i < 40; i++) {
      if (await check()) return;
      await page.keyboard.press('Tab');
    }
    throw new Error(`Tab never reached ${what}`);
  };
  await focusBy(() => page.getByRole('button', { name: 'Try a sample' }).evaluate((e) => e === document.activeElement), 'Try a sample');
  await page.keyboard.press('Enter');
  await expect(page.locator('#facts')).toContainText('4000 used of 4000');
  const list = page.getByRole('listbox', { name: 'Programs' });
  await focusBy(() => list.evaluate((e) => e === document.activeElement), 'the program list');
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('Shift+ArrowDown');
  await page.keyboard.press('Shift+ArrowDown');
  await expect(page.locator('#selection-count')).toContainText('3 programs selected');
  await expect(list).toHaveAttribute('aria-activedescendant', 'prog-3');
  await page.keyboard.press('Delete');
  const dialog = page.getByRole('dialog');
  await expect(dialog).toContainText('Delete 3 programs? 3 records go.');
  await expect(dialog.getByRole('button', { name: 'Cancel' })).toBeFocused();
  await page.keyboard.press('Tab');
  await page.keyboard.press('Enter');
  await expect(page.locator('#facts')).toContainText('3997 used of 4000');
  await expect(list).toBeFocused();
  await page.keyboard.press('Control+z');
  await expect(page.locator('#facts')).toContainText('4000 used of 4000');
  await page.keyboard.press('Control+a');
  await expect(page.locator('#selection-count')).toContainText('4000 programs selected');
  await page.keyboard.press('Escape');
  await expect(page.locator('#selection-count')).toContainText('0 programs selected');
});

// Every run takes the picture; only a run asked to refresh the README's copy
// writes it into the tree, so a test run leaves the checkout as it was.
test('the README\'s screenshot: a full database at 1280x720', async ({ editor: page }, testInfo) => {
  await page.getByRole('button', { name: 'Try a sample' }).click();
  await page.getByLabel('Satellites').selectOption('3');
  const rows = page.locator('#rows .row');
  await rows.nth(1).click();
  await rows.nth(3).click({ modifiers: ['Shift'] });
  await row(page, (await rows.nth(5).locator('.c-name').textContent())!).click({ modifiers: ['Control'] });
  await page.locator('#list').focus();
  const path = process.env.CHANBASE_UPDATE_SCREENSHOT === '1'
    ? fileURLToPath(new URL('../../editor.png', import.meta.url))
    : testInfo.outputPath('editor.png');
  await page.screenshot({ path });
});


// Opening: the picker, the sample, refusals in a sentence that keep the open
// database and its edits, and the question about edits asked only for a
// file that will open.
import { readFileSync } from 'node:fs';
import { expect, openBytes, openFile, row, save, shownNames, tab, test, toolSample, workDir } from './fixtures';

test('a file from the picker opens in its TV list, numbered from 1, with the counts of each list', async ({ editor: page }) => {
  await openFile(page, toolSample(workDir()));
  await expect(page.locator('#file-name')).toHaveText('channels.db');
  await expect(page.locator('[role=tab]:not([hidden])')).toHaveText(['TV (8)', 'Radio (4)', 'Not saved (0)']);
  await expect(tab(page, /^TV/)).toHaveAttribute('aria-selected', 'true');
  const names = await shownNames(page);
  expect(names.slice(0, 3)).toEqual(['Nordlicht TV', 'Alpenblick HD', 'Meridian 24']);
  await expect(page.locator('#rows .row').first()).toContainText('1Nordlicht TV11 of 1');
  // The sample's one name beyond ASCII is Latin-1: the setting starts there, and says so.
  await expect(page.getByRole('status')).toHaveText("Opened channels.db: 8 TV programs, 4 Radio programs; 3 satellites, 5 transponders, 12 programs in all. Names are read as Latin-1, as this file's names read best.");
  // The file's facts wait under a disclosure.
  await expect(page.locator('#facts')).toBeHidden();
  await page.locator('#file-summary').click();
  await expect(page.locator('#facts')).toContainText('0x37C2, matches');
  await expect(page.locator('#facts')).toContainText('namesread as Latin-1');
  await expect(page.locator('#findings-summary')).toHaveText('Problems in the file: none');
});

test('the sample is a full database, every row reachable by scrolling', async ({ editor: page }) => {
  await page.getByRole('button', { name: 'Try a sample' }).click();
  await expect(page.locator('[role=tab]:not([hidden])')).toHaveText(['TV (3,000)', 'Radio (1,000)', 'Not saved (0)']);
  const rows = page.locator('#rows .row');
  // Only the rows in view are in the page.
  expect(await rows.count()).toBeLessThan(60);
  await expect(rows.first().locator('.c-num')).toHaveText('1');
  await page.locator('#list').evaluate((e) => (e.scrollTop = e.scrollHeight));
  await expect(page.locator('#rows .row .c-num', { hasText: /^3000$/ })).toBeVisible();
});

// What each refused file is called; the library's words only under details.
const refusals: [string, (b: Buffer) => Buffer, string][] = [
  ['one byte', () => Buffer.alloc(1), 'not a channel database: it is 1 byte long; a channel database is at least 781,734 bytes'],
  ['a damaged file', (b) => { const o = Buffer.from(b); o[500] = o[500]! ^ 0xff; return o; }, 'damaged: its checksum does not match its contents'],
  ['all zeros', (b) => Buffer.alloc(b.length), 'not a channel database: all its 781,736 bytes are zero, as in a blank or erased file'],
  ['far too large', () => { const o = Buffer.alloc(40_000_000, 1); o.writeInt32LE(o.length - 6, 2); return o; }, 'not a channel database: it is 40,000,000 bytes long, far more than the 781,736 bytes of a channel database'],
  ['a payload beyond the end', (b) => { const o = Buffer.from(b); o.writeInt32LE(2_000_000, 2); return o; }, 'not a channel database: its header gives a length beyond the file\'s end'],
];
for (const [what, spoil, sentence] of refusals) {
  test(`a file of ${what} is said in a sentence; the open database and its edits stay, and nothing is asked`, async ({ editor: page }) => {
    const path = toolSample(workDir());
    await openFile(page, path);
    await row(page, 'Bergblick').click();
    await page.keyboard.press('Alt+Home');
    const before = await shownNames(page);
    await openBytes(page, 'junk.db', spoil(readFileSync(path)));
    await expect(page.getByRole('alert')).toHaveText(`junk.db was not opened: it is ${sentence}. channels.db stays open, unchanged.`);
    await expect(page.getByRole('dialog')).toBeHidden();
    await expect(page.locator('#alert-more')).toBeVisible();
    await expect(page.locator('#alert-details')).toBeHidden();
    await page.locator('#alert-more summary').click();
    await expect(page.locator('#alert-details')).toContainText(/The library answered with code [34]\./);
    await expect(page.locator('#file-name')).toHaveText('channels.db (edited, not saved)');
    expect(await shownNames(page)).toEqual(before);
    // The next thing that works takes the alert away.
    await page.getByRole('button', { name: 'Undo' }).click();
    await expect(page.getByRole('alert')).toBeHidden();
  });
}

test('the details of a refusal open over the panes, which stay where they are', async ({ editor: page }) => {
  await openFile(page, toolSample(workDir()));
  await openBytes(page, 'junk.db', Buffer.alloc(3000, 7));
  const list = await page.locator('#list').boundingBox();
  await page.locator('#alert-more summary').click();
  await expect(page.locator('#alert-details')).toBeVisible();
  expect(await page.locator('#list').boundingBox()).toEqual(list);
});

test('opening another file over edits not saved asks first, only once it is known to open; after a save it does not', async ({ editor: page }) => {
  const path = toolSample(workDir());
  await openFile(page, path);
  await row(page, 'Bergblick').click();
  await page.keyboard.press('Alt+Home');
  const dialog = page.getByRole('dialog');
  await page.getByRole('button', { name: 'Try a sample' }).click();
  await expect(dialog).toContainText('channels.db has edits that are not saved. Open sample.db and drop them?');
  await dialog.getByRole('button', { name: 'Cancel' }).click();
  await expect(page.locator('#file-name')).toHaveText('channels.db (edited, not saved)');
  await expect(page.locator('#rows .row .c-name').first()).toHaveText('Bergblick');
  // Kept exactly: the next save is the edited file's.
  const edited = await save(page);
  await row(page, 'Nordlicht TV').click();
  await page.keyboard.press('Alt+End');
  await openFile(page, path);
  await expect(dialog).toContainText('Open channels.db and drop them?');
  await dialog.getByRole('button', { name: 'Cancel' }).click();
  await page.getByRole('button', { name: 'Undo' }).click();
  expect((await save(page)).bytes.equals(edited.bytes)).toBe(true);
  await row(page, 'Meridian 24').click();
  await page.keyboard.press('Alt+End');
  await openFile(page, path);
  await dialog.getByRole('button', { name: 'Open, drop the edits' }).click();
  await expect(page.locator('#file-name')).toHaveText('channels.db');
  await expect(page.locator('#rows .row .c-name').first()).toHaveText('Nordlicht TV');
  await row(page, 'Meridian 24').click();
  await page.keyboard.press('Alt+End');
  await save(page);
  await page.getByRole('button', { name: 'Try a sample' }).click();
  await expect(tab(page, /^TV/)).toHaveText('TV (3,000)');
});

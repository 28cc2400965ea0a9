// Opening: the picker, the sample, refusals that keep the open database.
import { readFileSync } from 'node:fs';
import { expect, openBytes, openFile, save, shownNames, test, toolSample, workDir } from './fixtures';

test('a file from the picker shows its counts, checksum, layout and first programs in list order', async ({ editor: page }) => {
  await openFile(page, toolSample(workDir()));
  await expect(page.locator('#file-name')).toHaveText('channels.db');
  const facts = page.locator('#facts');
  await expect(facts).toContainText('3 used of 200');
  await expect(facts).toContainText('5 used of 3000');
  await expect(facts).toContainText('12 used of 4000');
  await expect(facts).toContainText('0x37C2, matches');
  await expect(facts).toContainText('long program layout');
  await expect(page.locator('#findings-summary')).toHaveText('Findings of chanbase check: none');
  const names = await shownNames(page);
  expect(names.slice(0, 3)).toEqual(['Nordlicht TV', 'Alpenblick HD', 'Meridian 24']);
  // Shown as the tool shows it.
  expect(names).toContain('Caf\\xe9 Musik');
});

test('the sample is a full database, every row reachable by scrolling', async ({ editor: page }) => {
  await page.getByRole('button', { name: 'Try a sample' }).click();
  await expect(page.locator('#facts')).toContainText('4000 used of 4000');
  await expect(page.locator('#facts')).toContainText('200 used of 200');
  const rows = page.locator('#rows .row');
  // Only the rows in view are in the page.
  expect(await rows.count()).toBeLessThan(60);
  await expect(rows.first().locator('.c-index')).toHaveText('0');
  await page.locator('#list').evaluate((e) => (e.scrollTop = e.scrollHeight));
  await expect(page.locator('#rows .row .c-index', { hasText: /^3999$/ })).toBeVisible();
});

const refusals: [string, (b: Buffer) => Buffer, RegExp][] = [
  ['a damaged file', (b) => { const o = Buffer.from(b); o[500] = o[500]! ^ 0xff; return o; }, /junk\.db was not opened: it is damaged\.\n[\s\S]*checksum/],
  ['a file too short', (b) => b.subarray(0, 5000), /junk\.db was not opened: it is not a channel database\.\n[\s\S]*shorter than/],
  ['a payload beyond the end', (b) => { const o = Buffer.from(b); o.writeInt32LE(2_000_000, 2); return o; }, /not a channel database\.\n[\s\S]*beyond the file's end/],
];
for (const [what, spoil, sentence] of refusals) {
  test(`${what} gets a sentence and the open database stays`, async ({ editor: page }) => {
    const path = toolSample(workDir());
    await openFile(page, path);
    await expect(page.locator('#facts')).toContainText('12 used of 4000');
    const before = await shownNames(page);
    await openBytes(page, 'junk.db', spoil(readFileSync(path)));
    await expect(page.getByRole('alert')).toHaveText(sentence);
    await expect(page.getByRole('alert')).toContainText('channels.db stays open, unchanged.');
    await expect(page.locator('#file-name')).toHaveText('channels.db');
    expect(await shownNames(page)).toEqual(before);
  });
}

test('opening another file over edits not saved asks first; after a save it does not', async ({ editor: page }) => {
  const path = toolSample(workDir());
  await openFile(page, path);
  await page.locator('#rows .row').nth(3).click();
  await page.keyboard.press('Alt+Home');
  const dialog = page.getByRole('dialog');
  await page.getByRole('button', { name: 'Try a sample' }).click();
  await expect(dialog).toContainText('channels.db has edits that are not saved. Open sample.db and drop them?');
  await dialog.getByRole('button', { name: 'Cancel' }).click();
  await expect(page.locator('#file-name')).toHaveText('channels.db (edited, not saved)');
  await expect(page.locator('#rows .row .c-name').first()).toHaveText('Sternstunde');
  await openFile(page, path);
  await expect(dialog).toContainText('Open channels.db and drop them?');
  await dialog.getByRole('button', { name: 'Open, drop the edits' }).click();
  await expect(page.locator('#file-name')).toHaveText('channels.db');
  await expect(page.locator('#rows .row .c-name').first()).toHaveText('Nordlicht TV');
  await page.keyboard.press('Alt+End');
  await save(page);
  await page.getByRole('button', { name: 'Try a sample' }).click();
  await expect(page.locator('#facts')).toContainText('4000 used of 4000');
});

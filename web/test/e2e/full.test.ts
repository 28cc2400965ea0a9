// A full database (200 satellites, 3000 transponders, 4000 programs): the
// same edits as on the sample, against chanbase on the same file.
import { expect, openBytes, save, shownNames, test, tool, workDir, write } from './fixtures';

test('on a full database: drag, sort, cascade delete, undo; the downloads equal chanbase', async ({ editor: page }) => {
  const dir = workDir();
  await page.getByRole('button', { name: 'Try a sample' }).click();
  await expect(page.locator('#facts')).toContainText('4000 used of 4000');
  const sample = await save(page);
  const file = write(dir, 'full.db', sample.bytes);
  await openBytes(page, 'full.db', sample.bytes);
  await expect(page.locator('#file-name')).toHaveText('full.db');

  const rows = page.locator('#rows .row');
  await rows.nth(3).click();
  await rows.nth(8).click({ modifiers: ['Shift'] });
  await expect(page.locator('#selection-count')).toContainText('6 programs selected');
  const moved = (await shownNames(page)).slice(3, 9);
  await rows.nth(5).dragTo(rows.nth(0), { targetPosition: { x: 300, y: 2 } });
  expect((await shownNames(page)).slice(0, 6)).toEqual(moved);
  const afterMove = tool(dir, file, 'move', '--prog', '3', '4', '5', '6', '7', '8', '--to', '0');
  expect((await save(page)).bytes.equals(afterMove)).toBe(true);

  await page.getByLabel('What to sort').selectOption('all');
  await page.getByLabel('Sort key').selectOption({ label: 'by name' });
  await page.getByRole('button', { name: 'Sort', exact: true }).click();
  const afterSort = tool(dir, write(dir, 'moved.db', afterMove), 'sort', '--by', 'name');
  expect((await save(page)).bytes.equals(afterSort)).toBe(true);

  await page.getByLabel('Satellites').selectOption('7');
  await page.getByRole('button', { name: 'Delete satellite…' }).click();
  await expect(page.getByRole('dialog')).toContainText(/Delete satellite 7 with its 15 transponders and \d+ programs\? \d+ records go\./);
  await page.getByRole('dialog').getByRole('button', { name: 'Delete' }).click();
  await expect(page.locator('#facts')).toContainText('199 used of 200');
  const afterDelete = tool(dir, write(dir, 'sorted.db', afterSort), 'delete', '--sat', '7');
  expect((await save(page)).bytes.equals(afterDelete)).toBe(true);

  await page.getByRole('button', { name: 'Undo' }).click();
  expect((await save(page)).bytes.equals(afterSort)).toBe(true);
  await page.getByRole('button', { name: 'Undo' }).click();
  await page.getByRole('button', { name: 'Undo' }).click();
  expect((await save(page)).bytes.equals(sample.bytes)).toBe(true);
  await page.getByRole('button', { name: 'Redo' }).click();
  expect((await save(page)).bytes.equals(afterMove)).toBe(true);
});

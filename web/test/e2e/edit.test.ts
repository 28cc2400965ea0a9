// Every edit made in the page, saved as a download, against what chanbase
// writes for the same edit on the same file.
import { readFileSync } from 'node:fs';
import { downloaded, expect, openFile, row, save, shownNames, test, tool, toolId, toolSample, workDir, write } from './fixtures';

test.describe('on the tool\'s sample', () => {
  let dir: string;
  let file: string;
  test.beforeEach(async ({ editor: page }) => {
    dir = workDir();
    file = toolSample(dir);
    await openFile(page, file);
    await expect(page.locator('#facts')).toContainText('12 used of 4000');
  });

  test('a save before any edit downloads the library\'s save under the file\'s name', async ({ editor: page }) => {
    const out = await save(page);
    expect(out.name).toBe('channels.db');
    // Sorting programs already in node-ID order by node ID changes nothing:
    // the tool's plain load and save.
    expect(out.bytes.equals(tool(dir, file, 'sort', '--by', 'id'))).toBe(true);
  });

  test('drag and drop moves the selected programs between rows', async ({ editor: page }) => {
    await row(page, 'Bergblick').click();
    await row(page, 'Welle Nord').click({ modifiers: ['Control'] });
    await expect(page.locator('#selection-count')).toContainText('2 programs selected');
    // Onto the upper edge of "Alpenblick HD": the gap above it.
    await row(page, 'Welle Nord').dragTo(row(page, 'Alpenblick HD'), { targetPosition: { x: 200, y: 3 } });
    expect((await shownNames(page)).slice(0, 5)).toEqual(['Nordlicht TV', 'Bergblick', 'Welle Nord', 'Alpenblick HD', 'Meridian 24']);
    // The rows dimmed while they were dragged are plain again.
    await expect(page.locator('#rows .row.dragging')).toHaveCount(0);
    const out = await save(page);
    expect(out.bytes.equals(tool(dir, file, 'move', '--prog', '7', '9', '--to', '1'))).toBe(true);
  });

  test('the keyboard selects and moves: to the bottom, to a position, to the top', async ({ editor: page }) => {
    const list = page.getByRole('listbox', { name: 'Programs' });
    await list.focus();
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Shift+ArrowDown');
    await expect(page.locator('#selection-count')).toContainText('2 programs selected');
    await page.keyboard.press('Alt+End');
    expect((await shownNames(page)).slice(-2)).toEqual(['Alpenblick HD', 'Meridian 24']);
    await page.keyboard.press('Control+g');
    await expect(page.getByLabel('to position')).toBeFocused();
    await page.keyboard.type('4');
    await page.keyboard.press('Enter');
    expect((await shownNames(page)).slice(3, 5)).toEqual(['Alpenblick HD', 'Meridian 24']);
    await list.focus();
    await page.keyboard.press('Alt+Home');
    expect((await shownNames(page)).slice(0, 3)).toEqual(['Alpenblick HD', 'Meridian 24', 'Nordlicht TV']);
    const out = await save(page);
    expect(out.bytes.equals(tool(dir, file, 'move', '--prog', '1', '2', '--to-index', '0'))).toBe(true);
  });

  test('sort all programs, and one satellite\'s in their own places', async ({ editor: page }) => {
    await page.getByLabel('What to sort').selectOption('all');
    await page.getByLabel('Sort key').selectOption({ label: 'by name' });
    await page.getByRole('button', { name: 'Sort', exact: true }).click();
    expect((await shownNames(page)).slice(0, 3)).toEqual(['Alpenblick HD', 'Bergblick', 'Caf\\xe9 Musik']);
    expect((await save(page)).bytes.equals(tool(dir, file, 'sort', '--by', 'name'))).toBe(true);

    await page.getByRole('button', { name: 'Undo' }).click();
    await page.getByLabel('Satellites').selectOption({ label: 'Satellite 1 · 2 TP · 4 programs' });
    await expect(page.locator('#selection-count')).toContainText('4 of 12 shown');
    await page.getByLabel('What to sort').selectOption('sat');
    await page.getByLabel('Sort key').selectOption({ label: 'by flag bit 6' });
    await page.getByRole('button', { name: 'Sort', exact: true }).click();
    expect((await save(page)).bytes.equals(tool(dir, file, 'sort', '--by', 'flag', '--sat', '1'))).toBe(true);
  });

  test('deleting a satellite takes its transponders and programs, after a confirmation', async ({ editor: page }) => {
    await page.getByLabel('Satellites').selectOption({ label: 'Satellite 1 · 2 TP · 4 programs' });
    const dialog = page.getByRole('dialog');
    await page.getByRole('button', { name: 'Delete satellite…' }).click();
    await expect(dialog).toContainText('Delete satellite 1 with its 2 transponders and 4 programs? 7 records go.');
    await dialog.getByRole('button', { name: 'Cancel' }).click();
    await expect(page.locator('#facts')).toContainText('3 used of 200');

    await page.getByRole('button', { name: 'Delete satellite…' }).click();
    await dialog.getByRole('button', { name: 'Delete' }).click();
    await expect(page.locator('#facts')).toContainText('2 used of 200');
    await expect(page.locator('#facts')).toContainText('3 used of 3000');
    await expect(page.locator('#facts')).toContainText('8 used of 4000');
    expect((await save(page)).bytes.equals(tool(dir, file, 'delete', '--sat', '1'))).toBe(true);
  });

  test('deleting a transponder takes its programs; deleting programs takes those', async ({ editor: page }) => {
    await page.getByLabel('Satellites').selectOption({ label: 'Satellite 0 · 2 TP · 5 programs' });
    await page.getByLabel('Transponders').selectOption({ label: 'Transponder 1: 3 programs' });
    await page.getByRole('button', { name: 'Delete transponder…' }).click();
    await expect(page.getByRole('dialog')).toContainText('Delete transponder 1 with its 3 programs? 4 records go.');
    await page.getByRole('dialog').getByRole('button', { name: 'Delete' }).click();
    await expect(page.locator('#facts')).toContainText('9 used of 4000');
    const once = tool(dir, file, 'delete', '--tp', '1');
    expect((await save(page)).bytes.equals(once)).toBe(true);

    await page.getByLabel('Satellites').selectOption('all');
    await row(page, 'Sternstunde').click();
    await row(page, 'Jazz Lounge Radio').click({ modifiers: ['Shift'] });
    await page.keyboard.press('Delete');
    await expect(page.getByRole('dialog')).toContainText('Delete 8 programs? 8 records go.');
    await page.getByRole('dialog').getByRole('button', { name: 'Delete' }).click();
    await expect(page.locator('#facts')).toContainText('1 used of 4000');
    const first = write(dir, 'once.db', once);
    const ids = ['Sternstunde', 'Kaleidoskop', 'Ostsee Kanal', 'Zeitreise TV', 'Bergblick', 'Radio Kompass', 'Caf\\xe9 Musik', 'Jazz Lounge Radio'].map((n) => toolId(first, n));
    expect((await save(page)).bytes.equals(tool(dir, first, 'delete', '--prog', ...ids))).toBe(true);
  });

  test('rename in place keeps the bytes behind the name', async ({ editor: page }) => {
    await row(page, 'Bergblick').click();
    await page.keyboard.press('F2');
    const input = page.getByLabel('New name for program 7');
    await expect(input).toBeFocused();
    await input.fill('x'.repeat(64));
    await input.press('Enter');
    await expect(page.getByRole('alert')).toContainText('64 bytes long; the field holds 63');
    await input.fill('Bergblick HD');
    await input.press('Enter');
    await expect(row(page, 'Bergblick HD')).toBeVisible();
    expect((await save(page)).bytes.equals(tool(dir, file, 'rename', '--prog', '7', 'Bergblick HD'))).toBe(true);
  });

  test('by mouse: a plain click narrows a selection, a double click on a name renames, Tab takes it', async ({ editor: page }) => {
    await row(page, 'Alpenblick HD').click();
    await row(page, 'Kaleidoskop').click({ modifiers: ['Shift'] });
    await expect(page.locator('#selection-count')).toContainText('4 programs selected');
    await row(page, 'Meridian 24').click();
    await expect(page.locator('#selection-count')).toContainText('1 program selected');
    await row(page, 'Bergblick').locator('.c-name').dblclick();
    const input = page.getByLabel('New name for program 7');
    await expect(input).toBeFocused();
    await input.fill('Bergblick HD');
    await input.press('Tab');
    await expect(page.getByRole('listbox', { name: 'Programs' })).toBeFocused();
    await expect(page.getByRole('status')).toHaveText('Renamed program 7 "Bergblick" to "Bergblick HD".');
    // Ctrl+S in the box: renamed, then saved.
    await page.keyboard.press('F2');
    await input.fill('Bergblick Nord');
    const out = await downloaded(page, () => input.press('Control+s'));
    expect(out.bytes.equals(tool(dir, file, 'rename', '--prog', '7', 'Bergblick Nord'))).toBe(true);
  });

  test('Ctrl+G, a position, Enter: moved, and the keys are back in the list', async ({ editor: page }) => {
    const list = page.getByRole('listbox', { name: 'Programs' });
    await list.focus();
    await page.keyboard.press('Control+g');
    await page.keyboard.type('3');
    await page.keyboard.press('Enter');
    await expect(page.getByRole('alert')).toHaveText('Not moved: no programs are selected.');
    await list.focus();
    await page.keyboard.press('End');
    // The position typed before is selected: the new one replaces it.
    await page.keyboard.press('Control+g');
    await page.keyboard.type('99');
    await page.keyboard.press('Enter');
    await expect(page.getByRole('status')).toHaveText('Moved 1 program to position 12, the last.');
    await page.keyboard.press('Control+g');
    await page.keyboard.type('3');
    await page.keyboard.press('Enter');
    await expect(list).toBeFocused();
    await page.keyboard.press('Alt+ArrowUp');
    expect((await shownNames(page)).slice(0, 3)).toEqual(['Nordlicht TV', 'Jazz Lounge Radio', 'Alpenblick HD']);
    expect((await save(page)).bytes.equals(tool(dir, file, 'move', '--prog', '11', '--to-index', '1'))).toBe(true);
  });

  test('leaving the page with unsaved edits asks first', async ({ editor: page }) => {
    await row(page, 'Bergblick').click();
    await page.keyboard.press('Alt+Home');
    const asked = new Promise<string>((resolve) => page.once('dialog', (d) => { resolve(d.type()); void d.dismiss(); }));
    await page.close({ runBeforeUnload: true });
    expect(await asked).toBe('beforeunload');
  });
});

test('a session of edits, undone and redone by keys, saves what chanbase writes', async ({ editor: page }) => {
  const dir = workDir();
  const file = toolSample(dir);
  await openFile(page, file);
  const original = await save(page);

  await page.getByLabel('Sort key').selectOption({ label: 'by name' });
  await page.getByRole('button', { name: 'Sort', exact: true }).click();
  await page.getByLabel('Satellites').selectOption({ label: 'Satellite 2 · 1 TP · 3 programs' });
  await page.getByRole('button', { name: 'Delete satellite…' }).click();
  await page.getByRole('dialog').getByRole('button', { name: 'Delete' }).click();
  await page.getByLabel('Satellites').selectOption('all');
  await row(page, 'Welle Nord').click();
  await page.keyboard.press('F2');
  await page.getByLabel(/New name for program/).fill('Welle West');
  await page.keyboard.press('Enter');
  const edited = await save(page);

  // The same three edits, one chanbase command each.
  const a = write(dir, 'a.db', chanbaseChain(dir, file));
  expect(edited.bytes.equals(readBack(a))).toBe(true);

  const list = page.getByRole('listbox', { name: 'Programs' });
  await list.focus();
  for (let i = 0; i < 3; i++) await page.keyboard.press('Control+z');
  await expect(page.getByRole('button', { name: 'Undo' })).toBeDisabled();
  expect((await save(page)).bytes.equals(original.bytes)).toBe(true);
  await list.focus();
  await page.keyboard.press('Control+y');
  await page.keyboard.press('Control+Shift+z');
  await page.keyboard.press('Control+y');
  await expect(page.getByRole('button', { name: 'Redo' })).toBeDisabled();
  expect((await save(page)).bytes.equals(edited.bytes)).toBe(true);
});

function readBack(path: string): Buffer {
  return readFileSync(path);
}
function chanbaseChain(dir: string, file: string): Buffer {
  const sorted = write(dir, 'sorted.db', tool(dir, file, 'sort', '--by', 'name'));
  const noSat2 = write(dir, 'nosat2.db', tool(dir, sorted, 'delete', '--sat', '2'));
  return tool(dir, noSat2, 'rename', '--prog', toolId(noSat2, 'Welle Nord'), 'Welle West');
}

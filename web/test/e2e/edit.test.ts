// Every edit made in the page, saved as a download, against what chanbase
// writes for the same edit on the same file.
import { readFileSync } from 'node:fs';
import { downloaded, expect, listed, openFile, row, save, shownNames, tab, test, tool, toolId, toolSample, workDir, write, showAll } from './fixtures';

test.describe('on the tool\'s sample', () => {
  let dir: string;
  let file: string;
  test.beforeEach(async ({ editor: page }) => {
    dir = workDir();
    file = toolSample(dir);
    await openFile(page, file);
    await expect(tab(page, /^TV/)).toHaveText('TV (8)');
  });

  test('a save before any edit downloads the library\'s save under the file\'s name', async ({ editor: page }) => {
    const out = await save(page);
    expect(out.name).toBe('channels.db');
    // Sorting programs already in node-ID order by node ID changes nothing:
    // the tool's plain load and save.
    expect(out.bytes.equals(tool(dir, file, 'sort', '--by', 'id'))).toBe(true);
  });

  test('drag and drop moves the selected programs between rows, renumbered', async ({ editor: page }) => {
    await row(page, 'Zeitreise TV').click();
    await row(page, 'Bergblick').click({ modifiers: ['Control'] });
    await expect(page.locator('#selection-count')).toContainText('2 programs selected');
    // Onto the upper edge of "Alpenblick HD": the gap above it.
    await row(page, 'Bergblick').dragTo(row(page, 'Alpenblick HD'), { targetPosition: { x: 200, y: 3 } });
    expect((await shownNames(page)).slice(0, 5)).toEqual(['Nordlicht TV', 'Zeitreise TV', 'Bergblick', 'Alpenblick HD', 'Meridian 24']);
    expect(await page.locator('#rows .row .c-num').allTextContents()).toEqual(['1', '2', '3', '4', '5', '6', '7', '8']);
    await expect(page.getByRole('status')).toHaveText('Moved 2 programs where they were dropped.');
    // The rows dimmed while they were dragged are plain again.
    await expect(page.locator('#rows .row.dragging')).toHaveCount(0);
    const out = await save(page);
    expect(out.bytes.equals(tool(dir, file, 'move', '--prog', '6', '7', '--to', '1'))).toBe(true);
  });

  test('the Radio list moves within itself: its top is behind the TV list in the file', async ({ editor: page }) => {
    await tab(page, /^Radio/).click();
    expect(await shownNames(page)).toEqual(['Radio Kompass', 'Welle Nord', 'Café Musik', 'Jazz Lounge Radio']);
    await row(page, 'Jazz Lounge Radio').click();
    await page.getByRole('listbox', { name: 'Programs' }).focus();
    await page.keyboard.press('Alt+Home');
    expect((await shownNames(page))[0]).toBe('Jazz Lounge Radio');
    await expect(page.locator('#rows .row .c-num').first()).toHaveText('1');
    expect(await listed(page, 'tv')).toHaveLength(8);
    expect((await save(page)).bytes.equals(tool(dir, file, 'move', '--prog', '11', '--to', '8'))).toBe(true);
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
    await expect(page.getByLabel('to number')).toBeFocused();
    await page.keyboard.type('4');
    await page.keyboard.press('Enter');
    expect((await shownNames(page)).slice(3, 5)).toEqual(['Alpenblick HD', 'Meridian 24']);
    await list.focus();
    await page.keyboard.press('Alt+Home');
    expect((await shownNames(page)).slice(0, 3)).toEqual(['Alpenblick HD', 'Meridian 24', 'Nordlicht TV']);
    const out = await save(page);
    expect(out.bytes.equals(tool(dir, file, 'move', '--prog', '1', '2', '--to-index', '0'))).toBe(true);
  });

  test('sort the TV list in its own places; the mixed order sorts as chanbase sorts', async ({ editor: page }) => {
    await page.getByLabel('What to sort').selectOption('list');
    await page.getByLabel('Sort key').selectOption({ label: 'by name' });
    await page.getByRole('button', { name: 'Sort', exact: true }).click();
    expect(await shownNames(page)).toEqual(['Alpenblick HD', 'Bergblick', 'Kaleidoskop', 'Meridian 24', 'Nordlicht TV', 'Ostsee Kanal', 'Sternstunde', 'Zeitreise TV']);
    expect(await listed(page, 'radio')).toEqual(['Radio Kompass', 'Welle Nord', 'Café Musik', 'Jazz Lounge Radio']);
    await page.getByRole('button', { name: 'Undo' }).click();
    await showAll(page);
    await page.getByRole('button', { name: 'Sort', exact: true }).click();
    expect((await save(page)).bytes.equals(tool(dir, file, 'sort', '--by', 'name'))).toBe(true);
  });

  test('deleting a satellite takes its transponders and programs, after a confirmation', async ({ editor: page }) => {
    await page.getByLabel('Satellites').selectOption({ label: 'Satellite 2 · 4 programs' });
    await expect(page.locator('#selection-count')).toContainText('3 of 8 shown');
    const dialog = page.getByRole('dialog');
    await page.getByRole('button', { name: 'Delete satellite…' }).click();
    await expect(dialog).toContainText('Delete Satellite 2 with its 2 transponders and 4 programs?');
    await dialog.getByRole('button', { name: 'Cancel' }).click();
    await expect(page.locator('#file-summary')).toHaveText('File: 3 satellites, 5 transponders, 12 programs');

    await page.getByRole('button', { name: 'Delete satellite…' }).click();
    await dialog.getByRole('button', { name: 'Delete' }).click();
    await expect(page.locator('#file-summary')).toHaveText('File: 2 satellites, 3 transponders, 8 programs');
    await expect(tab(page, /^TV/)).toHaveText('TV (5)');
    expect((await save(page)).bytes.equals(tool(dir, file, 'delete', '--sat', '1'))).toBe(true);
  });

  test('deleting a transponder takes its programs; deleting programs takes those', async ({ editor: page }) => {
    await page.getByLabel('Satellites').selectOption({ label: 'Satellite 1 · 5 programs' });
    await page.getByLabel('Transponders').selectOption({ label: 'Transponder 2 · 3 programs' });
    await page.getByRole('button', { name: 'Delete transponder…' }).click();
    await expect(page.getByRole('dialog')).toContainText('Delete transponder 2 of satellite 1 with its 3 programs?');
    await page.getByRole('dialog').getByRole('button', { name: 'Delete' }).click();
    await expect(page.locator('#file-summary')).toHaveText('File: 3 satellites, 4 transponders, 9 programs');
    const once = tool(dir, file, 'delete', '--tp', '1');
    expect((await save(page)).bytes.equals(once)).toBe(true);

    await page.getByLabel('Satellites').selectOption('all');
    await row(page, 'Sternstunde').click();
    await row(page, 'Bergblick').click({ modifiers: ['Shift'] });
    await page.keyboard.press('Delete');
    await expect(page.getByRole('dialog')).toContainText('Delete 5 programs from TV?');
    await page.getByRole('dialog').getByRole('button', { name: 'Delete' }).click();
    await expect(page.locator('#file-summary')).toHaveText('File: 3 satellites, 4 transponders, 4 programs');
    const first = write(dir, 'once.db', once);
    const ids = ['Sternstunde', 'Kaleidoskop', 'Ostsee Kanal', 'Zeitreise TV', 'Bergblick'].map((n) => toolId(first, n));
    expect((await save(page)).bytes.equals(tool(dir, first, 'delete', '--prog', ...ids))).toBe(true);
  });

  test('rename in place keeps the bytes behind the name; a refusal keeps the text typed, its reason beside it', async ({ editor: page }) => {
    await row(page, 'Bergblick').click();
    await page.keyboard.press('F2');
    const input = page.getByLabel('New name for Bergblick');
    await expect(input).toBeFocused();
    await input.fill('x'.repeat(64));
    await input.press('Enter');
    await expect(page.locator('#rename-problem')).toHaveText('Not renamed: the new name is 64 bytes long; the field holds 63 bytes and its NUL.');
    await expect(input).toHaveValue('x'.repeat(64));
    await expect(input).toBeFocused();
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
    const input = page.getByLabel('New name for Bergblick');
    await expect(input).toBeFocused();
    await input.fill('Bergblick HD');
    await input.press('Tab');
    await expect(page.getByRole('listbox', { name: 'Programs' })).toBeFocused();
    await expect(page.getByRole('status')).toHaveText('Renamed "Bergblick" to "Bergblick HD".');
    // Ctrl+S in the box: renamed, then saved.
    await page.keyboard.press('F2');
    const again = page.getByLabel('New name for Bergblick HD');
    await again.fill('Bergblick Nord');
    const out = await downloaded(page, () => again.press('Control+s'));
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
    await expect(page.getByRole('status')).toHaveText('Moved 1 program to number 8, the last.');
    await page.keyboard.press('Control+g');
    await page.keyboard.type('3');
    await page.keyboard.press('Enter');
    await expect(list).toBeFocused();
    await page.keyboard.press('Alt+ArrowUp');
    expect((await shownNames(page)).slice(0, 3)).toEqual(['Nordlicht TV', 'Bergblick', 'Alpenblick HD']);
    await expect(page.getByRole('status')).toHaveText('Moved 1 program up by one.');
    expect((await save(page)).bytes.equals(tool(dir, file, 'move', '--prog', '7', '--to-index', '1'))).toBe(true);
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

  await showAll(page);
  await page.getByLabel('Sort key').selectOption({ label: 'by name' });
  await page.getByRole('button', { name: 'Sort', exact: true }).click();
  await page.getByLabel('Satellites').selectOption({ label: 'Satellite 3 · 3 programs' });
  await page.getByRole('button', { name: 'Delete satellite…' }).click();
  await page.getByRole('dialog').getByRole('button', { name: 'Delete' }).click();
  await page.getByLabel('Satellites').selectOption('all');
  await tab(page, /^Radio/).click();
  await row(page, 'Welle Nord').click();
  await page.keyboard.press('F2');
  await page.getByLabel(/New name for/).fill('Welle West');
  await page.keyboard.press('Enter');
  await expect(page.locator('#history li')).toHaveText(['As opened', 'Sorted all 12 programs by name', 'Deleted Satellite 3', 'Renamed "Welle Nord"']);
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

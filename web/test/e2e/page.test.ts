// What the page shows beside the edits: findings, export, a dropped file,
// finding names, the layout at 1280x720 and 800x600, the keyboard alone,
// accessible names, and the screenshot the README shows.
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { chanbase, contrast, downloaded, expect, openBytes, openFile, progSlot, row, save, shownNames, tab, test, toolSample, withChecksum, workDir, write, type Page } from './fixtures';

const PROGS = progSlot(0);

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
  await expect(page.locator('#findings-summary')).toHaveText(`Problems in the file: ${expected.length}`);
  expect(await page.locator('#findings li').allTextContents()).toEqual(expected);
  await tab(page, /^Not saved/).click();
  await expect(page.locator('#list-note')).toHaveText(
    'The save leaves these out: 1 program is neither TV nor Radio (Make TV or Make Radio keeps them); 1 program names a satellite or transponder that is gone.',
  );
  expect(await page.locator('#rows .row .c-why').allTextContents()).toEqual(['neither TV nor Radio', 'its satellite is not in the file']);
});

test('export CSV and JSON are what chanbase export writes for the saved file', async ({ editor: page }) => {
  const dir = workDir();
  await openFile(page, toolSample(dir));
  await page.getByLabel('Satellites').selectOption('2');
  await page.getByRole('button', { name: 'Delete satellite…' }).click();
  await page.getByRole('dialog').getByRole('button', { name: 'Delete' }).click();
  const saved = write(dir, 'saved.db', (await save(page)).bytes);
  await page.locator('#more-menu > summary').click();
  const csv = await downloaded(page, () => page.getByRole('button', { name: 'Export CSV' }).click());
  expect(csv.name).toBe('channels.csv');
  expect(csv.bytes.toString('latin1')).toBe(chanbase('export', saved, '--format', 'csv'));
  const json = await downloaded(page, () => page.getByRole('button', { name: 'Export JSON' }).click());
  expect(json.name).toBe('channels.json');
  expect(json.bytes.toString('latin1')).toBe(chanbase('export', saved, '--format', 'json'));
  // The export changed nothing: the next save is the same.
  expect((await save(page)).bytes.equals(readFileSync(saved))).toBe(true);
});

test('browse: linked panes narrow the list shown; sort within them; a record\'s bytes by the header\'s fields', async ({ editor: page }) => {
  await openFile(page, toolSample(workDir()));
  const count = page.locator('#selection-count');
  await page.getByLabel('Satellites').selectOption('0');
  await expect(page.getByLabel('Transponders').locator('option')).toHaveText(['All transponders of satellite 1 (2)', 'Transponder 1 · 2 programs', 'Transponder 2 · 3 programs']);
  await page.getByLabel('Transponders').selectOption('1');
  expect(await shownNames(page)).toEqual(['Alpenblick HD', 'Meridian 24']);
  // Numbered by their places in the TV list, not among the rows shown.
  expect(await page.locator('#rows .row .c-num').allTextContents()).toEqual(['2', '3']);
  // The records' bytes are offered with Details.
  await expect(page.getByRole('button', { name: 'Bytes…' })).toHaveCount(0);
  await page.getByLabel('Details').check();
  await page.getByRole('button', { name: 'Bytes…' }).nth(1).click();
  const bytes = page.getByRole('dialog');
  await expect(bytes).toContainText('Transponder 2 of satellite 1: its 44 bytes');
  await expect(bytes.locator('tr', { hasText: 'SatNodeID' })).toHaveText(/^23SatNodeID00$/);
  await expect(bytes.locator('tr', { hasText: 'NodeID' }).last()).toHaveText(/^40NodeID \(memory only\)01 00 00 00$/);
  await bytes.getByRole('button', { name: 'Close' }).click();
  await page.getByLabel('Details').uncheck();
  await page.getByLabel('Transponders').selectOption('all');
  await page.getByRole('listbox', { name: 'Programs' }).focus();
  await page.keyboard.press('Control+a');
  await expect(count).toContainText('3 programs selected · 3 of 8 shown');
  await page.getByLabel('What to sort').selectOption('selection');
  await page.getByLabel('Sort key').selectOption({ label: 'by name' });
  await page.getByRole('button', { name: 'Sort', exact: true }).click();
  await page.getByLabel('Satellites').selectOption('all');
  expect((await shownNames(page)).slice(0, 3)).toEqual(['Alpenblick HD', 'Meridian 24', 'Nordlicht TV']);
  // The sort offers the keys of the columns shown: node ID and bit 6 come with Details, and go with them.
  const keys = () => page.getByLabel('Sort key').locator('option').evaluateAll((os) => os.filter((o) => !(o as HTMLOptionElement).hidden).map((o) => o.textContent));
  expect(await keys()).toEqual(['by name', 'by satellite', 'by transponder']);
  await page.getByLabel('Details').check();
  await expect(page.locator('#list-head')).toHaveText('No.NameSatelliteTransponderNode IDProg. no.TypeBit 6');
  expect(await keys()).toEqual(['by name', 'by satellite', 'by transponder', 'by node ID', 'by flag bit 6']);
  await page.getByLabel('Sort key').selectOption({ label: 'by flag bit 6' });
  await page.getByLabel('Details').uncheck();
  await expect(page.getByLabel('Sort key')).toHaveValue('1');
});

test('find: as typed, any case and accents, F3 for the next, Shift+F3 back; letters typed in the list jump', async ({ editor: page }) => {
  const dir = workDir();
  const b = Buffer.from(readFileSync(toolSample(dir)));
  const name = (n: number, bytes: number[]): void => { b.fill(0, progSlot(n), progSlot(n) + 64); Buffer.from(bytes).copy(b, progSlot(n)); };
  name(1, [...Buffer.from('"Alpen" Café', 'utf8')]);
  name(5, [...Buffer.from('Ostsee CAFÉ', 'utf8')]);
  name(6, [0xff, ...Buffer.from('Zeit', 'latin1')]);
  await openBytes(page, 'names.db', withChecksum(b));
  const search = page.getByLabel('Find programs by name');
  await search.pressSequentially('café');
  await expect(page.getByRole('status')).toHaveText('Found ""Alpen" Café", number 2 in TV; 2 matches here.');
  await page.keyboard.press('F3');
  await expect(page.locator('#rows .row[aria-selected=true] .c-name')).toHaveText('Ostsee CAFÉ');
  await page.keyboard.press('F3');
  await expect(page.locator('#rows .row[aria-selected=true] .c-name')).toHaveText('"Alpen" Café');
  await page.keyboard.press('Shift+F3');
  await expect(page.locator('#rows .row[aria-selected=true] .c-name')).toHaveText('Ostsee CAFÉ');
  await page.getByLabel('Only matches').check();
  expect(await shownNames(page)).toEqual(['"Alpen" Café', 'Ostsee CAFÉ']);
  await search.fill('"alpen"');
  expect(await shownNames(page)).toEqual(['"Alpen" Café']);
  await search.fill('\\xff');
  expect(await shownNames(page)).toEqual(['\\xffZeit']);
  // Latin-1 reads the byte as a letter, which is found as typed.
  await page.locator('#more-menu > summary').click();
  await page.getByLabel("Names' text encoding").selectOption({ label: 'Latin-1' });
  await search.fill('ÿzeit');
  expect(await shownNames(page)).toEqual(['ÿZeit']);
  await page.getByLabel('Only matches').uncheck();
  await search.fill('');
  // Type-ahead in the list: "me" goes to Meridian, "m" again to the next M.
  const list = page.getByRole('listbox', { name: 'Programs' });
  await list.focus();
  await page.keyboard.type('me');
  await expect(page.locator('#rows .row[aria-selected=true] .c-name')).toHaveText('Meridian 24');
  await page.keyboard.press('Home');
  await page.keyboard.type('ÿ');
  await expect(page.locator('#rows .row[aria-selected=true] .c-name')).toHaveText('ÿZeit');
});

test('on a full database, a program found among the matches stays on screen when all are shown again', async ({ editor: page }) => {
  await page.getByRole('button', { name: 'Try a sample' }).click();
  await page.getByLabel('Only matches').check();
  const search = page.getByLabel('Find programs by name');
  await search.pressSequentially('alpen radio 16');
  await expect(page.getByRole('status')).toHaveText('No name in TV matches "alpen radio 16"; Radio has some.');
  await tab(page, /^Radio/).click();
  await page.keyboard.press('F3');
  await expect(page.locator('#selection-count')).toContainText('1 program selected · 1 of 1,000 shown');
  const id = await page.locator('#rows .row').first().getAttribute('id');
  await page.getByLabel('Only matches').uncheck();
  await expect(page.locator('#selection-count')).toContainText('1 program selected · 1,000 of 1,000 shown');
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
  await expect(tab(page, /^TV/)).toHaveText('TV (8)');
  await expect(page.locator('#drop-hint')).toBeHidden();
});

async function fits(page: Page, width: number, height: number): Promise<void> {
  const size = await page.evaluate(() => [document.documentElement.scrollWidth, document.documentElement.scrollHeight]);
  expect(size[0]).toBeLessThanOrEqual(width);
  expect(size[1]).toBeLessThanOrEqual(height);
  for (const name of ['Save', 'Undo', 'Redo', 'Sort', 'Move to top', 'Delete…', 'Rename…', 'Find next'])
    await expect(page.getByRole('button', { name, exact: true })).toBeInViewport({ ratio: 1 });
  await expect(page.getByRole('listbox', { name: 'Programs' })).toBeInViewport();
}

test('at 1280x720 everything fits, selected rows stand out, and every control has an accessible name', async ({ editor: page }, testInfo) => {
  await page.getByRole('button', { name: 'Try a sample' }).click();
  await expect(tab(page, /^TV/)).toHaveText('TV (3,000)');
  await fits(page, 1280, 720);
  const rows = page.locator('#rows .row');
  await rows.nth(2).click();
  const [plain, chosen, text] = await page.evaluate(() => {
    const r = [...document.querySelectorAll('#rows .row')];
    return [getComputedStyle(r[1]!).backgroundColor, getComputedStyle(r[2]!).backgroundColor, getComputedStyle(r[2]!).color];
  });
  expect(contrast(plain, chosen)).toBeGreaterThanOrEqual(3);
  expect(contrast(chosen, text)).toBeGreaterThanOrEqual(4.5);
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
  await page.screenshot({ path: testInfo.outputPath('editor-1280x720.png') });
});

test('at 800x600 nothing scrolls sideways; the side pane folds away behind a button', async ({ editor: page }, testInfo) => {
  await page.setViewportSize({ width: 800, height: 600 });
  await page.getByRole('button', { name: 'Try a sample' }).click();
  await expect(tab(page, /^TV/)).toHaveText('TV (3,000)');
  await fits(page, 800, 600);
  await expect(page.getByLabel('Satellites')).toBeHidden();
  await page.getByRole('button', { name: 'Satellites…' }).click();
  await expect(page.getByLabel('Satellites')).toBeFocused();
  await page.getByLabel('Satellites').selectOption('4');
  await page.getByRole('button', { name: 'Done' }).click();
  await expect(page.getByLabel('Satellites')).toBeHidden();
  await expect(page.locator('#selection-count')).toContainText('of 3,000 shown');
  await fits(page, 800, 600);
  await page.screenshot({ path: testInfo.outputPath('editor-800x600.png') });
});

test('a cut-off name shows in full on hover, an empty one as "(no name)"', async ({ editor: page }) => {
  const dir = workDir();
  const b = Buffer.from(readFileSync(toolSample(dir)));
  b.fill(0, progSlot(2), progSlot(2) + 64);
  b.fill(0x57, progSlot(4), progSlot(4) + 63); // 63 W's
  await openBytes(page, 'names.db', withChecksum(b));
  const empty = page.locator('#rows .row').nth(2).locator('.c-name');
  await expect(empty).toHaveText('(no name)');
  await expect(page.locator('#rows .row').nth(4).locator('.c-name')).toHaveAttribute('title', 'W'.repeat(63));
  await page.setViewportSize({ width: 800, height: 600 });
  await page.getByLabel('Details').check();
  const cut = await page.locator('#rows .row').nth(4).locator('.c-name').evaluate((e) => e.scrollWidth > e.clientWidth);
  expect(cut).toBe(true);
  await expect(page.locator('#rows .row').nth(4)).toHaveAccessibleName(/WWWW/);
  // On the row the keys are on, the whole name shows.
  await page.getByRole('listbox', { name: 'Programs' }).focus();
  for (const key of ['Home', 'ArrowDown', 'ArrowDown', 'ArrowDown', 'ArrowDown']) await page.keyboard.press(key);
  const whole = await page.locator('#rows .row').nth(4).locator('.c-name').evaluate((e) => e.scrollWidth <= e.clientWidth);
  expect(whole).toBe(true);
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

test('the keyboard alone: open the sample, change lists, select, delete with confirmation, undo, the history', async ({ editor: page }) => {
  const focusBy = async (check: () => Promise<boolean>, what: string): Promise<void> => {
    for (let i = 0; i < 40; i++) {
      if (await check()) return;
      await page.keyboard.press('Tab');
    }
    throw new Error(`Tab never reached ${what}`);
  };
  await focusBy(() => page.getByRole('button', { name: 'Try a sample' }).evaluate((e) => e === document.activeElement), 'Try a sample');
  await page.keyboard.press('Enter');
  await expect(tab(page, /^TV/)).toHaveText('TV (3,000)');
  await focusBy(() => tab(page, /^TV/).evaluate((e) => e === document.activeElement), 'the TV tab');
  await page.keyboard.press('ArrowRight');
  await expect(tab(page, /^Radio/)).toHaveAttribute('aria-selected', 'true');
  await page.keyboard.press('ArrowLeft');
  await expect(tab(page, /^TV/)).toHaveAttribute('aria-selected', 'true');
  const list = page.getByRole('listbox', { name: 'Programs' });
  await focusBy(() => list.evaluate((e) => e === document.activeElement), 'the program list');
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('Shift+ArrowDown');
  await page.keyboard.press('Shift+ArrowDown');
  await expect(page.locator('#selection-count')).toContainText('3 programs selected');
  await page.keyboard.press('Delete');
  const dialog = page.getByRole('dialog');
  await expect(dialog).toContainText('Delete 3 programs from TV?');
  await expect(dialog.getByRole('button', { name: 'Cancel' })).toBeFocused();
  await page.keyboard.press('Tab');
  await page.keyboard.press('Enter');
  await expect(tab(page, /^TV/)).toHaveText('TV (2,997)');
  await expect(list).toBeFocused();
  await page.keyboard.press('Control+z');
  await expect(tab(page, /^TV/)).toHaveText('TV (3,000)');
  await expect(page.getByRole('status')).toHaveText('Undone: Deleted 3 programs from TV.');
  await page.keyboard.press('Control+a');
  await expect(page.locator('#selection-count')).toContainText('3,000 programs selected');
  await page.keyboard.press('Escape');
  await expect(page.locator('#selection-count')).toContainText('0 programs selected');
  await page.keyboard.press('Control+y');
  await expect(tab(page, /^TV/)).toHaveText('TV (2,997)');
  // The history by keys: its summary, then the step to go back to.
  await focusBy(() => page.locator('#history-summary').evaluate((e) => e === document.activeElement), 'the history');
  await page.keyboard.press('Enter');
  await page.keyboard.press('Tab');
  await expect(page.locator('#history button', { hasText: 'As opened' })).toBeFocused();
  await page.keyboard.press('Enter');
  await expect(tab(page, /^TV/)).toHaveText('TV (3,000)');
  await expect(page.getByRole('status')).toHaveText('Back to the file as opened.');
});

// Every run takes the picture; only a run asked to refresh the README's copy
// writes it into the tree, so a test run leaves the checkout as it was.
test('the README\'s screenshot: the TV list of a full database at 1280x720', async ({ editor: page }, testInfo) => {
  await page.getByRole('button', { name: 'Try a sample' }).click();
  const rows = page.locator('#rows .row');
  await rows.nth(1).click();
  await rows.nth(3).click({ modifiers: ['Shift'] });
  await row(page, (await rows.nth(5).locator('.c-name').textContent())!).click({ modifiers: ['Control'] });
  await page.locator('#list').focus();
  await page.keyboard.press('Alt+Home');
  const path = process.env.CHANBASE_UPDATE_SCREENSHOT === '1'
    ? fileURLToPath(new URL('../../editor.png', import.meta.url))
    : testInfo.outputPath('editor.png');
  await page.screenshot({ path });
});


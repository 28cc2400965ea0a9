// Names as people search them: accents dropped on both sides.
import { readFileSync } from 'node:fs';
import { expect, openFile, progSlot, row, save, shownNames, tab, test, tool, toolSample, withChecksum, workDir, write } from './fixtures';

test('search finds a name by either spelling of its accents', async ({ editor: page }) => {
  await openFile(page, toolSample(workDir()));
  await expect(tab(page, /^TV/)).toHaveText('TV (8)');
  await page.locator('#more-menu > summary').click();
  await page.getByLabel("Names' text encoding").selectOption({ label: 'Latin-1' });
  await tab(page, /^Radio/).click();
  await page.getByLabel('Only matches').check();
  const search = page.getByLabel('Find programs by name');
  for (const typed of ['cafe', 'CAFÉ', 'cafè musik']) {
    await search.fill(typed);
    expect(await shownNames(page), typed).toEqual(['Café Musik']);
  }
});

// Names as people read and type them: what the page shows, typed back, is
// the same name; a byte that is no text stands apart; the setting starts
// where the file's names read best, and the page says which table is used.
test.describe('typed as seen', () => {
  let dir: string;
  let file: string;
  test.beforeEach(async ({ editor: page }) => {
    dir = workDir();
    // The sample's Café Musik is Latin-1; a second Radio name holds a byte
    // that Latin-1 reads as no text (0x85).
    const bytes = readFileSync(toolSample(dir));
    const jazz = progSlot(11);
    bytes.fill(0, jazz, jazz + 64);
    bytes.write('Jazz\x85Radio', jazz, 'latin1');
    file = write(dir, 'names.db', withChecksum(bytes));
    await openFile(page, file);
    await expect(tab(page, /^TV/)).toHaveText('TV (8)');
  });

  test('the sample reads as Latin-1 by its names, and says so', async ({ editor: page }) => {
    await expect(page.getByRole('status')).toHaveText(
      "Opened names.db: 8 TV programs, 4 Radio programs; 3 satellites, 5 transponders, 12 programs in all. Names are read as Latin-1, as this file's names read best.");
    await expect(page.getByLabel("Names' text encoding")).toHaveValue('3');
    await page.getByLabel('Find programs by name').fill('Café');
    await page.getByLabel('Find programs by name').press('Enter');
    await expect(page.getByRole('status')).toHaveText('No name in TV matches "Café"; Radio has some.');
    // Under Auto each name picks its table, and the active row's is said.
    await page.locator('#more-menu > summary').click();
    await page.getByLabel("Names' text encoding").selectOption({ label: 'Auto (DVB)' });
    await tab(page, /^Radio/).click();
    await row(page, 'CafØ Musik').click();
    await expect(page.locator('#selection-count')).toContainText("name read as DVB's default table (ISO/IEC 6937)");
    await page.keyboard.press('F2');
    await expect(page.locator('#rename-help')).toContainText("Written in DVB's default table (ISO/IEC 6937), as this name is read.");
    await page.keyboard.press('Escape');
  });

  test('a backslash is typed as itself, a byte as its mark; the saved bytes are the tool\'s', async ({ editor: page }) => {
    await row(page, 'Bergblick').click();
    await page.keyboard.press('F2');
    const box = page.getByLabel('New name for Bergblick');
    await expect(page.locator('#rename-help')).toHaveText(/a backslash is itself; a byte that is no text shows as \\xNN, and is typed so\./);
    await box.fill('AC\\DC Café');
    await box.press('Enter');
    await expect(row(page, 'AC\\DC Café')).toBeVisible();
    await expect(page.getByRole('status')).toHaveText('Renamed "Bergblick" to "AC\\DC Café".');
    await page.getByLabel('Find programs by name').fill('ac\\dc cafe');
    await expect(page.getByRole('status')).toHaveText('Found "AC\\DC Café", number 8 in TV; 1 match here.');

    // The byte that is no text stands apart from the letters around it.
    await tab(page, /^Radio/).click();
    const jazz = page.locator('#rows .row .c-name').filter({ hasText: 'Jazz' });
    await expect(jazz.locator('.mark')).toHaveText('\\x85');
    await expect(jazz).toHaveText('Jazz\\x85Radio');
    await page.screenshot({ path: test.info().outputPath('marked-name.png') });
    await jazz.dblclick();
    const again = page.getByLabel('New name for Jazz\\x85Radio');
    await expect(again).toHaveValue('Jazz\\x85Radio');
    await page.screenshot({ path: test.info().outputPath('rename-help.png') });
    await again.press('End');
    await again.press('Space');
    await again.pressSequentially('\\x5cx41');
    await again.press('Enter');
    await expect(jazz).toHaveText('Jazz\\x85Radio \\x5cx41');
    await expect(jazz.locator('.mark')).toHaveText(['\\x85', '\\x5c']);

    const out = await save(page);
    const first = write(dir, 'first.db', tool(dir, file, 'rename', '--prog', '7', '--encoding', 'latin-1', 'AC\\\\DC Café'));
    expect(out.bytes.equals(tool(dir, first, 'rename', '--prog', '11', '--encoding', 'latin-1', 'Jazz\\x85Radio \\\\x41'))).toBe(true);
  });

  test('find and replace takes a backslash as typed and previews names as the list shows them', async ({ editor: page }) => {
    await row(page, 'Bergblick').click();
    await page.keyboard.press('F2');
    await page.getByLabel('New name for Bergblick').fill('AC\\DC');
    await page.getByLabel('New name for Bergblick').press('Enter');
    await page.keyboard.press('Control+h');
    const dialog = page.getByRole('dialog', { name: 'Find and replace in names' });
    await dialog.getByLabel('Find', { exact: true }).fill('\\');
    await dialog.getByLabel('Replace with').fill('/');
    await expect(dialog.locator('.replace-preview tr').nth(1).locator('td')).toHaveText(['AC\\DC', 'AC/DC']);
    await dialog.getByRole('button', { name: 'Rename 1 program' }).click();
    await expect(row(page, 'AC/DC')).toBeVisible();

    await tab(page, /^Radio/).click();
    await page.keyboard.press('Control+h');
    await dialog.getByLabel('Find', { exact: true }).fill('\\x85');
    await dialog.getByLabel('Replace with').fill(' ');
    const preview = dialog.locator('.replace-preview tr').nth(1).locator('td');
    await expect(preview).toHaveText(['Jazz\\x85Radio', 'Jazz Radio']);
    await expect(preview.first().locator('.mark')).toHaveText('\\x85');
    await page.screenshot({ path: test.info().outputPath('replace-preview.png') });
    await dialog.getByRole('button', { name: 'Rename 1 program' }).click();
    const out = await save(page);
    const first = write(dir, 'first.db', tool(dir, file, 'rename', '--prog', '7', '--encoding', 'latin-1', 'AC/DC'));
    expect(out.bytes.equals(tool(dir, first, 'rename', '--prog', '11', '--encoding', 'latin-1', 'Jazz Radio'))).toBe(true);
  });

  test('the status line keeps no old search\'s words once a rename is refused', async ({ editor: page }) => {
    const search = page.getByLabel('Find programs by name');
    await search.fill('(');
    await search.press('Enter');
    await expect(page.getByRole('status')).toHaveText('No name in TV matches "(".');
    await search.fill('');
    await expect(page.getByRole('status')).toHaveText('');
    await search.fill('Berg');
    await search.press('Enter');
    await expect(page.getByRole('status')).toContainText('Found "Bergblick"');
    await page.keyboard.press('F2');
    await page.getByLabel('New name for Bergblick').fill('x'.repeat(64));
    await page.getByLabel('New name for Bergblick').press('Enter');
    await expect(page.locator('#rename-problem')).toContainText('64 bytes long');
    await expect(page.getByRole('status')).toHaveText('');
  });
});

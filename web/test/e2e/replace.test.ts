// Find and replace in names on the page, against the tool's rename
// --replace of the same pattern over the same programs (the TV list shown:
// --type 1), under the page's Auto.
import { expect, openFile, save, shownNames, tab, test, tool, toolSample, workDir, type Page } from './fixtures';

async function replaceIn(page: Page, from: string, to: string, regex: boolean, matchCase: boolean): Promise<void> {
  await page.keyboard.press('Control+h');
  const dialog = page.getByRole('dialog', { name: 'Find and replace in names' });
  await expect(dialog).toBeVisible();
  await expect(dialog.getByLabel('Find', { exact: true })).toBeFocused();
  await dialog.getByLabel('Regular expression ($1 to $9 in the replacement)').setChecked(regex);
  await dialog.getByLabel('Match case').setChecked(matchCase);
  await dialog.getByLabel('Replace with').fill(to);
  await dialog.getByLabel('Find', { exact: true }).fill(from);
}

const CASES = [
  { what: 'suffix to prefix by groups', from: '^(.*) (HD|TV)$', to: '$2 $1', regex: true, matchCase: true, args: ['--regex'],
    preview: [['Nordlicht TV', 'TV Nordlicht'], ['Alpenblick HD', 'HD Alpenblick'], ['Zeitreise TV', 'TV Zeitreise']], refused: 0 },
  { what: 'plain text in either case', from: 'BLICK', to: 'view', regex: false, matchCase: false, args: ['--ignore-case'],
    preview: [['Alpenblick HD', 'Alpenview HD'], ['Bergblick', 'Bergview']], refused: 0 },
  { what: 'a result too long is refused, the others renamed', from: '^(.*)$', to: '$1$1$1$1$1$1', regex: true, matchCase: true, args: ['--regex', '--skip-refused'],
    preview: [['Bergblick', 'BergblickBergblickBergblickBergblickBergblickBergblick']], refused: 7 },
];

test.describe('find and replace in names', () => {
  let dir: string;
  let file: string;
  test.beforeEach(async ({ editor: page }) => {
    dir = workDir();
    file = toolSample(dir);
    await openFile(page, file);
    await expect(tab(page, /^TV/)).toHaveText('TV (8)');
  });

  for (const c of CASES) {
    test(`${c.what}: the preview, one undoable step, the tool's bytes`, async ({ editor: page }) => {
      const before = await shownNames(page);
      await replaceIn(page, c.from, c.to, c.regex, c.matchCase);
      const dialog = page.getByRole('dialog');
      const rows = dialog.locator('.replace-preview tr:not(.refused)').filter({ has: page.locator('td') });
      await expect(rows).toHaveCount(c.preview.length);
      for (const [i, [old, now]] of c.preview.entries()) await expect(rows.nth(i).locator('td')).toHaveText([old!, now!]);
      await expect(dialog.locator('.replace-preview tr.refused')).toHaveCount(c.refused);
      if (c.refused > 0) await expect(dialog.locator('.replace-reason').first()).toContainText('63 bytes');
      await dialog.getByRole('button', { name: c.preview.length === 1 ? 'Rename 1 program' : `Rename ${c.preview.length} programs` }).click();
      await expect(dialog).toBeHidden();
      await expect(page.getByRole('status')).toContainText(`Renamed ${c.preview.length}`);
      const out = await save(page);
      expect(out.bytes.equals(tool(dir, file, 'rename', '--replace', c.from, c.to, ...c.args, '--type', '1', '--encoding', 'auto'))).toBe(true);
      // One step: one undo gives every name back.
      await page.keyboard.press('Control+z');
      expect(await shownNames(page)).toEqual(before);
    });
  }

  test('a character the names\' encoding lacks is refused with the reason, and nothing is offered', async ({ editor: page }) => {
    await page.locator('#more-menu > summary').click();
    await page.getByLabel("Names' text encoding").selectOption({ label: 'Latin-1' });
    await replaceIn(page, 'Kanal', 'Kanał', false, true);
    const dialog = page.getByRole('dialog');
    await expect(dialog.locator('.replace-preview tr.refused td').first()).toHaveText('Ostsee Kanal');
    await expect(dialog.locator('.replace-reason')).toContainText('latin-1 cannot write');
    await expect(dialog.locator('#replace-apply')).toBeDisabled();
    await dialog.getByLabel('Find', { exact: true }).fill('(');
    await dialog.getByLabel('Regular expression ($1 to $9 in the replacement)').check();
    await expect(dialog.getByRole('status')).toContainText('without its )');
    await page.keyboard.press('Escape');
    await expect(dialog).toBeHidden();
  });

  test('over the list shown while one program is selected (the row the keys are on), over the selection of several', async ({ editor: page }) => {
    const dialog = page.getByRole('dialog', { name: 'Find and replace in names' });
    await page.locator('#rows .row').first().click();
    await page.keyboard.press('Control+h');
    await expect(dialog.getByRole('combobox')).toHaveValue('shown');
    await dialog.getByLabel('Find', { exact: true }).fill('blick');
    await expect(dialog.locator('.replace-preview tr:not(.refused)').filter({ has: page.locator('td') })).toHaveCount(2);
    await page.keyboard.press('Escape');
    await page.locator('#rows .row').nth(2).click({ modifiers: ['Shift'] });
    await page.keyboard.press('Control+h');
    await expect(dialog.getByRole('combobox')).toHaveValue('selection');
  });
});

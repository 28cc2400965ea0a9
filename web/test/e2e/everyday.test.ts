// What a person meets first: the rename box read as it is typed in, the
// keys from an open and from Find into the list, numbers typed in the list,
// a save that leaves programs out said once, the empty page at 800x600, and
// Changes that are the person's own.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { chanbase, contrast, downloaded, expect, openBytes, progSlot, tab, test, toolSample, TYPE, withChecksum, workDir, write, type Page } from './fixtures';

const diffLines = (a: string, b: string): string[] => {
  try {
    return chanbase('diff', a, b).trimEnd().split('\n').filter((l) => l !== '');
  } catch (e) {
    return (e as { stdout: string }).stdout.trimEnd().split('\n').filter((l) => l !== '');
  }
};

const selectedName = (page: Page) => page.locator('#rows .row[aria-selected=true] .c-name');

test('the rename box lies over its row and the name typed in it reads against the box, however it was opened', async ({ editor: page }) => {
  await openBytes(page, 'channels.db', readFileSync(toolSample(workDir())));
  const row = page.locator('#rows .row').nth(2);
  const ways: [string, () => Promise<void>][] = [
    ['F2', () => page.keyboard.press('F2')],
    ['a double click', () => row.locator('.c-name').dblclick()],
    ['Rename…', () => page.getByRole('button', { name: 'Rename…' }).click()],
  ];
  for (const [way, open] of ways) {
    await row.click();
    await open();
    const input = page.getByRole('textbox', { name: /^New name for/ });
    await input.fill('Typed Name');
    const [color, background] = await input.evaluate((e) => [getComputedStyle(e).color, getComputedStyle(e).backgroundColor]);
    expect(contrast(color, background), `${way}: ${color} on ${background}`).toBeGreaterThanOrEqual(4.5);
    // It lies over the row's name, not below or beside it.
    const [box, line] = [(await input.boundingBox())!, (await row.boundingBox())!];
    expect(box.y >= line.y && box.y + box.height <= line.y + line.height, `${way}: the box over its row`).toBe(true);
    await page.keyboard.press('Escape');
  }
});

test('keys: the list has the focus after an open, digits go to that number, Enter or Down in Find to the match in the list', async ({ editor: page }) => {
  await page.getByRole('button', { name: 'Try a sample' }).click();
  await expect(tab(page, /^TV/)).toHaveText('TV (3,000)');
  const list = page.getByRole('listbox', { name: 'Programs' });
  await expect(list).toBeFocused();
  await page.keyboard.type('125');
  await expect(page.locator('#rows .row[aria-selected=true] .c-num')).toHaveText('125');
  // A pause starts a new number.
  await page.waitForTimeout(1100);
  await page.keyboard.type('7');
  await expect(page.locator('#rows .row[aria-selected=true] .c-num')).toHaveText('7');
  const seventh = await selectedName(page).textContent();
  const search = page.getByLabel('Find programs by name');
  for (const key of ['Enter', 'ArrowDown']) {
    await search.fill(seventh!);
    await search.press(key);
    await expect(list, key).toBeFocused();
    await expect(selectedName(page)).toHaveText(seventh!);
    await search.fill('');
  }
  // From Find to the list: a few Tabs, not one per button on the way.
  await search.focus();
  let tabs = 0;
  while (!(await list.evaluate((e) => e === document.activeElement)) && tabs < 30) {
    await page.keyboard.press('Tab');
    tabs++;
  }
  expect(tabs).toBeLessThanOrEqual(8);
  // The toolbar's buttons are one stop, walked with the arrows.
  await page.getByRole('button', { name: 'Move to top' }).focus();
  await page.keyboard.press('ArrowRight');
  await expect(page.getByRole('button', { name: 'Move to bottom' })).toBeFocused();
});

test('a save that leaves programs out says so once; they stay under Not saved and the next save does not ask again', async ({ editor: page }) => {
  const dir = workDir();
  const b = Buffer.from(readFileSync(toolSample(dir)));
  b[progSlot(4) + TYPE] = 25;
  await openBytes(page, 'odd.db', withChecksum(b));
  const first = await downloaded(page, async () => {
    await page.getByRole('button', { name: 'Save', exact: true }).click();
    await page.getByRole('dialog').getByRole('button', { name: 'Save anyway' }).click();
  });
  await expect(page.getByRole('status')).toContainText('1 program is not in the file: it stays under Not saved until another file is opened.');
  await expect(tab(page, /^Not saved/)).toHaveText('Not saved (1)');
  const second = await downloaded(page, () => page.getByRole('button', { name: 'Save', exact: true }).click());
  expect(second.bytes.equals(first.bytes)).toBe(true);
  await expect(page.getByRole('status')).not.toContainText('not in the file');
  // Another file open: its left-out programs are asked about again.
  await openBytes(page, 'odd2.db', withChecksum(b));
  await page.getByRole('button', { name: 'Save', exact: true }).click();
  await expect(page.getByRole('dialog')).toContainText('The save leaves 1 program out of the file');
});

test('at 800x600 the empty page says in full what to do first', async ({ editor: page }) => {
  await page.setViewportSize({ width: 800, height: 600 });
  const hint = page.locator('#file-name');
  await expect(hint).toContainText('open one, drop one on the page, or try the sample');
  expect(await hint.evaluate((e) => e.scrollWidth <= e.clientWidth && e.scrollHeight <= e.clientHeight + 1)).toBe(true);
  await expect(hint).toBeInViewport({ ratio: 1 });
});

test('Changes: an unedited file shows no edits and the save\'s own changes summed up apart; edits are the person\'s alone', async ({ editor: page }) => {
  const dir = workDir();
  const b = Buffer.from(readFileSync(toolSample(dir)));
  b[progSlot(1) + TYPE] = 25; // the save leaves it out, and every program behind it moves up
  await openBytes(page, 'odd.db', withChecksum(b));
  const unedited = await downloaded(page, async () => {
    await page.getByRole('button', { name: 'Save', exact: true }).click();
    await page.getByRole('dialog').getByRole('button', { name: 'Save anyway' }).click();
  });
  const view = page.locator('#workflow-view');
  await page.getByRole('button', { name: 'Changes…' }).click();
  await expect(view.getByRole('heading')).toHaveText('Changes: 0 edits');
  await expect(view).toContainText('No edits: Save writes the file as opened.');
  const apart = view.locator('details.save-itself');
  await expect(apart.locator('summary')).toContainText(/^The save by itself changes [\d,]+ things? against the file as opened/);
  await expect(apart.locator('li')).toHaveCount(diffLines(write(dir, 'odd.db', b), write(dir, 'unedited.db', unedited.bytes)).length);
  await page.keyboard.press('Escape');
  await page.locator('#rows .row').nth(3).click();
  await page.keyboard.press('F2');
  await page.keyboard.press('End');
  await page.keyboard.type(' HD');
  await page.keyboard.press('Enter');
  const edited = await downloaded(page, () => page.getByRole('button', { name: 'Save', exact: true }).click());
  await page.getByRole('button', { name: 'Changes…' }).click();
  const own = diffLines(join(dir, 'unedited.db'), write(dir, 'edited.db', edited.bytes));
  expect(own.length).toBeGreaterThan(0);
  await expect(view.getByRole('heading')).toHaveText(own.length === 1 ? 'Changes: 1 edit' : `Changes: ${own.length} edits`);
  await expect(view.locator('.edit-lines li')).toHaveText(['Renamed "Kaleidoskop" to "Kaleidoskop HD" (TV 4)']);
  // The library's words for the same edits stay under Details, as the tool says them.
  await view.locator('details.edit-details summary').click();
  await expect(view.locator('details.edit-details li')).toHaveText(own);
});

test('Changes: a move, a rename and a delete read by name and TV or Radio number, each leading to its row', async ({ editor: page }) => {
  await openBytes(page, 'channels.db', readFileSync(toolSample(workDir())));
  const rows = page.locator('#rows .row');
  const view = page.locator('#workflow-view');
  await page.getByRole('button', { name: 'Changes…' }).click();
  await expect(view.getByRole('heading')).toHaveText('Changes: 0 edits');
  await expect(view.locator('.edit-lines')).toHaveCount(0);
  await page.keyboard.press('Escape');

  await rows.filter({ hasText: 'Bergblick' }).click();
  await page.keyboard.press('Alt+Home');
  await rows.filter({ hasText: 'Meridian 24' }).click();
  await page.keyboard.press('F2');
  await page.keyboard.press('Control+A');
  await page.keyboard.type('Meridian 25');
  await page.keyboard.press('Enter');
  await tab(page, /^Radio/).click();
  await rows.filter({ hasText: 'Welle Nord' }).click();
  await page.keyboard.press('Delete');
  await page.getByRole('dialog').getByRole('button', { name: 'Delete' }).click();

  await page.getByRole('button', { name: 'Changes…' }).click();
  await expect(view.getByRole('heading')).toHaveText('Changes: 3 edits');
  await expect(view.locator('.edit-lines li')).toHaveText([
    'Deleted "Welle Nord" (Radio 2)',
    'Renamed "Meridian 24" to "Meridian 25" (TV 4)',
    'Bergblick: TV 8 → TV 1',
  ]);
  await expect(view.locator('details.edit-details')).not.toHaveAttribute('open');
  // The sample is in the save's order already: nothing of the save's own.
  await expect(view.locator('details.save-itself')).toHaveCount(0);
  await view.getByRole('link', { name: 'Bergblick: TV 8 → TV 1' }).click();
  await expect(tab(page, /^TV/)).toHaveAttribute('aria-selected', 'true');
  await expect(selectedName(page)).toHaveText('Bergblick');
});

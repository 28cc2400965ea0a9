// A full database (200 satellites, 3000 transponders, 4000 programs) with
// TV, Radio and other service types interleaved: whatever is edited, the TV
// and Radio lists shown are the saved file's programs in slot order, and a
// save that leaves programs out says so before anything is downloaded.
import { readFileSync } from 'node:fs';
import { downloaded, expect, listed, openBytes, progSlot, save, savedPrograms, showAll, tab, test, toolSample, withChecksum, workDir, TYPE, type Page } from './fixtures';

async function fullSample(page: Page): Promise<Buffer> {
  await page.getByRole('button', { name: 'Try a sample' }).click();
  await expect(tab(page, /^TV/)).toHaveText('TV (3,000)');
  return (await save(page)).bytes;
}

/** Every 7th program of another type (neither TV nor Radio), every 5th Radio. */
function interleaved(full: Buffer): Buffer {
  const b = Buffer.from(full);
  for (let n = 0; n < 4000; n++) b[progSlot(n) + TYPE] = n % 7 === 3 ? [0, 3, 12, 217][n % 4]! : n % 5 === 0 ? 2 : 1;
  return withChecksum(b);
}

async function expectListsAreTheFile(page: Page, dir: string): Promise<void> {
  const tv = await listed(page, 'tv');
  const radio = await listed(page, 'radio');
  const other = await listed(page, 'other');
  const file = savedPrograms(dir, (await save(page, other.length > 0)).bytes);
  expect(file.filter(([t]) => t === 1).map(([, n]) => n)).toEqual(tv);
  expect(file.filter(([t]) => t === 2).map(([, n]) => n)).toEqual(radio);
  expect(file.map(([t]) => t)).toEqual([...tv.map(() => 1), ...radio.map(() => 2)]);
  // The numbers shown are the places in the file's lists.
  const first = page.locator('#rows .row').first();
  if ((await first.count()) > 0 && !(await page.locator('#tab-other').getAttribute('aria-selected'))?.includes('true'))
    await expect(first.locator('.c-num')).toHaveText(/^\d+$/);
}

test('random edits by mouse and keys: the TV and Radio lists shown are the saved file\'s programs', async ({ editor: page }) => {
  test.setTimeout(180_000);
  const dir = workDir();
  await openBytes(page, 'mixed.db', interleaved(await fullSample(page)));
  await expect(tab(page, /^Not saved/)).toHaveText('Not saved (571)');
  await expectListsAreTheFile(page, dir);
  const list = page.getByRole('listbox', { name: 'Programs' });
  const rows = page.locator('#rows .row');
  let seed = 11;
  const next = (n: number): number => ((seed = (seed * 1103515245 + 12345) % 2147483648) >>> 8) % n;
  for (let step = 0; step < 14; step++) {
    const name = (['TV', 'Radio', 'Not saved'] as const)[next(3)]!;
    await tab(page, new RegExp(`^${name}`)).click();
    if ((await rows.count()) === 0) continue;
    await rows.nth(next(5)).click();
    await rows.nth(next(10)).click({ modifiers: ['Shift'] });
    const kind = next(6);
    if (kind === 0) {
      await rows.nth(2 + next(6)).dragTo(rows.nth(next(12)), { targetPosition: { x: 200, y: 3 } });
    } else if (kind === 1) {
      await list.focus();
      await page.keyboard.press(next(2) === 0 ? 'Alt+End' : 'Alt+ArrowDown');
    } else if (kind === 2) {
      const key = name === 'TV' ? 'tv' : name === 'Radio' ? 'radio' : 'other';
      const before = await listed(page, key);
      const chosen = await page.locator('#rows .row[aria-selected=true] .c-name').allTextContents();
      const n = 1 + next(Math.min(900, before.length - chosen.length + 1));
      await list.focus();
      await page.keyboard.press('Control+g');
      await page.keyboard.type(String(n));
      await page.keyboard.press('Enter');
      // The selection starts at number n of its list, in its order.
      if (key !== 'other') expect((await listed(page, key)).slice(n - 1, n - 1 + chosen.length)).toEqual(chosen);

    } else if (kind === 3) {
      await page.getByLabel('Sort key').selectOption({ label: ['by name', 'by satellite', 'by transponder'][next(3)]! });
      await page.getByLabel('What to sort').selectOption(next(2) === 0 ? 'list' : 'selection');
      await page.getByRole('button', { name: 'Sort', exact: true }).click();
    } else if (kind === 4 && name === 'Not saved') {
      await page.getByRole('button', { name: next(2) === 0 ? 'Make TV' : 'Make Radio' }).click();
    } else {
      await list.focus();
      await page.keyboard.press('Delete');
      await page.getByRole('dialog').getByRole('button', { name: 'Delete' }).click();
    }
    await expectListsAreTheFile(page, dir);
  }
  // Undo all the way: the file as opened.
  const steps = await page.locator('#history li').count();
  await page.locator('#history-box summary').click();
  await page.locator('#history button', { hasText: 'As opened' }).click();
  expect(steps).toBeGreaterThan(5);
  await expect(tab(page, /^Not saved/)).toHaveText('Not saved (571)');
  await expectListsAreTheFile(page, dir);
});

test('a save that leaves programs out says how many and why before any download; Show them lists them', async ({ editor: page }) => {
  const mixed = interleaved(await fullSample(page));
  await openBytes(page, 'mixed.db', mixed);
  let downloads = 0;
  page.on('download', () => downloads++);
  await page.getByRole('button', { name: 'Save', exact: true }).click();
  const dialog = page.getByRole('dialog');
  await expect(dialog).toContainText('The save leaves 571 programs out of the file: 571 are neither TV nor Radio. The file gets 2,743 TV programs and 686 Radio programs.');
  expect(downloads).toBe(0);
  await dialog.getByRole('button', { name: 'Show them' }).click();
  expect(downloads).toBe(0);
  await expect(tab(page, /^Not saved/)).toHaveAttribute('aria-selected', 'true');
  await expect(page.locator('#list-note')).toContainText('571 programs are neither TV nor Radio');
  // Made TV, it takes its place among the TV programs, as the save writes it.
  await page.locator('#rows .row').first().click();
  const name = await page.locator('#rows .row .c-name').first().textContent();
  await page.getByRole('button', { name: 'Make TV' }).click();
  await expect(tab(page, /^Not saved/)).toHaveText('Not saved (570)');
  const at = (await listed(page, 'tv')).indexOf(name!);
  await expect(page.getByRole('status')).toHaveText(`Made 1 program TV: number ${at + 1} of the TV list.`);
  const saved = await save(page, true);
  expect(downloads).toBe(1);
  await expect(page.getByRole('status')).toHaveText(`Saved mixed.db as a download: 2,744 TV programs, 686 Radio programs, ${saved.bytes.length.toLocaleString('en')} bytes. 570 programs are not in the file: they stay under Not saved until another file is opened.`);
});

test('by keys alone on a small list: Not saved, Make Radio, the bytes, Save anyway', async ({ editor: page }, testInfo) => {
  await page.setViewportSize({ width: 800, height: 600 });
  const dir = workDir();
  const b = Buffer.from(readFileSync(toolSample(dir)));
  b[progSlot(4) + TYPE] = 25; // Kaleidoskop
  b[progSlot(9) + TYPE] = 0; // Welle Nord
  await openBytes(page, 'odd.db', withChecksum(b));
  await expect(tab(page, /^Not saved/)).toHaveText('Not saved (2)');
  await tab(page, /^TV/).focus();
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('ArrowRight');
  await expect(tab(page, /^Not saved/)).toHaveAttribute('aria-selected', 'true');
  await page.screenshot({ path: testInfo.outputPath('not-saved-800x600.png') });
  const list = page.getByRole('listbox', { name: 'Programs' });
  await list.focus();
  await page.keyboard.press('End');
  await expect(page.locator('#rows .row[aria-selected=true] .c-name')).toHaveText('Welle Nord');
  await page.keyboard.press('Control+i');
  await expect(page.getByRole('dialog')).toContainText('"Welle Nord": its 172 bytes');
  await expect(page.getByRole('dialog').locator('tr', { hasText: 'ServiceType' })).toHaveText(/^80ServiceType00$/);
  await page.keyboard.press('Escape');
  await expect(list).toBeFocused();
  // Make Radio: Tab along the toolbar from the list's own buttons.
  await page.getByRole('button', { name: 'Make Radio' }).focus();
  await page.keyboard.press('Enter');
  await expect(page.getByRole('status')).toHaveText('Made 1 program Radio: number 2 of the Radio list.');
  await expect(tab(page, /^Radio/)).toHaveText('Radio (4)');
  await page.keyboard.press('Control+s');
  const dialog = page.getByRole('dialog');
  await expect(dialog).toContainText('The save leaves 1 program out of the file: 1 is neither TV nor Radio.');
  await page.screenshot({ path: testInfo.outputPath('save-question-800x600.png') });
  await expect(dialog.getByRole('button', { name: 'Cancel' })).toBeFocused();
  await page.keyboard.press('Tab');
  await page.keyboard.press('Tab');
  const saved = await downloaded(page, () => page.keyboard.press('Enter'));
  expect(savedPrograms(dir, saved.bytes).map(([, n]) => n)).not.toContain('Kaleidoskop');
  expect(savedPrograms(dir, saved.bytes).map(([, n]) => n)).toContain('Welle Nord');
});

test('rows kept in the page through edits, undos, scrolls and a rename are the rows a fresh list makes', async ({ editor: page }) => {
  await fullSample(page);
  await showAll(page);
  await page.locator('#tab-all').click();
  const list = page.getByRole('listbox', { name: 'Programs' });
  const rows = page.locator('#rows .row');
  // The page's rows as they are, then as the view makes them with no row to keep.
  async function expectAsFresh(): Promise<void> {
    const [kept, fresh] = await page.evaluate(() => {
      const view = (window as unknown as { chanbaseEditor: { view: { rowColumns: unknown; render(): void } } }).chanbaseEditor.view;
      const body = document.getElementById('rows')!;
      const before = body.innerHTML;
      view.rowColumns = null;
      view.render();
      return [before, body.innerHTML];
    });
    expect(kept).toBe(fresh);
  }
  await list.evaluate((e) => (e.scrollTop = 26 * 40));
  await rows.nth(8).click();
  await rows.nth(11).click({ modifiers: ['Shift'] });
  await list.focus();
  await page.keyboard.press('Alt+ArrowDown');
  await expectAsFresh();
  await page.keyboard.press('Control+z');
  await expectAsFresh();
  await list.evaluate((e) => (e.scrollTop += 26 * 3));
  await expect(rows.first()).not.toHaveAttribute('data-pos', '34');
  await expectAsFresh();
  await page.getByLabel('What to sort').selectOption('list');
  await page.getByLabel('Sort key').selectOption('1');
  await page.getByRole('button', { name: 'Sort', exact: true }).click();
  await expectAsFresh();
  await list.focus();
  await page.keyboard.press('F2');
  await expectAsFresh();
  await page.keyboard.press('Escape');
  await page.keyboard.press('Control+z');
  await expectAsFresh();
  expect(await rows.evaluateAll((r) => r.map((e) => Number(e.dataset['pos'])).every((p, i, a) => i === 0 || p === a[i - 1]! + 1))).toBe(true);
});

// The workflows with a second list beside the first, on full databases:
// each download equals what chanbase writes for the same files, and one
// undo takes each workflow back.
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import type { Page } from '@playwright/test';
import { chanbase, downloaded, expect, openFile, save, tab, test, tool, toolId, toolSample, workDir, write } from './fixtures';

/** Files made by the tool from the page's full sample: an old list with room, its rescan, one with duplicates. */
async function files(page: Page): Promise<Record<'full' | 'old' | 'rescan' | 'dupes', string> & { dir: string }> {
  const dir = workDir();
  await page.getByRole('button', { name: 'Try a sample' }).click();
  await expect(tab(page, /^TV/)).toHaveText('TV (3,000)');
  const full = write(dir, 'full.db', (await save(page)).bytes);
  const middle = Array.from({ length: 600 }, (_, i) => String(1000 + i));
  const step = (from: string, to: string, ...args: string[]): string => {
    chanbase(args[0]!, join(dir, from), ...args.slice(1), '-o', join(dir, to));
    return join(dir, to);
  };
  step('full.db', 'room.db', 'delete', '--prog', ...middle);
  const old = step('room.db', 'old.db', 'delete', '--sat', '3');
  step('old.db', 'sorted.db', 'sort', '--by', 'name');
  step('sorted.db', 'gone.db', 'delete', '--prog', '5', '17', '900');
  const rescan = step('gone.db', 'rescan.db', 'rename', '--prog', '40', 'Brand new');
  const dupes = step('old.db', 'dupes.db', 'copy', '--from', old, '--prog', '1', '2', '3', '300');
  return { dir, full, old, rescan, dupes };
}

async function openBeside(page: Page, file: string): Promise<void> {
  await page.locator('#beside-input').setInputFiles(file);
  await expect(page.locator('#beside-title')).toContainText('(read-only)');
}

/** Every line of the change list shown, the later ones asked for: its sentences, or the same in diff's words under Details. */
async function changeLines(page: Page, details = false): Promise<string[]> {
  const lines = page.locator(details ? '#workflow-view details.edit-details .workflow-lines' : '#workflow-view .workflow-lines').first();
  if (details) await page.locator('#workflow-view details.edit-details summary').click();
  const more = lines.locator('button');
  while ((await more.count()) > 0) await more.click();
  return lines.locator('li').allTextContents();
}

const diffLines = (a: string, b: string): string[] => {
  try {
    return chanbase('diff', a, b).trimEnd().split('\n');
  } catch (e) {
    return (e as { stdout: string }).stdout.trimEnd().split('\n');
  }
};

test('order like the other list after a rescan, by mouse; the changes as diff lists them; one undo', async ({ editor: page }, testInfo) => {
  const f = await files(page);
  await openFile(page, f.rescan);
  await expect(page.locator('#file-name')).toContainText('rescan.db');
  const before = await save(page);
  await openBeside(page, f.old);
  // The other list is browsable: TV and Radio, searched by name.
  await expect(page.locator('#beside-tab-tv')).toContainText(/TV \([\d,]+\)/);
  await page.locator('#beside-search').fill('Sport 2');
  const found = await page.locator('#beside-list .row .c-name').allTextContents();
  expect(found.length).toBeGreaterThan(0);
  for (const n of found) expect(n).toContain('Sport 2');
  await page.locator('#beside-search').fill('');
  // The README's screenshot of the two panes.
  await page.screenshot({
    path: process.env['CHANBASE_UPDATE_SCREENSHOT'] === '1' ? fileURLToPath(new URL('../../editor-beside.png', import.meta.url)) : testInfo.outputPath('editor-beside.png'),
  });

  await page.getByRole('button', { name: 'Order like the other list' }).click();
  const report = page.getByRole('dialog');
  await expect(report).toContainText(/Matched \d+ of \d+ programs of old\.db/);
  await expect(report).toContainText('old.db has, your list lacks (4)');
  await expect(report).toContainText('New in your list, now at its end and selected there (1)');
  await expect(report).toContainText('Brand new');
  await report.getByRole('button', { name: 'Close' }).click();
  await expect(page.locator('#selection-count')).toContainText('1 program selected');
  const reordered = await save(page);
  expect(reordered.bytes.equals(tool(f.dir, f.rescan, 'reorder', '--like', f.old))).toBe(true);

  // Changes: what Save writes against the file as opened, one sentence for each of diff's lines.
  await page.getByRole('button', { name: 'Changes…' }).click();
  const lines = diffLines(f.rescan, write(f.dir, 'reordered.db', reordered.bytes));
  expect(await changeLines(page, true)).toEqual(lines);
  expect(await changeLines(page)).toHaveLength(lines.length);
  // And the two panes compared.
  await page.getByRole('button', { name: 'Against old.db' }).click();
  const against = diffLines(f.old, join(f.dir, 'reordered.db'));
  expect(await changeLines(page, true)).toEqual(against);
  // The rescan renamed a program and put it elsewhere; the order taken ends with it.
  expect(await changeLines(page)).toEqual([
    'Deleted "Alpen 24 82" (TV 1417)',
    'Deleted "Kompass 24 11" (TV 1540)',
    'Deleted "Alpen 24 31" (TV 2235)',
    'Renamed "Alpen HD 69" to "Brand new" (TV 2388)',
    'Brand new: TV 360 → TV 2388',
  ]);
  // A program's line leads to its row.
  const link = page.locator('#workflow-view .workflow-lines a').filter({ hasText: 'Brand new' }).first();
  await link.click();
  await expect(page.locator('#rows .row[aria-selected="true"] .c-name')).toHaveText('Brand new');

  await page.getByRole('button', { name: 'Undo' }).click();
  expect((await save(page)).bytes.equals(before.bytes)).toBe(true);
});

test('copy from the other list by a drag, and by the keyboard; a copy that does not fit is refused', async ({ editor: page }) => {
  const f = await files(page);
  await openFile(page, f.old);
  await expect(page.locator('#file-name')).toContainText('old.db');
  const before = await save(page);
  await openBeside(page, f.full);
  // A TV program the old list lacks, one of those deleted from the middle, found by its name.
  const progs = chanbase('list', f.full, 'progs').split('\n').slice(1).map((l) => l.trim().split(/\s+/)).filter((c) => c.length > 7);
  const nameOf = (c: string[]): string => c.slice(7).join(' ');
  const name = nameOf(progs.find((c) => Number(c[1]) >= 1000 && Number(c[1]) < 1600 && c[5] === '1' && progs.filter((d) => nameOf(d) === nameOf(c)).length === 1)!);
  await page.locator('#beside-search').fill(name);
  const source = page.locator('#beside-list .row').filter({ has: page.locator('.c-name').getByText(name, { exact: true }) });
  await source.dragTo(page.locator('#rows .row').first(), { targetPosition: { x: 200, y: 3 } });
  await expect(page.locator('#rows .row .c-name').first()).toHaveText(name);
  const copied = tool(f.dir, f.old, 'copy', '--from', f.full, '--prog', toolId(f.full, name));
  const copiedFile = write(f.dir, 'copied.db', copied);
  const expected = tool(f.dir, copiedFile, 'move', '--prog', toolId(copiedFile, name), '--to-index', '0');
  expect((await save(page)).bytes.equals(expected)).toBe(true);
  await page.keyboard.press('Control+Z');
  expect((await save(page)).bytes.equals(before.bytes)).toBe(true);

  // By the keyboard: select in the other list, Enter copies to the end.
  await page.locator('#beside-search').fill('');
  await page.locator('#beside-list').focus();
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('Shift+ArrowDown');
  await page.keyboard.press('Enter');
  await expect(page.locator('#status')).toContainText('Copied 2 programs from full.db');

  await page.getByRole('button', { name: 'Undo' }).click();
  expect((await save(page)).bytes.equals(before.bytes)).toBe(true);

  // My list full: the copy is refused with the room there is.
  await openFile(page, f.full);
  await expect(page.locator('#file-name')).toContainText('full.db');
  await page.locator('#beside-list').focus();
  await page.keyboard.press('Enter');
  await expect(page.locator('#alert')).toContainText(': 0 more fit; nothing was changed');
});

test('duplicates removed by the keyboard, keeping the first; keeping a marked one; one undo each', async ({ editor: page }) => {
  const f = await files(page);
  await openFile(page, f.dupes);
  await expect(page.locator('#file-name')).toContainText('dupes.db');
  const before = await save(page);
  await page.keyboard.press('Alt+U');
  const view = page.getByRole('dialog');
  await expect(view).toContainText('Duplicates: 4 groups');
  await expect(page.getByRole('button', { name: 'Remove duplicates' })).toBeFocused();
  await page.keyboard.press('Enter');
  expect((await save(page)).bytes.equals(tool(f.dir, f.dupes, 'delete', '--duplicates'))).toBe(true);
  await page.keyboard.press('Control+Z');
  expect((await save(page)).bytes.equals(before.bytes)).toBe(true);

  // Keep the repeat of the first group instead.
  await page.getByRole('button', { name: 'Duplicates…' }).click();
  const radios = page.locator('#workflow-view fieldset').first().locator('input[type=radio]');
  const kept = Number(await radios.nth(1).getAttribute('value'));
  await radios.nth(1).check();
  const all = await page.locator('#workflow-view fieldset').evaluateAll((sets) =>
    sets.map((s) => [...s.querySelectorAll<HTMLInputElement>('input[type=radio]')].map((r) => Number(r.value))),
  );
  await page.getByRole('button', { name: 'Remove duplicates' }).click();
  const gone = all.flatMap((g, k) => g.filter((id, m) => (k === 0 ? id !== kept : m !== 0)));
  expect((await save(page)).bytes.equals(tool(f.dir, f.dupes, 'delete', '--prog', ...gone.map(String)))).toBe(true);
});

test('a table exported, edited by a script and applied as chanbase applies it; a stale one refused', async ({ editor: page }) => {
  const f = await files(page);
  await openFile(page, f.old);
  await expect(page.locator('#file-name')).toContainText('old.db');
  const before = await save(page);
  await page.getByText('More', { exact: true }).click();
  const csv = (await downloaded(page, () => page.getByRole('button', { name: 'Export CSV' }).click())).bytes.toString('latin1');
  // The script: programs in reverse order.
  const lines = csv.trimEnd().split('\n');
  const edited = [...lines.filter((l) => !l.startsWith('prog,')), ...lines.filter((l) => l.startsWith('prog,')).reverse()].join('\n') + '\n';
  const table = join(f.dir, 'table.csv');
  writeFileSync(table, edited);
  await page.locator('#table-input').setInputFiles(table);
  const view = page.getByRole('dialog');
  await expect(view).toContainText(/Apply table\.csv: [\d,]+ changes/);
  const applied = write(f.dir, 'applied.db', tool(f.dir, f.old, 'apply', table));
  expect(await changeLines(page)).toEqual(diffLines(f.old, applied));
  await page.getByRole('button', { name: 'Apply', exact: true }).click();
  expect((await save(page)).bytes.equals(readFileSync(applied))).toBe(true);
  await page.getByRole('button', { name: 'Undo' }).click();
  expect((await save(page)).bytes.equals(before.bytes)).toBe(true);

  // The table against another file: refused with the tool's line-numbered reason.
  await openFile(page, f.rescan);
  await expect(page.locator('#file-name')).toContainText('rescan.db');
  await page.locator('#table-input').setInputFiles(table);
  await expect(page.locator('#alert')).toContainText(/table\.csv: line \d+: .*nothing was changed/);
  await expect(page.getByRole('dialog')).toHaveCount(0);
});

// The other list narrowed as the first one is: by satellite and transponder,
// to the search's matches or not, and by letters typed in it. The tool's
// sample in both panes: satellite 2 has Sternstunde and Kaleidoskop on its
// first transponder and Bergblick on its second.
const narrowing: { how: string; choose(page: Page, select: string, steps: number): Promise<void>; toggleOnly(page: Page): Promise<void>; intoList(page: Page): Promise<void> }[] = [
  {
    how: 'mouse',
    choose: async (page, select, steps) => {
      const values = await page.locator(`${select} option`).evaluateAll((os) => os.map((o) => (o as HTMLOptionElement).value));
      const at = await page.locator(select).inputValue();
      await page.locator(select).selectOption(values[values.indexOf(at) + steps]!);
    },
    toggleOnly: (page) => page.locator('#beside-only-matches').click(),
    intoList: (page) => page.locator('#beside-list .row').first().click(),
  },
  {
    how: 'keys',
    choose: async (page, select, steps) => {
      await page.locator(select).focus();
      for (let k = 0; k < Math.abs(steps); k++) await page.keyboard.press(steps > 0 ? 'ArrowDown' : 'ArrowUp');
    },
    toggleOnly: async (page) => {
      await page.locator('#beside-only-matches').focus();
      await page.keyboard.press('Space');
    },
    intoList: (page) => page.locator('#beside-list').focus(),
  },
];
for (const c of narrowing) {
  test(`the other list filtered by satellite, transponder and matches, and typed ahead, by ${c.how}`, async ({ editor: page }) => {
    const sample = toolSample(workDir());
    await openFile(page, sample);
    await openBeside(page, sample);
    const names = () => page.locator('#beside-list .row .c-name');
    const chosen = () => page.locator('#beside-list .row[aria-selected="true"] .c-name');
    await c.choose(page, '#beside-sat', 2);
    await expect(names()).toHaveText(['Sternstunde', 'Kaleidoskop', 'Bergblick']);
    await c.choose(page, '#beside-tp', 1);
    await expect(names()).toHaveText(['Sternstunde', 'Kaleidoskop']);
    // Another satellite takes the transponder's filter away with it.
    await c.choose(page, '#beside-sat', -2);
    await expect(page.locator('#beside-tp')).toBeDisabled();
    await expect(names()).toHaveCount(8);

    // The search folds case as the first list's does; only its matches at first.
    await page.locator('#beside-search').fill('BLICK');
    await expect(names()).toHaveText(['Alpenblick HD', 'Bergblick']);
    const first = (await chosen().textContent())!;
    expect(['Alpenblick HD', 'Bergblick']).toContain(first);
    // All shown again, the chosen one stays; Enter goes on to the other match.
    await c.toggleOnly(page);
    await expect(names()).toHaveCount(8);
    await expect(chosen()).toHaveText(first);
    await page.locator('#beside-search').press('Enter');
    await expect(chosen()).toHaveText(first === 'Bergblick' ? 'Alpenblick HD' : 'Bergblick');

    // Letters typed in the list go to the next name that starts with them.
    await c.intoList(page);
    await page.keyboard.type('ze');
    await expect(chosen()).toHaveText('Zeitreise TV');
    await page.waitForTimeout(1100);
    await page.keyboard.type('m');
    await expect(chosen()).toHaveText('Meridian 24');
    // The other pane's letters left the first list where it was.
    await expect(page.locator('#rows .row[aria-selected="true"]')).toHaveCount(0);
  });
}

// Both lists are one view: the same keys select the same rows; the other
// list is that view read-only, and its rows never take the first list's IDs.
for (const pane of [{ name: 'my list', list: '#list' }, { name: 'the other list', list: '#beside-list' }]) {
  test(`the keys select alike in ${pane.name}: Shift+arrows, Escape, Home, Ctrl+arrows and Ctrl+Space, Space, Ctrl+A`, async ({ editor: page }) => {
    const sample = toolSample(workDir());
    await openFile(page, sample);
    await openBeside(page, sample);
    const list = page.locator(pane.list);
    const chosen = list.locator('.row[aria-selected="true"] .c-name');
    const names = await list.locator('.row .c-name').allTextContents();
    await list.focus();
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Shift+ArrowDown');
    await expect(chosen).toHaveText(names.slice(1, 3));
    await page.keyboard.press('Escape');
    await expect(chosen).toHaveCount(0);
    await page.keyboard.press('Home');
    await page.keyboard.press('Control+ArrowDown');
    await page.keyboard.press('Control+ArrowDown');
    await page.keyboard.press('Control+Space');
    await expect(chosen).toHaveText([names[0]!, names[2]!]);
    await page.keyboard.press('Control+Space');
    await expect(chosen).toHaveText([names[0]!]);
    await page.keyboard.press('Space');
    await expect(chosen).toHaveText([names[2]!]);
    await page.keyboard.press('Control+A');
    await expect(chosen).toHaveCount(names.length);
    // The same file in both panes: every row's ID once in the page.
    const ids = await page.locator('.row[id]').evaluateAll((rows) => rows.map((r) => r.id));
    expect(new Set(ids).size).toBe(ids.length);
  });
}

test('the other list renames nothing: F2 and a double click open no box, and its rows take no drop', async ({ editor: page }) => {
  const sample = toolSample(workDir());
  await openFile(page, sample);
  await openBeside(page, sample);
  const other = page.locator('#beside-list');
  await other.locator('.row .c-name').first().dblclick();
  await page.keyboard.press('F2');
  await expect(other.locator('input')).toHaveCount(0);
  const first = await other.locator('.row .c-name').allTextContents();
  await page.locator('#rows .row').first().dragTo(other.locator('.row').nth(3));
  await expect(other.locator('.row .c-name')).toHaveText(first);
});

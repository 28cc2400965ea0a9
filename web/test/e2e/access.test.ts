// The page against axe-core's rules, every view and dialog in both themes:
// no serious or critical violation. And what the rules cannot see: the
// lists announced with their counts and selection, a dialog taking the
// focus and giving it back.
import AxeBuilder from '@axe-core/playwright';
import { readFileSync } from 'node:fs';
import { expect, openBytes, progSlot, tab, test, toolSample, TYPE, withChecksum, workDir, type Page } from './fixtures';

async function serious(page: Page, view: string): Promise<string[]> {
  const found = await new AxeBuilder({ page }).analyze();
  return found.violations
    .filter((v) => v.impact === 'serious' || v.impact === 'critical')
    .map((v) => `${view}: ${v.id} (${v.impact}) at ${v.nodes.slice(0, 4).map((n) => n.target.join(' ')).join(', ')}`);
}

for (const scheme of ['light', 'dark'] as const) {
  test(`${scheme}: every view and dialog passes axe-core with no serious or critical violation`, async ({ editor: page }) => {
    test.setTimeout(120_000);
    await page.emulateMedia({ colorScheme: scheme });
    const found: string[] = [];
    const check = async (view: string): Promise<void> => {
      found.push(...(await serious(page, view)));
    };
    await check('the empty page');
    const dir = workDir();
    const b = Buffer.from(readFileSync(toolSample(dir)));
    b[progSlot(4) + TYPE] = 25;
    await openBytes(page, 'odd.db', withChecksum(b));
    const rows = page.locator('#rows .row');
    await rows.nth(1).click();
    await check('the TV list');
    await page.getByLabel('Details').check();
    await tab(page, /^Radio/).click();
    await check('the Radio list with details');
    await tab(page, /^Not saved/).click();
    await check('Not saved');
    await page.locator('#more-menu > summary').click();
    await check('the More menu');
    await page.locator('#more-menu > summary').click();
    await page.locator('#history-box > summary').click();
    await page.locator('#file-box > summary').click();
    await page.locator('#findings-box > summary').click();
    await check('the side pane open');
    await tab(page, /^TV/).click();
    await rows.nth(1).click();
    await page.keyboard.press('Delete');
    await check('the question before a delete');
    await page.keyboard.press('Escape');
    await page.keyboard.press('Control+i');
    await check('a record\'s bytes');
    await page.keyboard.press('Escape');
    await page.keyboard.press('F2');
    await page.keyboard.type('x'.repeat(70));
    await page.keyboard.press('Enter');
    await check('a name refused');
    await page.keyboard.press('Escape');
    await page.keyboard.press('Alt+Home');
    await page.getByRole('button', { name: 'Changes…' }).click();
    await expect(page.locator('#workflow-view')).toBeVisible();
    await check('the changes');
    await page.keyboard.press('Escape');
    await page.getByRole('button', { name: 'Duplicates…' }).click();
    await check('the duplicates');
    await page.keyboard.press('Escape');
    await page.getByRole('button', { name: 'Backups…' }).click();
    await expect(page.locator('#backups tbody tr')).not.toHaveCount(0);
    await check('the backups');
    await page.keyboard.press('Escape');
    await page.locator('#more-menu > summary').click();
    await page.getByRole('button', { name: 'About…' }).click();
    await check('about');
    await page.keyboard.press('Escape');
    await page.locator('#beside-input').setInputFiles(toolSample(workDir()));
    await expect(page.locator('#beside-title')).toContainText('(read-only)');
    await page.locator('#beside-pane .row').first().click();
    await check('the other list beside');
    await page.setViewportSize({ width: 800, height: 600 });
    await page.getByRole('button', { name: 'Satellites…' }).click();
    await check('the side pane over the list at 800x600');
    expect(found).toEqual([]);
  });
}

test('the list says what it is, how many rows it has and which are selected; a dialog takes the focus and gives it back', async ({ editor: page }) => {
  await page.getByRole('button', { name: 'Try a sample' }).click();
  const list = page.getByRole('listbox', { name: 'Programs' });
  await expect(list).toHaveAttribute('aria-multiselectable', 'true');
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('Shift+ArrowDown');
  const active = page.locator('#rows .row.active');
  await expect(active).toHaveAttribute('aria-setsize', '3000');
  await expect(active).toHaveAttribute('aria-posinset', '3');
  await expect(active).toHaveAttribute('aria-selected', 'true');
  await expect(list).toHaveAttribute('aria-activedescendant', (await active.getAttribute('id'))!);
  await expect(page.locator('#selection-count')).toContainText('2 programs selected');
  await page.keyboard.press('Delete');
  await expect(page.getByRole('dialog').getByRole('button', { name: 'Cancel' })).toBeFocused();
  await page.keyboard.press('Escape');
  await expect(list).toBeFocused();
  await page.getByRole('button', { name: 'Changes…' }).click();
  await expect(page.locator('#workflow-view')).toBeVisible();
  expect(await page.evaluate(() => document.getElementById('workflow-view')!.contains(document.activeElement))).toBe(true);
  await page.keyboard.press('Escape');
  await expect(page.getByRole('button', { name: 'Changes…' })).toBeFocused();
});

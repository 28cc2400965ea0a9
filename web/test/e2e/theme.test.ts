// The light and the dark theme: the system's until the switch under More
// picks one, which the browser keeps. Every text reads against its
// background, and selected rows stand out from the others, in both.
import { readFileSync } from 'node:fs';
import { contrast, expect, lowContrast, openBytes, progSlot, tab, test, toolSample, TYPE, withChecksum, workDir } from './fixtures';

for (const scheme of ['light', 'dark'] as const) {
  test(`${scheme} as the system's: every text at least 4.5:1, selected rows 3:1 against the others`, async ({ editor: page }, testInfo) => {
    await page.emulateMedia({ colorScheme: scheme });
    expect(await lowContrast(page), 'the empty page').toEqual([]);
    const b = Buffer.from(readFileSync(toolSample(workDir())));
    b[progSlot(4) + TYPE] = 25;
    await openBytes(page, 'odd.db', withChecksum(b));
    const rows = page.locator('#rows .row');
    await rows.nth(1).click();
    await rows.nth(2).click({ modifiers: ['Shift'] });
    const [plain, chosen] = await page.evaluate(() => {
      const r = [...document.querySelectorAll('#rows .row')];
      return [getComputedStyle(r[0]!).backgroundColor, getComputedStyle(r[1]!).backgroundColor];
    });
    expect(contrast(plain, chosen)).toBeGreaterThanOrEqual(3);
    const background = await page.evaluate(() => getComputedStyle(document.documentElement).backgroundColor);
    expect(contrast(background, scheme === 'dark' ? 'rgb(0, 0, 0)' : 'rgb(255, 255, 255)'), 'the page is in its theme').toBeLessThan(2);
    expect(await lowContrast(page), 'the TV list, two selected').toEqual([]);
    await page.keyboard.press('Delete');
    expect(await lowContrast(page), 'the question').toEqual([]);
    await page.keyboard.press('Escape');
    await tab(page, /^Not saved/).click();
    await page.locator('#more-menu > summary').click();
    expect(await lowContrast(page), 'Not saved and the menu').toEqual([]);
    await page.locator('#more-menu > summary').click();
    await tab(page, /^TV/).click();
    await rows.nth(1).click();
    await page.keyboard.press('F2');
    await page.keyboard.press('End');
    await page.keyboard.type('x'.repeat(70));
    await page.keyboard.press('Enter');
    await expect(page.locator('#rename-problem')).toBeVisible();
    expect(await lowContrast(page), 'a name refused').toEqual([]);
    await page.screenshot({ path: testInfo.outputPath(`theme-${scheme}.png`) });
  });
}

test('the switch under More overrides the system, and the next visit keeps it', async ({ editor: page }) => {
  await page.emulateMedia({ colorScheme: 'dark' });
  const dark = (): Promise<boolean> => page.evaluate(() => getComputedStyle(document.body).color === 'rgb(230, 232, 235)');
  expect(await dark()).toBe(true);
  await page.locator('#more-menu > summary').click();
  const theme = page.getByLabel('Theme');
  await theme.selectOption({ label: 'Light' });
  expect(await dark()).toBe(false);
  await page.reload();
  await expect(page.locator('body')).toHaveAttribute('data-ready', 'true');
  expect(await dark()).toBe(false);
  await page.locator('#more-menu > summary').click();
  await expect(theme).toHaveValue('light');
  await theme.selectOption({ label: 'As the system' });
  expect(await dark()).toBe(true);
  await page.emulateMedia({ colorScheme: 'light' });
  expect(await dark()).toBe(false);
});

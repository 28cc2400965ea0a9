// The page on a touch screen: a phone and a tablet in both orientations fit
// without sideways scrolling, every control takes a finger (44 CSS px), and
// a program is moved by a drag on its handle, several selected and deleted,
// one renamed and saved, by touch events through the DevTools protocol; the
// saved bytes are the tool's for the same edits.
import { join } from 'node:path';
import { chanbase, downloaded, expect, listed, tab, test, toolId, toolSample, workDir, type Page } from './fixtures';
import { readFileSync } from 'node:fs';

test.use({ hasTouch: true });

async function fitsSideways(page: Page, width: number): Promise<void> {
  expect(await page.evaluate(() => document.documentElement.scrollWidth)).toBeLessThanOrEqual(width);
}

/** Visible controls smaller than a finger: their text and size. */
async function small(page: Page): Promise<string[]> {
  return page.evaluate(() => [...document.querySelectorAll<HTMLElement>('button, .button, select, input:not([type=checkbox]):not([type=file]), summary, label.check')]
    .filter((e) => e.checkVisibility() && e.getBoundingClientRect().width > 1 && e.closest('.menu-items, dialog, #print') === null)
    .map((e) => [e.textContent?.trim().slice(0, 20) || e.id, e.getBoundingClientRect()] as const)
    .filter(([, r]) => r.height < 44 - 0.5 || r.width < 44 - 0.5)
    .map(([t, r]) => `${t}: ${Math.round(r.width)}x${Math.round(r.height)}`));
}

/** Save, Undo and the edits of the selected programs that lie beyond the
 *  screen's right edge, where only a swipe of their bar would show them. */
async function outOfSight(page: Page, width: number): Promise<string[]> {
  return page.evaluate((w) => [...document.querySelectorAll<HTMLElement>('.keeps-whole button, .keeps-whole .button')]
    .filter((e) => e.checkVisibility() && e.getBoundingClientRect().right > w + 0.5)
    .map((e) => e.textContent?.trim() ?? ''), width);
}

/** The controls inside that lie partly beyond the screen's left or right edge. */
async function beyondEdges(page: Page, inside: string, width: number): Promise<string[]> {
  return page.evaluate(([sel, w]) => [...document.querySelectorAll<HTMLElement>(`${sel} :is(button, select, input, label)`)]
    .filter((e) => e.checkVisibility() && (e.getBoundingClientRect().left < -0.5 || e.getBoundingClientRect().right > w + 0.5))
    .map((e) => e.textContent?.trim() || e.id), [inside, width] as const);
}

/** Every row's handle stands at the same distance from the list's edge. */
async function handlesAligned(page: Page): Promise<boolean> {
  return page.evaluate(() => {
    const lefts = [...document.querySelectorAll('#rows .row .c-num')].map((c) => {
      const box = c.getBoundingClientRect();
      return box.left + parseFloat(getComputedStyle(c, '::before').left);
    });
    const first = lefts[0] ?? NaN;
    return lefts.length > 9 && lefts.every((x) => Math.abs(x - first) < 0.5);
  });
}

for (const [device, width, height] of [['phone', 390, 844], ['tablet', 768, 1024]] as const) {
  test(`a ${device} (${width}x${height}), upright and on its side: nothing scrolls sideways, every control takes a finger`, async ({ editor: page }, testInfo) => {
    expect(await page.evaluate(() => matchMedia('(pointer: coarse)').matches)).toBe(true);
    await page.setViewportSize({ width, height });
    await page.getByRole('button', { name: 'Try a sample' }).click();
    await expect(tab(page, /^TV/)).toHaveText('TV (3,000)');
    await fitsSideways(page, width);
    expect(await small(page)).toEqual([]);
    expect(await outOfSight(page, width)).toEqual([]);
    expect(await handlesAligned(page)).toBe(true);
    await expect(page.getByLabel('Satellites')).toBeHidden();
    await page.locator('#more-menu > summary').tap();
    expect(await beyondEdges(page, '#more-menu .menu-items', width)).toEqual([]);
    await page.locator('#more-menu > summary').tap();
    await page.screenshot({ path: testInfo.outputPath(`${device}-upright.png`) });
    await page.setViewportSize({ width: height, height: width });
    await fitsSideways(page, height);
    await page.screenshot({ path: testInfo.outputPath(`${device}-on-its-side.png`) });
  });
}

test('on a phone: a drag on the handle moves a program to the top of TV, three selected by taps are deleted, one renamed, saved as the tool writes it', async ({ editor: page }) => {
  await page.setViewportSize({ width: 390, height: 844 });
  const dir = workDir();
  const file = toolSample(dir);
  await page.locator('#file-input').setInputFiles(file);
  await expect(tab(page, /^TV/)).toHaveText('TV (8)');
  const touch = await page.context().newCDPSession(page);
  const at = async (selector: string): Promise<{ x: number; y: number }> => {
    const box = (await page.locator(selector).boundingBox())!;
    return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
  };
  const from = await at('#rows .row:nth-child(8) .c-num');
  const to = await at('#rows .row:nth-child(1)');
  await touch.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [from] });
  const path = Array.from({ length: 8 }, (_, i) => from.y + ((to.y - 10 - from.y) * (i + 1)) / 8);
  // The finger comes to rest before it lifts, as on a place chosen (a lift
  // in motion is a fling, and the browser takes the next tap to stop it).
  for (const y of [...path, ...Array<number>(3).fill(path[7]!)]) {
    await touch.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ x: from.x, y }] });
    await page.waitForTimeout(30);
  }
  await touch.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await expect.poll(() => listed(page, 'tv')).toEqual(['Bergblick', 'Nordlicht TV', 'Alpenblick HD', 'Meridian 24', 'Sternstunde', 'Kaleidoskop', 'Ostsee Kanal', 'Zeitreise TV']);
  await page.getByRole('button', { name: 'Select several' }).tap();
  for (const name of ['Nordlicht TV', 'Alpenblick HD', 'Meridian 24']) await page.locator('#rows .row .c-name', { hasText: name }).tap();
  await expect(page.locator('#selection-count')).toContainText('3 programs selected');
  await page.getByRole('button', { name: 'Delete…' }).tap();
  await page.getByRole('dialog').getByRole('button', { name: 'Delete' }).tap();
  await expect(tab(page, /^TV/)).toHaveText('TV (5)');
  await page.getByRole('button', { name: 'Select several' }).tap();
  await page.locator('#rows .row .c-name', { hasText: 'Sternstunde' }).tap();
  await page.getByRole('button', { name: 'Rename…' }).tap();
  const box = page.getByRole('textbox', { name: /^New name for/ });
  await box.fill('Sternstunde HD');
  await box.press('Enter');
  const saved = await downloaded(page, () => page.getByRole('button', { name: 'Save', exact: true }).tap());
  const step = (input: string, out: string, ...args: string[]): string => {
    chanbase(args[0]!, input, ...args.slice(1), '-o', join(dir, out));
    return join(dir, out);
  };
  // Each save numbers the node IDs afresh: each step names its programs in the file before it.
  const moved = step(file, 'moved.db', 'move', '--prog', toolId(file, 'Bergblick'), '--to-number', 'top', '--list', 'tv');
  const deleted = step(moved, 'deleted.db', 'delete', '--prog', ...['Nordlicht TV', 'Alpenblick HD', 'Meridian 24'].map((n) => toolId(moved, n)));
  const renamed = step(deleted, 'renamed.db', 'rename', '--prog', toolId(deleted, 'Sternstunde'), 'Sternstunde HD');
  expect(saved.bytes.equals(readFileSync(renamed))).toBe(true);
});

test('a drag held near the bottom edge scrolls the list, and the program lands where the finger lifts', async ({ editor: page }) => {
  await page.setViewportSize({ width: 768, height: 1024 });
  await page.getByRole('button', { name: 'Try a sample' }).click();
  await expect(tab(page, /^TV/)).toHaveText('TV (3,000)');
  const first = (await listed(page, 'tv'))[0]!;
  const handle = (await page.locator('#rows .row:nth-child(1) .c-num').boundingBox())!;
  const list = (await page.locator('#list').boundingBox())!;
  const x = handle.x + handle.width / 2;
  const touch = await page.context().newCDPSession(page);
  await touch.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y: handle.y + handle.height / 2 }] });
  const edge = list.y + list.height - 10;
  for (let i = 0; i < 20; i++) {
    await touch.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ x, y: i < 5 ? handle.y + ((edge - handle.y) * (i + 1)) / 5 : edge }] });
    await page.waitForTimeout(40);
  }
  const scrolled = await page.locator('#list').evaluate((e) => e.scrollTop);
  expect(scrolled).toBeGreaterThan(100);
  await touch.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  const at = (await listed(page, 'tv')).indexOf(first);
  expect(at).toBeGreaterThan(Math.floor(list.height / 26));
  await expect(page.locator('#selection-count')).toContainText('1 program selected');
});

// The editor as one file, opened from the disk with the network off: it
// opens a database, edits it and saves it, asks for nothing but itself, and
// shows the licence it carries.
import { existsSync, readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { expect, openFile, save, sortAllByName, test, tool, toolSample, workDir } from './fixtures';

const single = resolve(process.env['CHANBASE_WEB_OUT'] ?? '../out/web', 'chanbase-editor.html');

test.use({ offline: true });

test('chanbase-editor.html from file:// opens, edits and saves a database', async ({ page }) => {
  expect(existsSync(single), `${single} is built`).toBe(true);
  // No policy or script error may go by unseen: the page would half work.
  const problems: string[] = [];
  page.on('console', (m) => {
    if (m.type() === 'error') problems.push(m.text());
  });
  page.on('pageerror', (e) => problems.push(e.message));
  const requests: string[] = [];
  page.on('request', (r) => requests.push(r.url()));

  const url = pathToFileURL(single).href;
  await page.goto(url);
  await expect(page.locator('body')).toHaveAttribute('data-ready', 'true');
  const dir = workDir();
  const file = toolSample(dir);
  await openFile(page, file);
  await expect(page.locator('#file-name')).toHaveText('channels.db');
  await sortAllByName(page);
  const out = await save(page);
  expect(out.name).toBe('channels.db');
  expect(out.bytes.equals(tool(dir, file, 'sort', '--by', 'name'))).toBe(true);
  expect(readFileSync(file).equals(out.bytes)).toBe(false);

  // The copy carries the licence it is given under, and its version.
  await page.locator('#more-menu summary').click();
  await page.getByRole('button', { name: 'About…' }).click();
  const about = page.getByRole('dialog', { name: /^Chanbase editor / });
  await expect(about).toBeVisible();
  const header = readFileSync(resolve('../include/chanbase/Chanbase.h'), 'utf8');
  const version = ['MAJOR', 'MINOR', 'PATCH'].map((p) => new RegExp(`CHANBASE_VERSION_${p} (\\d+)`).exec(header)![1]).join('.');
  await expect(about.getByRole('heading')).toHaveText(`Chanbase editor ${version}`);
  expect(await about.locator('#about-licence').textContent()).toBe(readFileSync(resolve('../LICENSE'), 'utf8'));
  await about.getByRole('button', { name: 'Close' }).click();
  await expect(about).toBeHidden();

  expect(requests.filter((r) => r !== url && !r.startsWith('data:') && !r.startsWith('blob:'))).toEqual([]);
  expect(problems).toEqual([]);
});

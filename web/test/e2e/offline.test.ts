// The editor as one file, opened from the disk with the network off: it
// opens a database, edits it and saves it, and asks for nothing but
// itself.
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

  expect(requests.filter((r) => r !== url && !r.startsWith('data:') && !r.startsWith('blob:'))).toEqual([]);
  expect(problems).toEqual([]);
});

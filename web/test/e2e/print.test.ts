// The printed lists, printed to PDF by Chromium and read back by poppler:
// every TV and Radio program in the receiver's numbers, page after page
// headed by its list's name and numbered, and none of the controls.
import { execFileSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { expect, listed, tab, test, workDir } from './fixtures';

test('Print: the TV and Radio lists as the receiver numbers them, all rows, paginated, without the controls', async ({ editor: page }, testInfo) => {
  test.setTimeout(120_000);
  await page.getByRole('button', { name: 'Try a sample' }).click();
  await expect(tab(page, /^TV/)).toHaveText('TV (3,000)');
  const tv = await listed(page, 'tv');
  const radio = await listed(page, 'radio');
  // The browser's print dialog stands in for page.pdf, which prints the same.
  await page.evaluate(() => { window.print = () => { document.body.dataset['printed'] = 'yes'; }; });
  await page.keyboard.press('Control+p');
  await expect(page.locator('body')).toHaveAttribute('data-printed', 'yes');
  const dir = workDir();
  const pdf = join(dir, 'lists.pdf');
  writeFileSync(pdf, await page.pdf({ format: 'A4' }));
  const pages = execFileSync('pdftotext', ['-layout', pdf, '-'], { encoding: 'utf8' }).split('\f').filter((p) => p.trim() !== '');
  expect(pages.length).toBeGreaterThan(40);
  const rows: Record<'TV' | 'Radio', string[]> = { TV: [], Radio: [] };
  pages.forEach((text, i) => {
    const lines = text.split('\n').map((l) => l.trim()).filter((l) => l !== '');
    const list = /^(TV|Radio) list of sample\.db: [\d,]+ programs$/.exec(lines[0]!)?.[1] as 'TV' | 'Radio' | undefined;
    expect(list, `page ${i + 1} is headed by its list`).toBeDefined();
    expect(lines[1]).toMatch(/^No\.\s+Name\s+Satellite\s+Transponder$/);
    expect(lines[lines.length - 1], `page ${i + 1} is numbered`).toBe(`Page ${i + 1}`);
    for (const l of lines.slice(2, -1)) rows[list!].push(l);
  });
  for (const [list, names] of [['TV', tv], ['Radio', radio]] as const) {
    expect(rows[list].length, list).toBe(names.length);
    rows[list].forEach((line, i) => {
      expect(line.startsWith(`${i + 1} `), `${list} ${i + 1}: ${line}`).toBe(true);
      expect(line.replace(/\s+/g, ' ')).toContain(` ${names[i]!.replace(/\s+/g, ' ')} `);
    });
  }
  const all = pages.join('\n');
  for (const control of ['Move to top', 'Open file…', 'Find next', 'Satellites']) expect(all).not.toContain(control);
  // The first page, looked at.
  execFileSync('pdftoppm', ['-png', '-r', '60', '-f', '1', '-l', '1', pdf, testInfo.outputPath('printed-page')]);
});

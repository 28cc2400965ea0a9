// Names as people search them: accents dropped on both sides.
import { expect, openFile, shownNames, tab, test, toolSample, workDir } from './fixtures';

test('search finds a name by either spelling of its accents', async ({ editor: page }) => {
  await openFile(page, toolSample(workDir()));
  await expect(tab(page, /^TV/)).toHaveText('TV (8)');
  await page.locator('#more-menu > summary').click();
  await page.getByLabel("Names' text encoding").selectOption({ label: 'Latin-1' });
  await tab(page, /^Radio/).click();
  await page.getByLabel('Only matches').check();
  const search = page.getByLabel('Find programs by name');
  for (const typed of ['cafe', 'CAFÉ', 'cafè musik']) {
    await search.fill(typed);
    expect(await shownNames(page), typed).toEqual(['Café Musik']);
  }
});

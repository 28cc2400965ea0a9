// The page in every language the build ships (po/LINGUAS), as a browser set
// to it opens it: each view, menu and dialog shows no English word of the
// interface, nothing is cut off at 800x600, and the choice of language is
// the page's own and remembered.
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { expect, openBytes, openFile, row, test, toolSample, workDir, type Page } from './fixtures';

const po = fileURLToPath(new URL('../../../po/', import.meta.url));
const shipped = readFileSync(join(po, 'LINGUAS'), 'utf8').split('\n').filter((l) => !l.startsWith('#')).flatMap((l) => l.split(/\s+/)).filter(Boolean);
const moduleFile = process.env['CHANBASE_WEB_MODULE'] ?? fileURLToPath(new URL('../../../build-web/web/chanbase.mjs', import.meta.url));
type Catalog = { messages: Record<string, string | string[]> };
const catalogs = JSON.parse(readFileSync(join(dirname(moduleFile), 'catalogs.json'), 'utf8')) as Record<string, Catalog>;

/** The English of every message the language says otherwise, as patterns that match it filled. */
function englishOf(language: string): RegExp[] {
  const patterns: RegExp[] = [];
  for (const [key, translated] of Object.entries(catalogs[language]!.messages)) {
    const english = key.includes('\u0004') ? key.slice(key.indexOf('\u0004') + 1) : key;
    const forms = Array.isArray(translated) ? translated : [translated];
    // A message of placeholders and punctuation alone says no English word.
    if (forms.includes(english) || !/[A-Za-z]{2}/.test(english.replace(/\{[A-Za-z_]+\}/g, ''))) continue;
    const body = english.replace(/[.*+?^$()|[\]\\]/g, '\\$&').replace(/\{[A-Za-z_]+\}/g, '.+?').replace(/[{}]/g, '\\$&');
    patterns.push(new RegExp(`^${body}$`));
  }
  return patterns;
}

/** Every text a person reads on the page now: visible text and the names and hints of controls. */
async function wordsOnScreen(page: Page): Promise<string[]> {
  return page.evaluate(() => {
    const out: string[] = [];
    const visible = (e: Element): boolean => {
      const r = (e as HTMLElement).getBoundingClientRect?.();
      return r !== undefined && r.width > 0 && r.height > 0 && getComputedStyle(e).visibility !== 'hidden';
    };
    const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    for (let n = walker.nextNode(); n !== null; n = walker.nextNode()) {
      const text = n.textContent?.trim() ?? '';
      // A record's fields are named as the public header names them.
      if (text !== '' && n.parentElement !== null && visible(n.parentElement) && n.parentElement.closest('#record-bytes') === null) out.push(text);
    }
    for (const e of document.querySelectorAll('[title], [aria-label], [placeholder]'))
      for (const a of ['title', 'aria-label', 'placeholder']) {
        const v = e.getAttribute(a);
        if (v) out.push(v.trim());
      }
    out.push(document.title);
    return out;
  });
}

/** Controls whose words do not fit them. */
async function cutOff(page: Page): Promise<string[]> {
  return page.evaluate(() =>
    [...document.querySelectorAll<HTMLElement>('button, label, summary, [role=tab], option, h1, h2, .note, .status')]
      .filter((e) => {
        const r = e.getBoundingClientRect();
        // Rows cut long names on purpose (they show in full on hover); hidden headings are 1px.
        if (r.width <= 1 || r.height <= 1 || e.closest('.rows') !== null) return false;
        return e.scrollWidth > e.clientWidth + 1 || r.right > document.documentElement.clientWidth + 1;
      })
      .map((e) => `${e.tagName.toLowerCase()}#${e.id}: ${e.textContent?.trim().slice(0, 40)}`),
  );
}

for (const language of shipped) {
  test.describe(`in ${language}`, () => {
    test.use({ locale: language });

    test('each view, menu and dialog speaks the language; nothing is cut off at 1280x720 or 800x600', async ({ editor: page }, info) => {
      const english = englishOf(language);
      const leaks = new Set<string>();
      const cut = new Set<string>();
      const look = async (where: string): Promise<void> => {
        for (const w of await wordsOnScreen(page)) if (english.some((p) => p.test(w))) leaks.add(`${where}: ${w}`);
        for (const c of await cutOff(page)) cut.add(`${where} at ${page.viewportSize()!.width}: ${c}`);
      };
      await expect(page.locator('html')).toHaveAttribute('lang', language);
      await look('empty page');
      await page.setViewportSize({ width: 800, height: 600 });
      await look('empty page');
      await page.setViewportSize({ width: 1280, height: 720 });
      const dir = workDir();
      await openBytes(page, 'junk.db', Buffer.alloc(3000, 7));
      await expect(page.locator('#alert')).not.toBeEmpty();
      await page.locator('#alert-more > summary').click();
      await look('refusal');
      await openFile(page, toolSample(dir));
      await expect(row(page, 'Bergblick')).toBeVisible();
      for (const size of [{ width: 1280, height: 720 }, { width: 800, height: 600 }]) {
        await page.setViewportSize(size);
        for (const id of ['tab-tv', 'tab-radio', 'tab-other']) {
          await page.locator(`#${id}`).click();
          await look(id);
        }
        await page.locator('#tab-tv').click();
        await row(page, 'Bergblick').click();
        await page.locator('[data-action=moveTop]').click();
        for (const box of ['history-box', 'file-box', 'findings-box']) await page.evaluate((id) => ((document.getElementById(id) as HTMLDetailsElement).open = true), box);
        await page.locator('#details-switch').check();
        await look('list, details and side pane');
        await page.screenshot({ path: info.outputPath(`${language}-${size.width}x${size.height}.png`), fullPage: true });
        await page.locator('#more-menu > summary').click();
        await look('More menu');
        await page.locator('#more-menu > summary').click();
        await page.locator('[data-action=delete]').click();
        await look('delete question');
        await page.keyboard.press('Escape');
        await page.locator('[data-action=progBytes]').click();
        await look('bytes');
        await page.keyboard.press('Escape');
        for (const action of ['duplicates', 'changes']) {
          await page.locator(`.workflow-tools [data-action=${action}]`).click();
          await expect(page.locator('#workflow-view')).toBeVisible();
          await look(action);
          await page.keyboard.press('Escape');
        }
        await page.locator('#details-switch').uncheck();
      }
      expect([...leaks], 'English left on the page').toEqual([]);
      expect([...cut], 'words that do not fit their control').toEqual([]);
    });

    test('no word of the page is left out of the catalog: what stays English is what the translation keeps so', async ({ editor: page }) => {
      const kept = new Set(Object.entries(catalogs[language]!.messages).flatMap(([key, v]) => {
        const english = key.includes('\u0004') ? key.slice(key.indexOf('\u0004') + 1) : key;
        return (Array.isArray(v) ? v : [v]).includes(english) ? [english] : [];
      }));
      const texts = (): Promise<string[]> =>
        page.evaluate(() =>
          // Each language's name in itself, and the encodings' names, are the same everywhere.
          [...document.querySelectorAll('button, label, summary, h1, h2, h3, th, option:not(#language option, #encoding option:not(:first-child)), [role=tab]')].map((e) =>
            [...e.childNodes].filter((n) => n.nodeType === Node.TEXT_NODE).map((n) => n.textContent!.trim()).join(' ').trim(),
          ),
        );
      await openFile(page, toolSample(workDir()));
      // The side pane is drawn after the rows' frame: both looks wait for it.
      await expect(page.locator('#facts dd').first()).toHaveText('channels.db');
      const here = await texts();
      await page.locator('#more-menu > summary').click();
      await page.locator('#language').selectOption('en');
      await page.locator('#more-menu > summary').click();
      await expect(page.locator('#history-summary')).toHaveText('History: no edits');
      const english = await texts();
      expect(english.length).toBe(here.length);
      // Names, numbers and words such as TV are the same in English.
      const same = here.filter((w, i) => w === english[i] && /[A-Za-z]{3}/.test(w) && !kept.has(w) && !/^\S+\.db$|^[A-Z0-9-]+$|^(TV|Radio)( \(\d+\))?$/.test(w));
      expect([...new Set(same)], 'English that no message of the catalog gives').toEqual([]);
    });

    test('the language switch changes every word at once, and the page keeps the choice', async ({ editor: page }) => {
      await openFile(page, toolSample(workDir()));
      const said = page.getByRole('status');
      await expect(said).toContainText('channels.db');
      const before = (await said.textContent())!;
      await page.locator('#more-menu > summary').click();
      await page.locator('#language').selectOption('en');
      await expect(page.locator('html')).toHaveAttribute('lang', 'en');
      // The status line does not go on in the language left.
      await expect(said).not.toHaveText(before);
      await expect(page.locator('[data-action=save]')).toHaveText('Save');
      await expect(page.locator('#tab-tv')).toHaveText(/^TV \(\d+\)$/);
      await page.reload();
      await expect(page.locator('body')).toHaveAttribute('data-ready', 'true');
      await expect(page.locator('html')).toHaveAttribute('lang', 'en');
      await page.locator('#more-menu > summary').click();
      await page.locator('#language').selectOption(language);
      await expect(page.locator('html')).toHaveAttribute('lang', language);
      await expect(page.locator('[data-action=save]')).not.toHaveText('Save');
    });
  });
}

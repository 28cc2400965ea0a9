// Save over the opened file, where the browser hands the page a file
// handle. The handles are real ones, of the origin-private file system,
// put in place of the browser's pickers; what they hold after a save is
// compared with what chanbase writes for the same edit.
import { readFileSync } from 'node:fs';
import type { Page } from '@playwright/test';
import { expect, openFile, privateBytes, privateFile, sortAllByName, test, tool, toolSample, workDir } from './fixtures';

/**
 * The open picker hands out the private file name; fault makes its handle
 * fail as a disk, a lock or a refused permission would.
 */
async function pickerGives(page: Page, name: string, fault: string | null = null): Promise<void> {
  await page.evaluate(
    async ({ name, fault }) => {
      const root = await navigator.storage.getDirectory();
      const real = await root.getFileHandle(name);
      let reads = 0;
      const handle =
        fault === null
          ? real
          : {
              kind: 'file',
              name: real.name,
              // The first read is the open's; later ones are the save's check.
              getFile: async () => (fault === 'stale' && reads++ > 0 ? new File([new Uint8Array(3)], real.name) : real.getFile()),
              queryPermission: async () => (fault === 'denied' ? 'prompt' : 'granted'),
              requestPermission: async () => 'denied',
              createWritable: async (options: FileSystemCreateWritableOptions) => {
                if (fault === 'locked') throw new DOMException('locked', 'NoModificationAllowedError');
                const stream = await real.createWritable(options);
                if (fault !== 'full') return stream;
                return {
                  write: async () => {
                    throw new DOMException('no space', 'QuotaExceededError');
                  },
                  close: () => stream.close(),
                  abort: () => stream.abort(),
                };
              },
            };
      (window as unknown as { showOpenFilePicker: () => Promise<unknown[]> }).showOpenFilePicker = async () => [handle];
    },
    { name, fault },
  );
}

async function saveAsGives(page: Page, outcome: { name: string } | 'cancel'): Promise<void> {
  await page.evaluate(async (outcome) => {
    const root = await navigator.storage.getDirectory();
    (window as unknown as { showSaveFilePicker: () => Promise<unknown> }).showSaveFilePicker = async () => {
      if (outcome === 'cancel') throw new DOMException('The user aborted a request.', 'AbortError');
      return root.getFileHandle(outcome.name, { create: true });
    };
  }, outcome);
}

async function sortByName(page: Page): Promise<void> {
  await sortAllByName(page);
}

test.describe('save in place', () => {
  let dir: string;
  let file: string;
  let downloads: number;
  test.beforeEach(async ({ editor: page }) => {
    dir = workDir();
    file = toolSample(dir);
    downloads = 0;
    page.on('download', () => downloads++);
    await privateFile(page, 'channels.db', readFileSync(file));
  });

  test('a file opened through the picker is written again by Save, by mouse and by Ctrl+S', async ({ editor: page }) => {
    await pickerGives(page, 'channels.db');
    await page.getByText('Open file…').click();
    await expect(page.locator('#file-name')).toHaveText('channels.db');
    await sortByName(page);
    await expect(page.locator('#file-name')).toContainText('(edited, not saved)');
    await page.getByRole('button', { name: 'Save', exact: true }).click();
    await expect(page.getByRole('status')).toHaveText(/^Saved channels\.db: 8 TV programs, 4 Radio programs, 781,736 bytes\.$/);
    await expect(page.locator('#file-name')).toHaveText('channels.db');
    const sorted = tool(dir, file, 'sort', '--by', 'name');
    expect((await privateBytes(page, 'channels.db')).equals(sorted)).toBe(true);

    // Undone, and saved again from the keyboard: the file is as it was.
    await page.getByRole('button', { name: 'Undo' }).click();
    await page.getByRole('listbox', { name: 'Programs' }).focus();
    await page.keyboard.press('Control+s');
    await expect(page.locator('#file-name')).toHaveText('channels.db');
    expect((await privateBytes(page, 'channels.db')).equals(tool(dir, file, 'sort', '--by', 'id'))).toBe(true);
    expect(downloads).toBe(0);
  });

  test('Save as writes the file named, and later saves go there; a closed picker saves nothing', async ({ editor: page }) => {
    await pickerGives(page, 'channels.db');
    await page.keyboard.press('Control+o');
    await expect(page.locator('#file-name')).toHaveText('channels.db');
    await sortByName(page);
    await saveAsGives(page, 'cancel');
    await page.getByRole('button', { name: 'Save as…' }).click();
    await expect(page.getByRole('status')).toHaveText('Not saved: no file was chosen.');
    await expect(page.locator('#file-name')).toContainText('(edited, not saved)');

    await saveAsGives(page, { name: 'copy.db' });
    await page.keyboard.press('Control+Shift+s');
    await expect(page.locator('#file-name')).toHaveText('copy.db');
    const sorted = tool(dir, file, 'sort', '--by', 'name');
    expect((await privateBytes(page, 'copy.db')).equals(sorted)).toBe(true);
    expect((await privateBytes(page, 'channels.db')).equals(readFileSync(file))).toBe(true);

    await page.getByRole('button', { name: 'Undo' }).click();
    await page.getByRole('button', { name: 'Save', exact: true }).click();
    await expect(page.locator('#file-name')).toHaveText('copy.db');
    expect((await privateBytes(page, 'copy.db')).equals(tool(dir, file, 'sort', '--by', 'id'))).toBe(true);
    expect(downloads).toBe(0);
  });

  for (const [fault, reason, untouched] of [
    ['locked', 'the file is locked or read-only', true],
    ['full', 'the disk is full', true],
    ['denied', 'permission to write the file was not given', true],
    ['stale', 'the file does not read back as written', false],
  ] as const) {
    test(`a write that fails is not called saved: ${fault}`, async ({ editor: page }) => {
      await pickerGives(page, 'channels.db', fault);
      await page.getByText('Open file…').click();
      await expect(page.locator('#file-name')).toHaveText('channels.db');
      await sortByName(page);
      await page.getByRole('button', { name: 'Save', exact: true }).click();
      await expect(page.getByRole('alert')).toContainText(`Not saved: ${reason}.`);
      await expect(page.getByRole('alert')).toContainText(untouched ? 'The file on disk is as it was.' : 'is not known');
      await expect(page.getByRole('status')).not.toContainText('Saved');
      await expect(page.locator('#file-name')).toContainText('(edited, not saved)');
      if (untouched) expect((await privateBytes(page, 'channels.db')).equals(readFileSync(file))).toBe(true);
      expect(downloads).toBe(0);
    });
  }

  test('a dropped file is written again by Save', async ({ editor: page }) => {
    const transfer = await page.evaluateHandle(async () => {
      const real = await (await navigator.storage.getDirectory()).getFileHandle('channels.db');
      // A file dropped from the desktop has a handle; one made by a page has none.
      Object.assign(DataTransferItem.prototype, { getAsFileSystemHandle: async () => real });
      const t = new DataTransfer();
      t.items.add(await real.getFile());
      return t;
    });
    await page.dispatchEvent('#list', 'drop', { dataTransfer: transfer });
    await expect(page.locator('#file-name')).toHaveText('channels.db');
    await sortByName(page);
    await page.getByRole('button', { name: 'Save', exact: true }).click();
    await expect(page.locator('#file-name')).toHaveText('channels.db');
    expect((await privateBytes(page, 'channels.db')).equals(tool(dir, file, 'sort', '--by', 'name'))).toBe(true);
    expect(downloads).toBe(0);
  });

  test('a file chosen by the file input has no handle: Save downloads it', async ({ editor: page }) => {
    await pickerGives(page, 'channels.db');
    await page.getByText('Open file…').click();
    await openFile(page, file);
    await sortByName(page);
    await Promise.all([page.waitForEvent('download'), page.getByRole('button', { name: 'Save', exact: true }).click()]);
    expect((await privateBytes(page, 'channels.db')).equals(readFileSync(file))).toBe(true);
  });
});

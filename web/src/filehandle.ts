// Where a save goes. A browser with the File System Access API hands the
// page a handle on the very file the user chose, in its picker or by
// dropping it; Save then writes that file again and "Save as…" asks for a
// new one. Any other browser gives the page only the file's bytes, and a
// save can only be a download under the file's name.
//
// The write goes through the browser's writable stream, which writes a
// copy beside the file and puts it in place when closed: a failed write
// leaves the file as it was. The page counts a save done only once the
// file reads back as the bytes given.
import { t } from './i18n';

// The pickers and the dropped item's handle are not in TypeScript's DOM
// library yet.
interface PickerOptions {
  readonly suggestedName?: string;
  readonly id?: string;
}
interface Pickers {
  showOpenFilePicker?: (options?: PickerOptions & { multiple?: boolean }) => Promise<FileSystemFileHandle[]>;
  showSaveFilePicker?: (options?: PickerOptions) => Promise<FileSystemFileHandle>;
}
interface PermissionHandle {
  queryPermission?: (d: { mode: 'readwrite' }) => Promise<PermissionState>;
  requestPermission?: (d: { mode: 'readwrite' }) => Promise<PermissionState>;
}
interface HandleItem {
  getAsFileSystemHandle?: () => Promise<FileSystemHandle | null>;
}

export type SaveOutcome =
  /** The bytes are in the file now. */
  | { readonly kind: 'written'; readonly name: string }
  /** No file to write: the caller downloads the bytes, as it always could. */
  | { readonly kind: 'download' }
  /** The user closed the picker. */
  | { readonly kind: 'cancelled' }
  /** Not saved. untouched: the file on disk, if any, is as it was. */
  | { readonly kind: 'failed'; readonly reason: string; readonly untouched: boolean };

export interface Picked {
  readonly file: File;
  readonly handle: FileSystemFileHandle;
}

const pickers = (): Pickers => window as unknown as Pickers;
// The pickers open in the folder used last, for this page.
const PICKER_ID = 'chanbase-database';

function cancelled(e: unknown): boolean {
  return e instanceof DOMException && e.name === 'AbortError';
}

function why(e: unknown): string {
  if (e instanceof DOMException) {
    if (e.name === 'NotAllowedError') return t('the browser was not allowed to write the file');
    if (e.name === 'NotFoundError') return t('the file is no longer there');
    if (e.name === 'QuotaExceededError') return t('the disk is full');
    if (e.name === 'NoModificationAllowedError') return t('the file is locked or read-only');
  }
  return t('the browser could not write the file ({error})', { error: e instanceof Error ? e.message || e.name : String(e) });
}

/** Whether the two hold the same bytes. */
export function sameBytes(a: Uint8Array, b: Uint8Array): boolean {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
  return true;
}

/** Writes bytes over the file behind handle; never says written unless they are there. */
export async function writeHandle(handle: FileSystemFileHandle, bytes: Uint8Array): Promise<SaveOutcome> {
  const asked = handle as unknown as PermissionHandle;
  try {
    // A handle from an earlier visit, or a dropped one, may have only read
    // permission; the Save click is the gesture the request needs.
    if (asked.queryPermission !== undefined && (await asked.queryPermission({ mode: 'readwrite' })) !== 'granted') {
      const answer = (await asked.requestPermission?.({ mode: 'readwrite' })) ?? 'denied';
      if (answer !== 'granted') return { kind: 'failed', reason: t('permission to write the file was not given'), untouched: true };
    }
  } catch (e) {
    return { kind: 'failed', reason: why(e), untouched: true };
  }
  let stream: FileSystemWritableFileStream;
  try {
    stream = await handle.createWritable({ keepExistingData: false });
  } catch (e) {
    return { kind: 'failed', reason: why(e), untouched: true };
  }
  try {
    await stream.write(bytes as Uint8Array<ArrayBuffer>);
    await stream.close();
  } catch (e) {
    // The copy is dropped; the file keeps its old bytes.
    await stream.abort().catch(() => undefined);
    return { kind: 'failed', reason: why(e), untouched: true };
  }
  try {
    const back = new Uint8Array(await (await handle.getFile()).arrayBuffer());
    if (!sameBytes(back, bytes)) return { kind: 'failed', reason: t('the file does not read back as written'), untouched: false };
  } catch (e) {
    return { kind: 'failed', reason: t('the file cannot be read back ({error})', { error: why(e) }), untouched: false };
  }
  return { kind: 'written', name: handle.name };
}

/**
 * The handle of a dropped file, where the browser gives one. Call it in the
 * drop event itself: the items are gone once the handler returns.
 */
export function droppedHandle(data: DataTransfer | null): Promise<FileSystemFileHandle | null> {
  const item = data?.items[0] as (DataTransferItem & HandleItem) | undefined;
  if (item === undefined || item.kind !== 'file' || item.getAsFileSystemHandle === undefined) return Promise.resolve(null);
  return item
    .getAsFileSystemHandle()
    .then((h) => (h !== null && h.kind === 'file' ? (h as FileSystemFileHandle) : null))
    .catch(() => null);
}

/** The file the open database came from, where the browser lets the page write it. */
export class DiskFile {
  private handle: FileSystemFileHandle | null = null;

  /** Whether "Open file…" can go through the browser's picker and keep the file. */
  static get canPick(): boolean {
    return typeof pickers().showOpenFilePicker === 'function';
  }
  /** Whether "Save as…" can ask for a file to write. */
  static get canSaveAs(): boolean {
    return typeof pickers().showSaveFilePicker === 'function';
  }

  /** Whether Save writes the opened file again, rather than downloading. */
  get inPlace(): boolean {
    return this.handle !== null;
  }

  /** The file a database just opened came from; null for one without a handle. */
  adopt(handle: FileSystemFileHandle | null): void {
    this.handle = handle;
  }

  /** The browser's picker: the file chosen, or null when it was closed. */
  async pick(): Promise<Picked | null> {
    const show = pickers().showOpenFilePicker;
    if (show === undefined) return null;
    let handle: FileSystemFileHandle | undefined;
    try {
      [handle] = await show({ id: PICKER_ID, multiple: false });
    } catch (e) {
      if (cancelled(e)) return null;
      throw e;
    }
    if (handle === undefined) return null;
    return { file: await handle.getFile(), handle };
  }

  /**
   * Saves bytes over the opened file, or (asNew) to a file the user names.
   * Where the browser has no such file it asks the caller to download.
   */
  async save(bytes: Uint8Array, name: string, asNew: boolean): Promise<SaveOutcome> {
    if (!asNew) return this.handle === null ? { kind: 'download' } : writeHandle(this.handle, bytes);
    const show = pickers().showSaveFilePicker;
    if (show === undefined) return { kind: 'download' };
    let handle: FileSystemFileHandle;
    try {
      handle = await show({ id: PICKER_ID, suggestedName: name });
    } catch (e) {
      return cancelled(e) ? { kind: 'cancelled' } : { kind: 'failed', reason: why(e), untouched: true };
    }
    const outcome = await writeHandle(handle, bytes);
    // Later saves go where this one went, once it got there.
    if (outcome.kind === 'written') this.handle = handle;
    return outcome;
  }
}

// Backups the page keeps itself: every file opened, as it was opened, in the
// browser's own storage (IndexedDB) on this computer, never sent anywhere.
// The last KEEP_FILES files and at most KEEP_BYTES in all are kept, the
// oldest going first. The list is read from a store of the facts alone, so
// showing it reads no file's bytes; a restore reads the one it opens.
import { formatBytes, formatDate, t, tn } from './i18n';
import './backups.css';
import { eventStart, timed } from './timing';

export const KEEP_FILES = 20;
export const KEEP_BYTES = 50 * 1024 * 1024;

export interface Backup {
  readonly id: number;
  readonly name: string;
  /** When it was opened, in ms since 1970. */
  readonly time: number;
  /** The TV and Radio programs the module counted in it at the open. */
  readonly tv: number;
  readonly radio: number;
  readonly size: number;
}

const DB = 'chanbase-backups';
const FACTS = 'facts';
const BYTES = 'bytes';

function request<T>(r: IDBRequest<T>): Promise<T> {
  return new Promise((resolve, reject) => {
    r.onsuccess = () => resolve(r.result);
    r.onerror = () => reject(r.error ?? new Error('storage failed'));
  });
}

function done(tx: IDBTransaction): Promise<void> {
  return new Promise((resolve, reject) => {
    tx.oncomplete = () => resolve();
    tx.onerror = tx.onabort = () => reject(tx.error ?? new Error('storage failed'));
  });
}

export class Backups {
  private db: Promise<IDBDatabase> | null = null;
  /** The facts as this page last read or wrote them: the list shows at once, then as the storage has it. */
  known: Backup[] | null = null;

  /** The database, or a rejection saying why this browser keeps none here (a private window, a file:// page where storage is refused). */
  private open(): Promise<IDBDatabase> {
    this.db ??= new Promise<IDBDatabase>((resolve, reject) => {
      let r: IDBOpenDBRequest;
      try {
        r = indexedDB.open(DB, 1);
      } catch (e) {
        reject(e instanceof Error ? e : new Error(String(e)));
        return;
      }
      r.onupgradeneeded = () => {
        r.result.createObjectStore(FACTS, { keyPath: 'id', autoIncrement: true });
        r.result.createObjectStore(BYTES);
      };
      r.onsuccess = () => resolve(r.result);
      r.onerror = () => reject(r.error ?? new Error('storage refused'));
      r.onblocked = () => reject(new Error('storage blocked'));
    });
    const db = this.db;
    db.catch(() => {
      if (this.db === db) this.db = null;
    });
    return db;
  }

  /** Every backup, the newest first, as the storage has it (another tab may have kept some). */
  async list(): Promise<Backup[]> {
    const db = await this.open();
    const all = await request(db.transaction(FACTS).objectStore(FACTS).getAll() as IDBRequest<Backup[]>);
    this.known = all.sort((a, b) => b.time - a.time || b.id - a.id);
    return this.known;
  }

  /** Keeps a file as opened, then drops the oldest beyond the bounds. */
  async keep(bytes: Uint8Array, name: string, tv: number, radio: number): Promise<void> {
    const copy = bytes.slice();
    const db = await this.open();
    const tx = db.transaction([FACTS, BYTES], 'readwrite');
    const facts = tx.objectStore(FACTS);
    const id = await request(facts.add({ name, time: Date.now(), tv, radio, size: bytes.length }));
    tx.objectStore(BYTES).put(copy, id);
    await done(tx);
    const kept = await this.list();
    let total = 0;
    const drop = kept.filter((b, i) => {
      total += b.size;
      return i >= KEEP_FILES || (i > 0 && total > KEEP_BYTES);
    });
    await this.remove(drop.map((b) => b.id));
  }

  async bytes(id: number): Promise<Uint8Array | null> {
    const db = await this.open();
    const b = await request(db.transaction(BYTES).objectStore(BYTES).get(id) as IDBRequest<Uint8Array | undefined>);
    return b ?? null;
  }

  async remove(ids: readonly number[]): Promise<void> {
    if (ids.length === 0) return;
    const db = await this.open();
    const tx = db.transaction([FACTS, BYTES], 'readwrite');
    for (const id of ids) {
      tx.objectStore(FACTS).delete(id);
      tx.objectStore(BYTES).delete(id);
    }
    await done(tx);
    this.known = this.known?.filter((b) => !ids.includes(b.id)) ?? null;
  }

  async clear(): Promise<void> {
    const db = await this.open();
    const tx = db.transaction([FACTS, BYTES], 'readwrite');
    tx.objectStore(FACTS).clear();
    tx.objectStore(BYTES).clear();
    await done(tx);
    this.known = [];
  }
}

/** What the dialog does with a backup chosen. */
export interface BackupHost {
  /** Opens the bytes as a new file, asking first about edits not saved. */
  restore(bytes: Uint8Array, name: string): Promise<void>;
  say(text: string): void;
}

function make<K extends keyof HTMLElementTagNameMap>(tag: K, text = '', cls = ''): HTMLElementTagNameMap[K] {
  const e = document.createElement(tag);
  if (text !== '') e.textContent = text;
  if (cls !== '') e.className = cls;
  return e;
}

/** The Backups dialog: the list, restore one, delete one or all. */
export class BackupsView {
  private readonly dialog: HTMLDialogElement;
  private back: Element | null = null;

  constructor(private readonly store: Backups, private readonly host: BackupHost) {
    this.dialog = make('dialog', '', 'backups');
    this.dialog.id = 'backups';
    this.dialog.setAttribute('aria-labelledby', 'backups-title');
    this.dialog.addEventListener('close', () => {
      if (this.back instanceof HTMLElement && this.back.isConnected) this.back.focus();
    });
    document.body.append(this.dialog);
  }

  /** Keeps a file opened; a browser that keeps nothing says why when the list is shown. */
  async keep(bytes: Uint8Array, name: string, tv: number, radio: number): Promise<void> {
    try {
      await this.store.keep(bytes, name, tv, radio);
    } catch {
      // Said in the list: its storage is not open to the page.
    }
  }

  async show(): Promise<void> {
    const start = eventStart();
    if (!this.dialog.open) this.back = document.activeElement;
    // What this page knows shows at once; the storage's own list follows,
    // drawn again only where it differs (another tab kept or deleted some).
    const known = this.store.known;
    const reading = this.store.list();
    let kept: Backup[] | null = known;
    let why = '';
    if (kept === null) {
      try {
        kept = await reading;
      } catch (e) {
        why = e instanceof Error ? e.message : String(e);
      }
    }
    this.render(kept, why);
    if (!this.dialog.open) this.dialog.showModal();
    this.dialog.querySelector<HTMLElement>('.backup-first, #backups-close')?.focus();
    timed('backups', start);
    if (known === null) return;
    const now = await reading.catch(() => known);
    const ids = (l: readonly Backup[]): string => l.map((b) => b.id).join(',');
    if (ids(now) !== ids(known) && this.dialog.open) {
      this.render(now, '');
      this.dialog.querySelector<HTMLElement>('.backup-first, #backups-close')?.focus();
    }
  }

  private render(kept: Backup[] | null, why: string): void {
    const title = make('h2', t('Backups'));
    title.id = 'backups-title';
    const parts: HTMLElement[] = [title];
    parts.push(make('p', t('Every file you open is kept here as it was opened: the last {files} files, at most {size}, the oldest going first. They stay in this browser on this computer; nothing is sent anywhere.', { files: String(KEEP_FILES), size: formatBytes(KEEP_BYTES) }), 'note'));
    const close = make('button', t('Close'));
    close.id = 'backups-close';
    close.type = 'button';
    close.addEventListener('click', () => this.dialog.close());
    const buttons = make('div', '', 'dialog-buttons');
    if (kept === null) {
      parts.push(make('p', t('This browser keeps no backups for this page: its storage is not open to it here ({why}).', { why })));
    } else if (kept.length === 0) {
      parts.push(make('p', t('No backups yet: open a file and it is kept here.')));
    } else {
      const table = make('table', '', 'backups-list');
      const head = table.createTHead().insertRow();
      for (const h of [t('File'), t('Opened'), t('TV'), t('Radio'), t('Size'), '']) head.append(make('th', h));
      const body = table.createTBody();
      kept.forEach((b, i) => {
        const tr = body.insertRow();
        const time = formatDate(new Date(b.time));
        tr.append(make('td', b.name), make('td', time), make('td', tn('{n} program', '{n} programs', b.tv)), make('td', tn('{n} program', '{n} programs', b.radio)), make('td', formatBytes(b.size)));
        const actions = make('td', '', 'backup-actions');
        const open = make('button', t('Open'), i === 0 ? 'backup-first' : '');
        open.type = 'button';
        open.setAttribute('aria-label', t('Open the backup of {file} from {time}', { file: b.name, time }));
        open.addEventListener('click', () => void this.restore(b));
        const del = make('button', t('Delete'));
        del.type = 'button';
        del.setAttribute('aria-label', t('Delete the backup of {file} from {time}', { file: b.name, time }));
        del.addEventListener('click', () => void this.store.remove([b.id]).then(() => this.show()));
        actions.append(open, del);
        tr.append(actions);
      });
      parts.push(make('div', '', 'backups-scroll'));
      parts[parts.length - 1]!.append(table);
      const all = make('button', t('Delete all'), 'danger');
      all.type = 'button';
      all.addEventListener('click', () => void this.store.clear().then(() => {
        this.host.say(t('Deleted every backup.'));
        return this.show();
      }));
      buttons.append(all);
    }
    buttons.append(close);
    parts.push(buttons);
    this.dialog.replaceChildren(...parts);
  }

  private async restore(b: Backup): Promise<void> {
    const bytes = await this.store.bytes(b.id);
    this.dialog.close();
    if (bytes === null) {
      this.host.say(t('The backup of {file} is gone.', { file: b.name }));
      return;
    }
    await this.host.restore(bytes, b.name);
  }
}

// One open file and the edits made to it since. The library keeps no
// history, and its save consolidates the lists (node IDs become positions,
// dangling records go), so a save-and-reload snapshot cannot give back an
// earlier state. The opened bytes and the log of edits can: undo loads the
// bytes again and replays every edit before the cursor. So that an undo
// deep in the log does not replay it all, every so many edits the session
// keeps the module's memory as the replay left it (Snapshots), and an undo
// starts from the last such image before the cursor.
import { Chanbase, Kind, Result, type LoadOutcome, type Records, type SaveEffects, type SaveOutcome, type SortKeyValue } from './chanbase';
import { t } from './i18n';

export type Edit =
  | { readonly kind: 'move'; readonly ids: readonly number[]; readonly target: number }
  | { readonly kind: 'sort'; readonly ids: readonly number[]; readonly key: SortKeyValue }
  | { readonly kind: 'delete'; readonly ids: readonly number[] }
  | { readonly kind: 'deleteTP'; readonly id: number }
  | { readonly kind: 'deleteSat'; readonly id: number }
  | { readonly kind: 'rename'; readonly id: number; readonly name: Uint8Array }
  | { readonly kind: 'setType'; readonly ids: readonly number[]; readonly type: number }
  // A workflow of the tool's (copy, reorder, apply...): run makes it on the
  // library, the same each time the log is replayed; the result code.
  | { readonly kind: 'tool'; readonly run: (lib: Chanbase) => number };

/** A step of the history: the edit and what it is called on screen. */
export interface Step {
  readonly edit: Edit;
  readonly label: string;
}

/** Which state a save's bytes are of: see Session.saveUnmarked. */
export interface SaveMark {
  readonly log: readonly Step[];
  readonly at: number;
  readonly last: Step | undefined;
}

const EMPTY: Records = { sats: [], tps: [], progs: [] };
const NO_EFFECTS: SaveEffects = { tpsDropped: 0, progsDropped: 0, progsLeftOut: 0, saved: [], notSaved: [], lists: { tv: [], radio: [], other: [] }, numbers: [], stored: [] };
// Memory is compared and kept in pieces of this many bytes.
const PIECE = 4096;
// Images near the end of the log are kept every imageEvery edits; behind
// this many edits only every SPARSE-th of them stays, so that memory grows
// slowly with a long history while the undos people make, the recent ones,
// replay a few edits at most. An image of a full database after many edits
// differs from the opened one in some 3 MB; past BUDGET bytes the oldest
// images go (an undo behind them replays from the opened state).
const RECENT = 104;
const SPARSE = 16;
const BUDGET = 48 * 1024 * 1024;

/** Memory kept as its pieces that are not zero, or that differ from another. */
interface Pieces {
  readonly length: number;
  /** The numbers of the pieces kept, ascending. */
  readonly at: Uint32Array;
  readonly bytes: Uint8Array;
}

function keepPieces(memory: Uint8Array, differs: (piece: number, words: Uint32Array) => boolean): Pieces {
  const kept: number[] = [];
  const words = new Uint32Array(memory.buffer, memory.byteOffset, Math.floor(memory.length / 4));
  const count = Math.ceil(memory.length / PIECE);
  for (let p = 0; p < count; p++) if (p * PIECE + PIECE > memory.length || differs(p, words)) kept.push(p);
  const bytes = new Uint8Array(kept.length * PIECE);
  kept.forEach((p, k) => bytes.set(memory.subarray(p * PIECE, Math.min(memory.length, (p + 1) * PIECE)), k * PIECE));
  return { length: memory.length, at: Uint32Array.from(kept), bytes };
}

/**
 * Memory images of the module. The one taken when the file was opened is
 * kept as its pieces that are not all zero (most of the module's memory
 * is); every later one as the pieces in which it differs from that: an edit
 * touches a small part of the module's memory, so a long history fits in a
 * few tens of megabytes.
 */
class Snapshots {
  private base: Pieces = { length: 0, at: new Uint32Array(0), bytes: new Uint8Array(0) };
  // Where each piece of the base lies in base.bytes, or -1: all zero.
  private baseAt = new Int32Array(0);
  // By the cursor it was taken at.
  private images = new Map<number, Pieces>();

  reset(memory: Uint8Array): void {
    const W = PIECE / 4;
    this.base = keepPieces(memory, (p, words) => {
      for (let i = p * W, end = i + W; i < end; i++) if (words[i] !== 0) return true;
      return false;
    });
    this.baseAt = new Int32Array(Math.ceil(memory.length / PIECE)).fill(-1);
    this.base.at.forEach((p, k) => (this.baseAt[p] = k));
    this.images.clear();
  }
  has(at: number): boolean {
    return at === 0 || this.images.has(at);
  }
  /** The newest image taken at or before cursor. */
  before(cursor: number): number {
    let from = 0;
    for (const at of this.images.keys()) if (at <= cursor && at > from) from = at;
    return from;
  }
  take(at: number, memory: Uint8Array): void {
    const W = PIECE / 4;
    const base = new Uint32Array(this.base.bytes.buffer);
    this.images.set(at, keepPieces(memory, (p, words) => {
      const k = p < this.baseAt.length ? this.baseAt[p]! : -2;
      if (k === -2) return true;
      for (let i = 0; i < W; i++) if (words[p * W + i] !== (k < 0 ? 0 : base[k * W + i])) return true;
      return false;
    }));
  }
  /**
   * Puts back the memory of the image taken at at: what the base holds,
   * zero below its end where it kept nothing, and the image's pieces over
   * both. Each piece is written once, and runs of pieces that lie together
   * in memory and in what they come from are copied in one go: an undo
   * waits for this.
   */
  restore(at: number, lib: Chanbase): void {
    const base = this.base;
    const image = this.images.get(at);
    let runAt = 0;
    let runEnd = 0;
    let runFrom: Uint8Array | null = null; // null: zeros
    let runFromAt = 0;
    const flush = (): void => {
      if (runEnd === runAt) return;
      if (runFrom === null) lib.clearMemory(runEnd, runAt);
      else lib.restoreMemoryImage(runFrom.subarray(runFromAt, runFromAt + runEnd - runAt), runAt);
      runFromAt += runEnd - runAt;
      runAt = runEnd;
    };
    const write = (to: number, n: number, from: Uint8Array | null, fromAt: number): void => {
      if (n <= 0) return;
      if (to !== runEnd || from !== runFrom || (from !== null && fromAt !== runFromAt + (runEnd - runAt))) {
        flush();
        runAt = runEnd = to;
        runFrom = from;
        runFromAt = fromAt;
      }
      runEnd += n;
    };
    const baseCount = Math.ceil(base.length / PIECE);
    const count = Math.max(baseCount, image === undefined ? 0 : Math.ceil(image.length / PIECE));
    let k = 0;
    for (let p = 0; p < count; p++) {
      const to = p * PIECE;
      while (image !== undefined && k < image.at.length && image.at[k]! < p) k++;
      const inImage = image !== undefined && k < image.at.length && image.at[k] === p;
      const imageN = inImage ? Math.min(PIECE, image.length - to) : 0;
      // Under an image's piece that ends short, the base's bytes stay beyond it.
      if (imageN < PIECE && p < baseCount) {
        const b = this.baseAt[p]!;
        const n = Math.min(PIECE, base.length - to);
        if (b < 0) write(to, n, null, 0);
        else write(to, n, base.bytes, b * PIECE);
        if (inImage) flush();
      }
      if (inImage) write(to, imageN, image.bytes, k * PIECE);
    }
    flush();
  }
  /** Drops the images taken after cursor: their edits were undone and replaced. */
  dropAfter(cursor: number): void {
    for (const at of this.images.keys()) if (at > cursor) this.images.delete(at);
  }
  /** Thins the images far behind end, every so many edits, and keeps them within the budget. */
  thin(end: number, every: number): void {
    for (const at of this.images.keys()) if (at < end - RECENT && at % (every * SPARSE) !== 0) this.images.delete(at);
    while (this.bytes > BUDGET && this.images.size > 1) this.images.delete(Math.min(...this.images.keys()));
  }
  get bytes(): number {
    let n = this.base.bytes.length;
    for (const i of this.images.values()) n += i.bytes.length + i.at.byteLength;
    return n;
  }
}

export class Session {
  private log: Step[] = [];
  private cursor = 0;
  private savedAt = 0;
  private current: Records = EMPTY;
  private effects: SaveEffects = NO_EFFECTS;
  private name = '';
  private readonly images = new Snapshots();
  private openedImageDue = false;
  private imageDue = false;

  /** imageEvery: edits between two memory images; 0 keeps none. */
  constructor(private readonly lib: Chanbase, private readonly imageEvery = 8) {}

  get records(): Records {
    return this.current;
  }
  /** What the next save does to the records held now. */
  get saveEffects(): SaveEffects {
    return this.effects;
  }
  get fileName(): string {
    return this.name;
  }
  get isOpen(): boolean {
    return this.name !== '';
  }
  get canUndo(): boolean {
    return this.cursor > 0;
  }
  get canRedo(): boolean {
    return this.cursor < this.log.length;
  }
  /** Edits not in the last download (or since opening). */
  get dirty(): boolean {
    return this.cursor !== this.savedAt;
  }
  get steps(): number {
    return this.cursor;
  }
  get library(): Chanbase {
    return this.lib;
  }
  /** Every step made, undone ones included; steps before the cursor are in effect. */
  get history(): readonly Step[] {
    return this.log;
  }
  /** Bytes the history's memory images take. */
  get imageBytes(): number {
    return this.images.bytes;
  }

  /** Opens bytes; a refused file leaves the open one, and its edits, as they were. */
  open(bytes: Uint8Array, fileName: string): LoadOutcome {
    const outcome = this.lib.load(bytes);
    if (outcome.ok) this.adopt(fileName);
    return outcome;
  }

  /** Starts afresh on the file the library has just loaded (and kept). */
  adopt(fileName: string): void {
    this.log = [];
    this.cursor = 0;
    this.savedAt = 0;
    this.images.reset(new Uint8Array(0));
    this.openedImageDue = this.imageEvery !== 0;
    this.imageDue = false;
    this.name = fileName;
    this.refresh();
  }

  /**
   * Takes the memory images that are due: the one of the memory as opened,
   * which every later image is kept against, and the one of the state
   * after the last edit, every imageEvery edits. Scanning the module's
   * memory takes longer than showing the rows, so the page calls this once
   * they are painted; every method that changes or puts back the memory
   * calls it first, so each image is of the state it stands for.
   */
  keepImages(): void {
    if (this.openedImageDue) {
      this.openedImageDue = false;
      this.lib.withLibraryMemory((m) => this.images.reset(m));
    }
    if (this.imageDue) {
      this.imageDue = false;
      this.lib.withLibraryMemory((m) => this.images.take(this.cursor, m));
      this.images.thin(this.cursor, this.imageEvery);
    }
  }

  /** The records read again, as the library's settings (names' encoding) now read them. */
  reread(): void {
    this.refresh();
  }

  /** Why the edit cannot be made, in words, or null. */
  refusal(edit: Edit): string | null {
    const ids = edit.kind === 'rename' ? [edit.id] : 'ids' in edit ? edit.ids : [];
    if ((edit.kind === 'move' || edit.kind === 'sort' || edit.kind === 'delete' || edit.kind === 'setType') && ids.length === 0)
      return t('no programs are selected');
    if (edit.kind === 'deleteSat' && !this.current.sats.some((s) => s.id === edit.id))
      return t('no satellite has ID {id}', { id: String(edit.id) });
    if (edit.kind === 'deleteTP' && !this.current.tps.some((x) => x.id === edit.id))
      return t('no transponder has ID {id}', { id: String(edit.id) });
    if (ids.length === 0) return null;
    const known = new Set(this.current.progs.map((p) => p.id));
    for (const id of ids) if (!known.has(id)) return t('no program has ID {id}', { id: String(id) });
    return null;
  }

  /** Makes the edit; a refused or failed one changes nothing. The result code. */
  apply(edit: Edit, label: string = edit.kind): number {
    this.keepImages();
    if (this.refusal(edit) !== null) return Result.FAILED;
    const result = this.run(edit);
    if (result !== Result.OK) {
      this.restore();
      return result;
    }
    this.log.length = this.cursor;
    this.images.dropAfter(this.cursor);
    if (this.savedAt > this.cursor) this.savedAt = -1;
    this.log.push({ edit, label });
    this.cursor++;
    this.refresh();
    this.keepImage();
    return result;
  }

  /** Goes back (or forward) to the state after the first n steps. */
  goTo(n: number): boolean {
    this.keepImages();
    if (n < 0 || n > this.log.length || n === this.cursor) return false;
    if (n > this.cursor && !this.images.has(n) && this.images.before(n) <= this.cursor) {
      // Forward from here: only the steps between.
      for (; this.cursor < n; this.cursor++) this.run(this.log[this.cursor]!.edit);
      this.refresh();
      this.keepImage();
      return true;
    }
    this.cursor = n;
    this.restore();
    return true;
  }

  undo(): boolean {
    this.keepImages();
    if (!this.canUndo) return false;
    this.cursor--;
    this.restore();
    return true;
  }

  redo(): boolean {
    return this.canRedo && this.goTo(this.cursor + 1);
  }

  /** The bytes the library saves for the state now; the state stays. */
  save(): SaveOutcome {
    const { outcome, mark } = this.saveUnmarked();
    if (outcome.ok) this.markSaved(mark);
    return outcome;
  }

  /**
   * The same bytes, not yet counted saved: for a write to disk, which can
   * fail. markSaved(mark) counts them once they are there.
   */
  saveUnmarked(): { outcome: SaveOutcome; mark: SaveMark } {
    this.keepImages();
    const outcome = this.lib.savedFile();
    return { outcome, mark: { log: this.log, at: this.cursor, last: this.log[this.cursor - 1] } };
  }

  /** The state of mark is the one on disk now, under fileName when given. */
  markSaved(mark: SaveMark, fileName?: string): void {
    // Another file may have been opened while the bytes were written, or
    // edits made that dropped that state from the log.
    if (mark.log !== this.log) return;
    if (fileName !== undefined) this.name = fileName;
    if (this.log.length >= mark.at && this.log[mark.at - 1] === mark.last) this.savedAt = mark.at;
  }

  /** What `chanbase export` writes for the file that save would download. */
  exportText(format: 'csv' | 'json'): string {
    this.keepImages();
    return this.lib.exportOfSaved(format);
  }

  /** The state right after opening, with the edits before the cursor. */
  private restore(): void {
    const from = this.imageEvery === 0 ? 0 : this.images.before(this.cursor);
    if (this.imageEvery !== 0) this.images.restore(from, this.lib);
    else if (this.lib.reload() !== Result.OK) throw new Error('the opened file no longer loads');
    for (let i = from; i < this.cursor; i++) this.run(this.log[i]!.edit);
    this.refresh();
  }

  /** An image of the state now is due when the cursor is at one of the edits kept so (see keepImages). */
  private keepImage(): void {
    if (this.imageEvery === 0 || this.cursor % this.imageEvery !== 0 || this.images.has(this.cursor)) return;
    this.imageDue = true;
  }

  private refresh(): void {
    this.current = this.lib.records();
    this.effects = this.lib.saveEffects();
  }

  // The same export calls, in the same order, as the tool's commands make.
  private run(e: Edit): number {
    const lib = this.lib;
    let r: number;
    switch (e.kind) {
      case 'tool':
        return e.run(lib);
      case 'move':
        r = lib.select(Kind.PROG, e.ids);
        return r !== Result.OK ? r : lib.moveSelectedToIndex(Kind.PROG, e.target);
      case 'sort':
        r = lib.select(Kind.PROG, e.ids);
        return r !== Result.OK ? r : lib.sortSelected(e.key);
      case 'delete':
        r = lib.select(Kind.PROG, e.ids);
        return r !== Result.OK ? r : lib.deleteSelected(Kind.PROG);
      case 'deleteTP':
        return lib.deleteWithOwned(Kind.TP, e.id);
      case 'deleteSat':
        return lib.deleteWithOwned(Kind.SAT, e.id);
      case 'rename':
        return lib.setName(e.id, e.name);
      case 'setType':
        for (const id of e.ids) {
          const rec = lib.progById(id);
          if (rec === null) return Result.FAILED;
          rec[lib.serviceTypeOffset] = e.type;
          r = lib.updateProg(rec);
          if (r !== Result.OK) return r;
        }
        return Result.OK;
    }
  }
}


// One open file and the edits made to it since. The library keeps no
// history, and its save consolidates the lists (node IDs become positions,
// dangling records go), so a save-and-reload snapshot cannot give back an
// earlier state. The opened bytes and the log of edits can: undo loads the
// bytes again and replays every edit before the cursor. So that an undo
// deep in the log does not replay it all, every so many edits the session
// keeps the module's memory as the replay left it (Snapshots), and an undo
// starts from the last such image before the cursor.
import { Chanbase, Kind, Result, type LoadOutcome, type Records, type SaveEffects, type SaveOutcome, type SortKeyValue } from './chanbase';

export type Edit =
  | { readonly kind: 'move'; readonly ids: readonly number[]; readonly target: number }
  | { readonly kind: 'sort'; readonly ids: readonly number[]; readonly key: SortKeyValue }
  | { readonly kind: 'delete'; readonly ids: readonly number[] }
  | { readonly kind: 'deleteTP'; readonly id: number }
  | { readonly kind: 'deleteSat'; readonly id: number }
  | { readonly kind: 'rename'; readonly id: number; readonly name: Uint8Array }
  | { readonly kind: 'setType'; readonly ids: readonly number[]; readonly type: number };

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
const NO_EFFECTS: SaveEffects = { tpsDropped: 0, progsDropped: 0, progsLeftOut: 0, saved: [], notSaved: [] };
// Memory is compared and kept in pieces of this many bytes.
const PIECE = 4096;
// Images near the end of the log are kept every imageEvery edits; behind
// this many edits only every SPARSE-th of them stays, so that memory grows
// slowly with a long history while the undos people make, the recent ones,
// replay a few edits at most.
const RECENT = 160;
const SPARSE = 8;

/**
 * Memory images of the module, each kept as the pieces in which it differs
 * from the image taken when the file was opened: an edit touches a small
 * part of the module's memory, so a history of hundreds of images fits in
 * tens of megabytes.
 */
class Snapshots {
  private base: Uint8Array = new Uint8Array(0);
  // By the cursor it was taken at: the differing pieces' numbers and bytes.
  private images = new Map<number, { length: number; pieces: Uint32Array; bytes: Uint8Array }>();

  reset(base: Uint8Array): void {
    this.base = base;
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
    const base = this.base;
    const pieces: number[] = [];
    const whole = Math.floor(Math.min(memory.length, base.length) / PIECE);
    const a = new Uint32Array(memory.buffer, memory.byteOffset, (whole * PIECE) / 4);
    const b = new Uint32Array(base.buffer, base.byteOffset, (whole * PIECE) / 4);
    const words = PIECE / 4;
    for (let p = 0; p < whole; p++) {
      for (let i = p * words, end = i + words; i < end; i++)
        if (a[i] !== b[i]) {
          pieces.push(p);
          break;
        }
    }
    for (let p = whole; p * PIECE < memory.length; p++) pieces.push(p);
    const bytes = new Uint8Array(pieces.length * PIECE);
    pieces.forEach((p, k) => bytes.set(memory.subarray(p * PIECE, Math.min(memory.length, (p + 1) * PIECE)), k * PIECE));
    this.images.set(at, { length: memory.length, pieces: Uint32Array.from(pieces), bytes });
  }
  restore(at: number, lib: Chanbase): void {
    lib.restoreMemoryImage(this.base);
    const image = this.images.get(at);
    if (image === undefined) return;
    image.pieces.forEach((p, k) => {
      const n = Math.min(PIECE, image.length - p * PIECE);
      lib.restoreMemoryImage(image.bytes.subarray(k * PIECE, k * PIECE + n), p * PIECE);
    });
  }
  /** Drops the images taken after cursor: their edits were undone and replaced. */
  dropAfter(cursor: number): void {
    for (const at of this.images.keys()) if (at > cursor) this.images.delete(at);
  }
  /** Thins the images far behind end, every so many edits. */
  thin(end: number, every: number): void {
    for (const at of this.images.keys()) if (at < end - RECENT && at % (every * SPARSE) !== 0) this.images.delete(at);
  }
  get bytes(): number {
    let n = this.base.length;
    for (const i of this.images.values()) n += i.bytes.length + i.pieces.byteLength;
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

  /** imageEvery: edits between two memory images; 0 keeps none. */
  constructor(private readonly lib: Chanbase, private readonly imageEvery = 4) {}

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
    this.images.reset(this.imageEvery === 0 ? new Uint8Array(0) : this.lib.memoryImage());
    this.name = fileName;
    this.refresh();
  }

  /** The records read again, as the library's settings (names' encoding) now read them. */
  reread(): void {
    this.refresh();
  }

  /** Why the edit cannot be made, in words, or null. */
  refusal(edit: Edit): string | null {
    const ids = edit.kind === 'rename' ? [edit.id] : 'ids' in edit ? edit.ids : [];
    if ((edit.kind === 'move' || edit.kind === 'sort' || edit.kind === 'delete' || edit.kind === 'setType') && ids.length === 0)
      return 'no programs are selected';
    if (edit.kind === 'deleteSat' && !this.current.sats.some((t) => t.id === edit.id))
      return `no satellite has ID ${edit.id}`;
    if (edit.kind === 'deleteTP' && !this.current.tps.some((t) => t.id === edit.id))
      return `no transponder has ID ${edit.id}`;
    if (ids.length === 0) return null;
    const known = new Set(this.current.progs.map((p) => p.id));
    for (const id of ids) if (!known.has(id)) return `no program has ID ${id}`;
    return null;
  }

  /** Makes the edit; a refused or failed one changes nothing. The result code. */
  apply(edit: Edit, label: string = edit.kind): number {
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
    const outcome = this.lib.save();
    this.restore();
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
    const saved = this.lib.save();
    const text = saved.ok ? this.lib.exportOf(saved.bytes, format) : '';
    this.restore();
    return text;
  }

  /** The state right after opening, with the edits before the cursor. */
  private restore(): void {
    const from = this.imageEvery === 0 ? 0 : this.images.before(this.cursor);
    if (this.imageEvery !== 0) this.images.restore(from, this.lib);
    else if (this.lib.reload() !== Result.OK) throw new Error('the opened file no longer loads');
    for (let i = from; i < this.cursor; i++) this.run(this.log[i]!.edit);
    this.refresh();
  }

  private keepImage(): void {
    if (this.imageEvery === 0 || this.cursor % this.imageEvery !== 0 || this.images.has(this.cursor)) return;
    this.images.take(this.cursor, this.lib.memoryView());
    this.images.thin(this.cursor, this.imageEvery);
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
      case 'rename': {
        const rec = lib.progById(e.id);
        if (rec === null) return Result.FAILED;
        // Only the name and its NUL: the bytes behind it are the receiver's.
        rec.set(e.name, 0);
        rec[e.name.length] = 0;
        return lib.updateProg(rec);
      }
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


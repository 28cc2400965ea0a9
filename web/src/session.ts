// One open file and the edits made to it since. The library keeps no
// history, and its save consolidates the lists (node IDs become positions,
// dangling records go), so a save-and-reload snapshot cannot give back an
// earlier state. The opened bytes and the log of edits can: undo loads the
// bytes again and replays every edit before the cursor. So that an undo
// deep in the log does not replay it all, every so many edits the session
// keeps the module's memory as the replay left it (Chanbase.memoryImage),
// and an undo starts from the last such image before the cursor.
import { Chanbase, Kind, Result, NAME_SIZE, type LoadOutcome, type Records, type SaveOutcome, type SortKeyValue } from './chanbase';

export type Edit =
  | { readonly kind: 'move'; readonly ids: readonly number[]; readonly target: number }
  | { readonly kind: 'sort'; readonly ids: readonly number[]; readonly key: SortKeyValue }
  | { readonly kind: 'delete'; readonly ids: readonly number[] }
  | { readonly kind: 'deleteTP'; readonly id: number }
  | { readonly kind: 'deleteSat'; readonly id: number }
  | { readonly kind: 'rename'; readonly id: number; readonly name: Uint8Array };

/** Which state a save's bytes are of: see Session.saveUnmarked. */
export interface SaveMark {
  readonly log: readonly Edit[];
  readonly at: number;
  readonly last: Edit | undefined;
}

const EMPTY: Records = { sats: [], tps: [], progs: [] };
// Memory images kept at most, the newest: some 9 MB each. An undo behind
// the oldest replays from the opened bytes.
const MAX_IMAGES = 6;

export class Session {
  private log: Edit[] = [];
  private cursor = 0;
  private savedAt = 0;
  private current: Records = EMPTY;
  private name = '';
  // Memory images by the cursor they were taken at.
  private images = new Map<number, Uint8Array>();

  /** imageEvery: edits between two memory images; 0 keeps none. */
  constructor(private readonly lib: Chanbase, private readonly imageEvery = 16) {}

  get records(): Records {
    return this.current;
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

  /** Opens bytes; a refused file leaves the open one, and its edits, as they were. */
  open(bytes: Uint8Array, fileName: string): LoadOutcome {
    const outcome = this.lib.load(bytes);
    if (!outcome.ok) return outcome;
    this.log = [];
    this.cursor = 0;
    this.savedAt = 0;
    this.images.clear();
    this.name = fileName;
    this.refresh();
    return outcome;
  }

  /** Why the edit cannot be made, in words, or null. */
  refusal(edit: Edit): string | null {
    const ids = edit.kind === 'rename' ? [edit.id] : 'ids' in edit ? edit.ids : [];
    if ((edit.kind === 'move' || edit.kind === 'sort' || edit.kind === 'delete') && ids.length === 0)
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
  apply(edit: Edit): number {
    if (this.refusal(edit) !== null) return Result.FAILED;
    const result = this.run(edit);
    if (result !== Result.OK) {
      this.restore();
      return result;
    }
    this.log.length = this.cursor;
    for (const at of this.images.keys()) if (at > this.cursor) this.images.delete(at);
    if (this.savedAt > this.cursor) this.savedAt = -1;
    this.log.push(edit);
    this.cursor++;
    this.refresh();
    this.keepImage();
    return result;
  }

  undo(): boolean {
    if (!this.canUndo) return false;
    this.cursor--;
    this.restore();
    return true;
  }

  redo(): boolean {
    if (!this.canRedo) return false;
    this.run(this.log[this.cursor]!);
    this.cursor++;
    this.refresh();
    this.keepImage();
    return true;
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
    let from = 0;
    for (const at of this.images.keys()) if (at <= this.cursor && at > from) from = at;
    if (from > 0) this.lib.restoreMemoryImage(this.images.get(from)!);
    else if (this.lib.reload() !== Result.OK) throw new Error('the opened file no longer loads');
    for (let i = from; i < this.cursor; i++) this.run(this.log[i]!);
    this.refresh();
  }

  private keepImage(): void {
    if (this.imageEvery === 0 || this.cursor % this.imageEvery !== 0 || this.images.has(this.cursor)) return;
    this.images.set(this.cursor, this.lib.memoryImage());
    if (this.images.size > MAX_IMAGES) this.images.delete(Math.min(...this.images.keys()));
  }

  private refresh(): void {
    this.current = this.lib.records();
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
        // Programs first: no record is left naming an owner already gone.
        r = lib.deleteOfTP(e.id);
        if (r === Result.OK) r = lib.select(Kind.TP, [e.id]);
        return r !== Result.OK ? r : lib.deleteSelected(Kind.TP);
      case 'deleteSat':
        r = lib.deleteOfSat(Kind.PROG, e.id);
        if (r === Result.OK) r = lib.deleteOfSat(Kind.TP, e.id);
        if (r === Result.OK) r = lib.select(Kind.SAT, [e.id]);
        return r !== Result.OK ? r : lib.deleteSelected(Kind.SAT);
      case 'rename': {
        const rec = lib.progById(e.id);
        if (rec === null) return Result.FAILED;
        // Only the name and its NUL: the bytes behind it are the receiver's.
        rec.set(e.name, 0);
        rec[e.name.length] = 0;
        return lib.updateProg(rec);
      }
    }
  }
}

/**
 * The visible index to hand MoveSelectedNodesToPositionByVisibleIndex so
 * that the selected programs (visible indexes, ascending) land, in their
 * order, in the gap before visible index gap (0 to count). The library puts
 * them before the target when the first selected one lies behind it, after
 * it otherwise, and in the target's own place when it is selected itself.
 */
export function moveTarget(selected: readonly number[], gap: number, count: number): number {
  const chosen = new Set(selected);
  const first = selected[0];
  if (first === undefined) return gap;
  let below = gap;
  while (below < count && chosen.has(below)) below++;
  if (below < count && first > below) return below;
  let above = gap - 1;
  while (above >= 0 && chosen.has(above)) above--;
  if (above >= 0 && first < above) return above;
  return first;
}

/**
 * The gap (a visible index, 0 to count) in front of which the selection
 * starts at 1-based position n of the list that results.
 */
export function gapForPosition(selected: readonly number[], n: number, count: number): number {
  const chosen = new Set(selected);
  let unselectedBefore = Math.max(0, Math.min(n - 1, count - chosen.size));
  for (let v = 0; v < count; v++) {
    if (chosen.has(v)) continue;
    if (unselectedBefore === 0) return v;
    unselectedBefore--;
  }
  return count;
}

/**
 * A new name typed by the user, as the bytes the record takes: what the
 * page shows comes back as it was, so \\, \" and \xNN stand for one byte
 * each; other characters are UTF-8. 1 to 63 bytes and no control
 * characters, as the tool's rename allows; otherwise the reason.
 */
export function parseName(text: string): Uint8Array | string {
  const out: number[] = [];
  const utf8 = new TextEncoder();
  for (let i = 0; i < text.length; i++) {
    const c = text[i]!;
    if (c === '\\') {
      const next = text[i + 1];
      if (next === '\\' || next === '"') {
        out.push(next.charCodeAt(0));
        i++;
        continue;
      }
      const hex = text.slice(i + 2, i + 4);
      if (next === 'x' && /^[0-9a-fA-F]{2}$/.test(hex)) {
        out.push(parseInt(hex, 16));
        i += 3;
        continue;
      }
      return 'a backslash starts \\\\, \\" or \\xNN';
    }
    const code = c.codePointAt(0)!;
    if (code > 0xffff) i++;
    out.push(...utf8.encode(String.fromCodePoint(code)));
  }
  if (out.length === 0) return 'the name is empty';
  if (out.length > NAME_SIZE - 1)
    return `the name is ${out.length} bytes long; the field holds ${NAME_SIZE - 1} bytes and its NUL`;
  if (out.some((b) => b < 0x20 || b === 0x7f)) return 'the name holds a control character';
  return Uint8Array.from(out);
}

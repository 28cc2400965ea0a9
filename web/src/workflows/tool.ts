// The tool's workflows (copy, reorder, duplicates, diff, export, apply) on
// the database one module instance holds, through the tool's C API that the
// module exports (include/chanbase/ChanbaseTool.h). The rules are the tool's
// C++; this unit only carries records and text across.
//
// Another database takes part as its records, copied into this module's
// memory for the one call and freed before it returns: the session puts the
// module's memory back on undo, so nothing here may outlive a call there.
import type { ChanbaseModule } from '../module';

/** The used records of a database, each the whole record as the library hands it out. */
export interface RecordBytes {
  readonly sats: readonly { readonly bytes: Uint8Array }[];
  readonly tps: readonly { readonly bytes: Uint8Array }[];
  readonly progs: readonly { readonly bytes: Uint8Array }[];
}

/** The tool's exit status (0 done, 1 refused, 2 unreadable) and its line, or its reason. */
export interface ToolAnswer {
  readonly code: number;
  readonly text: string;
}

export const ToolCode = { OK: 0, FAILED: 1, UNREADABLE: 2 } as const;

// The functions of the C API the workflows use, as the module exports them.
interface ToolExports {
  _ChanbaseToolFree(text: number): void;
  _ChanbaseToolDiff(before: number, text: number): number;
  _ChanbaseToolDuplicates(text: number): number;
  _ChanbaseToolDeleteDuplicates(keep: number, count: number, text: number): number;
  _ChanbaseToolCopy(from: number, ids: number, count: number, text: number): number;
  _ChanbaseToolReorderLike(ref: number, text: number): number;
  _ChanbaseToolApply(path: number, keepMissing: number, text: number): number;
  _ChanbaseToolExport(format: number, path: number, text: number): number;
}

const FORMAT_CSV = 1;
const DIR = '/workflows';
const TABLE = `${DIR}/table.csv`;
const HELD = `${DIR}/held.db`;

export class Tool {
  private readonly m: ChanbaseModule & ToolExports;

  constructor(module: ChanbaseModule) {
    this.m = module as ChanbaseModule & ToolExports;
    try {
      module.FS.mkdir(DIR);
    } catch {
      // made by an earlier Tool on the same module
    }
  }

  /** `chanbase copy --from OTHER --prog IDS`: programs of from, by their node IDs there. */
  copyFrom(from: RecordBytes, ids: readonly number[]): ToolAnswer {
    return this.withRecords(from, (rec) =>
      this.withInts(ids, (at) => this.answer((t) => this.m._ChanbaseToolCopy(rec, at, ids.length, t))),
    );
  }

  /** `chanbase reorder --like REF`. */
  reorderLike(ref: RecordBytes): ToolAnswer {
    return this.withRecords(ref, (rec) => this.answer((t) => this.m._ChanbaseToolReorderLike(rec, t)));
  }

  /** What `chanbase diff` lists from before to the held database, one line each. */
  diff(before: RecordBytes): string[] {
    const a = this.withRecords(before, (rec) => this.answer((t) => this.m._ChanbaseToolDiff(rec, t)));
    if (a.code !== ToolCode.OK) throw new Error(a.text);
    return lines(a.text);
  }

  /** The groups `chanbase dupes` finds, each by visible index, in list order. */
  duplicates(): number[][] {
    const a = this.answer((t) => this.m._ChanbaseToolDuplicates(t));
    if (a.code !== ToolCode.OK) throw new Error(a.text);
    return lines(a.text).map((l) => l.split(' ').map(Number));
  }

  /** `chanbase delete --duplicates`, keeping of each group its member among keep (node IDs), or its first. */
  deleteDuplicates(keep: readonly number[] = []): ToolAnswer {
    return this.withInts(keep, (at) => this.answer((t) => this.m._ChanbaseToolDeleteDuplicates(at, keep.length, t)));
  }

  /** `chanbase export --format csv` of the held database. */
  exportCsv(): string {
    const a = this.answer((t) => this.m._ChanbaseToolExport(FORMAT_CSV, 0, t));
    if (a.code !== ToolCode.OK) throw new Error(a.text);
    return a.text;
  }

  /** `chanbase apply` of a table's bytes to the held database. */
  apply(table: Uint8Array, keepMissing = false): ToolAnswer {
    this.m.FS.writeFile(TABLE, table);
    try {
      return this.withText(TABLE, (path) => this.answer((t) => this.m._ChanbaseToolApply(path, keepMissing ? 1 : 0, t)));
    } finally {
      this.m.FS.unlink(TABLE);
    }
  }

  /**
   * Saves the held database and loads what was saved, as the tool's next
   * command finds a file it wrote: node IDs become positions, so a table
   * exported from a saved file names its programs. The library's result code.
   */
  saveAndReload(): number {
    return this.withText(HELD, (path) => {
      let r = this.m._SaveDBToFile(path);
      if (r === 0) r = this.m._LoadDBFromFile(path);
      try {
        this.m.FS.unlink(HELD);
      } catch {
        // the save wrote nothing
      }
      return r;
    });
  }

  // ---- Memory for one call ----

  private alloc(size: number): number {
    const p = this.m._malloc(Math.max(size, 4));
    if (p === 0) throw new Error('the module has no memory left');
    return p;
  }

  /** A ChanbaseToolRecords of rec in the module's memory, for fn's call. */
  private withRecords<T>(rec: RecordBytes, fn: (at: number) => T): T {
    const lists = [rec.sats, rec.tps, rec.progs];
    const blocks = lists.map((list) => {
      const size = list[0]?.bytes.length ?? 0;
      const p = this.alloc(size * list.length);
      list.forEach((r, i) => this.m.HEAPU8.set(r.bytes, p + i * size));
      return { p, n: list.length, bytes: size * list.length };
    });
    // Three pointers and counts, as the C struct lays them out on wasm32.
    const head = this.alloc(24);
    const words = new Int32Array(this.m.HEAPU8.buffer, head, 6);
    blocks.forEach((b, i) => {
      words[2 * i] = b.p;
      words[2 * i + 1] = b.n;
    });
    try {
      return fn(head);
    } finally {
      // Cleared before they are freed, so the memory left behind is what it was.
      for (const b of blocks) {
        this.m.HEAPU8.fill(0, b.p, b.p + b.bytes);
        this.m._free(b.p);
      }
      this.m._free(head);
    }
  }

  private withInts<T>(values: readonly number[], fn: (at: number) => T): T {
    const p = this.alloc(values.length * 4);
    new Int32Array(this.m.HEAPU8.buffer, p, values.length).set(values);
    try {
      return fn(values.length === 0 ? 0 : p);
    } finally {
      this.m._free(p);
    }
  }

  private withText<T>(text: string, fn: (at: number) => T): T {
    const n = this.m.lengthBytesUTF8(text) + 1;
    const p = this.alloc(n);
    this.m.stringToUTF8(text, p, n);
    try {
      return fn(p);
    } finally {
      this.m._free(p);
    }
  }

  /** Calls fn with a char** and takes the text it hands back. */
  private answer(fn: (text: number) => number): ToolAnswer {
    const slot = this.alloc(4);
    new Int32Array(this.m.HEAPU8.buffer, slot, 1)[0] = 0;
    try {
      const code = fn(slot);
      const at = new Int32Array(this.m.HEAPU8.buffer, slot, 1)[0]!;
      const text = at === 0 ? 'the module has no memory left' : this.m.UTF8ToString(at);
      this.m._ChanbaseToolFree(at);
      return { code, text };
    } finally {
      this.m._free(slot);
    }
  }
}

function lines(text: string): string[] {
  return text === '' ? [] : text.replace(/\n$/, '').split('\n');
}

/** The tool's words for an edit, as one message: its line, or its reason. */
export function said(a: ToolAnswer): string {
  return a.text.replace(/\n+$/, '');
}

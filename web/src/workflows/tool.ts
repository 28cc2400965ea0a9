// The tool's workflows (copy, reorder, duplicates, diff, apply, replace) on
// the database one module instance holds, through the tool's C API that the
// module exports (include/chanbase/ChanbaseTool.h). The rules are the tool's
// C++; this unit only carries records and text across.
//
// Another database takes part as its records, copied into this module's
// memory for the one call and freed before it returns: the session puts the
// module's memory back on undo, so nothing here may outlive a call there.
import { PLACE_CODES, type Chanbase, type NameAsRead, type Place, type ToolAnswer } from '../chanbase';
import type { ChanbaseModule } from '../module';

/** The used records of a database, each the whole record as the library hands it out. */
export interface RecordBytes {
  readonly sats: readonly { readonly bytes: Uint8Array }[];
  readonly tps: readonly { readonly bytes: Uint8Array }[];
  readonly progs: readonly { readonly bytes: Uint8Array }[];
}

export type { ToolAnswer };

export const ToolCode = { OK: 0, FAILED: 1, UNREADABLE: 2 } as const;

/** A line of `chanbase diff` and the program it names: its visible index in the database compared to, or -1. */
export interface DiffLine {
  readonly line: string;
  readonly program: number;
}

/**
 * A difference as a person who edits the lists says it (ChanbaseToolListEdits):
 * the sentence, Diff's line in the library's terms as its detail, and the
 * program's name, list and numbers before and after.
 */
export interface ListEdit extends DiffLine {
  readonly detail: string;
  readonly record: 'satellite' | 'transponder' | 'program';
  readonly change: 'removed' | 'added' | 'renamed' | 'changed' | 'moved';
  readonly before: number;
  readonly after: number;
  readonly from: number;
  readonly to: number;
  readonly name?: string;
  readonly oldName?: string;
  readonly list?: 'tv' | 'radio' | 'other';
  readonly satellite?: number;
}

/** The parts of reorder --like's report. */
export interface OrderReport {
  readonly summary: string;
  readonly matched: number;
  readonly byNameAlone: number;
  /** How many programs matched none of the other list's, and their node IDs: the last of the list. */
  readonly following: number;
  readonly followers: readonly number[];
  /** Programs the other list has and this one lacks, as the tool names them. */
  readonly lacking: readonly string[];
  /** Programs matched by name alone. */
  readonly nameOnly: readonly string[];
}

// The functions of the C API the workflows use, as the module exports them.
interface ToolExports {
  _ChanbaseToolNameDatabases(held: number, other: number): number;
  _ChanbaseToolDiffLines(before: number, text: number): number;
  _ChanbaseToolListEdits(before: number, encoding: number, text: number): number;
  _ChanbaseToolDuplicateGroups(text: number): number;
  _ChanbaseToolDeleteDuplicates(keep: number, count: number, text: number): number;
  _ChanbaseToolCopyTo(from: number, ids: number, count: number, list: number, place: number, at: number, text: number): number;
  _ChanbaseToolReorderLikeReport(ref: number, text: number): number;
  _ChanbaseToolApplySaved(path: number, keepMissing: number, text: number): number;
  _ChanbaseToolPreviewApply(path: number, keepMissing: number, text: number): number;
  _ChanbaseToolPlanReplace(from: number, to: number, flags: number, encoding: number, ids: number, count: number, text: number): number;
  _ChanbaseToolReplace(from: number, to: number, flags: number, encoding: number, ids: number, count: number, text: number): number;
}

/** A find and replace in names, as `chanbase rename --replace` takes it. */
export interface ReplaceRule {
  readonly from: string;
  readonly to: string;
  readonly regex: boolean;
  readonly ignoreCase: boolean;
}

/** What a find and replace changes: names as the encoding shows them; the refused with the tool's reason. */
/** What a find and replace changes, each name as the page reads it. */
export interface ReplacePlan {
  readonly changes: readonly { readonly id: number; readonly old: NameAsRead; readonly new: NameAsRead }[];
  readonly refused: readonly { readonly id: number; readonly old: NameAsRead; readonly new: NameAsRead; readonly reason: string }[];
}

// ChanbaseTool.h's CHANBASE_TOOL_REPLACE_* flags. The page's text is typed
// as its names show (REPLACE_AS_READ): a backslash is itself.
function replaceFlags(rule: ReplaceRule, skipRefused: boolean): number {
  return (rule.regex ? 1 : 0) | (rule.ignoreCase ? 2 : 0) | (skipRefused ? 4 : 0) | 8;
}

const DIR = '/workflows';

export class Tool {
  private readonly m: ChanbaseModule & ToolExports;

  constructor(private readonly lib: Chanbase) {
    this.m = lib.module as ChanbaseModule & ToolExports;
    try {
      this.m.FS.mkdir(DIR);
    } catch {
      // made by an earlier Tool on the same module
    }
  }

  /**
   * How the tool's lines name the held database and the other one; null
   * gives the tool's own words back.
   */
  nameDatabases(held: string | null, other: string | null): void {
    const call = (h: number, o: number): number => this.m._ChanbaseToolNameDatabases(h, o);
    if (held === null || other === null) call(0, 0);
    else this.withText(held, (h) => this.withText(other, (o) => call(h, o)));
  }

  /**
   * `chanbase copy --from OTHER --prog IDS`: programs of from, by their node
   * IDs there, then moved together to place of the list (as the held
   * database was before the copy). The answer's text is the copy's line.
   */
  copyTo(from: RecordBytes, ids: readonly number[], list: number, place: Place): ToolAnswer {
    const at = 'at' in place ? place.at : 0;
    const a = this.withRecords(from, (rec) =>
      this.lib.withIds(ids, (p) => this.lib.toolCall((t) => this.m._ChanbaseToolCopyTo(rec, p, ids.length, list, PLACE_CODES[place.kind], at, t))),
    );
    return a.code === ToolCode.OK ? { code: a.code, text: (JSON.parse(a.text) as { line: string }).line } : a;
  }

  /** `chanbase reorder --like REF`, with its report in parts, or the tool's reason. */
  reorderLike(ref: RecordBytes): ToolAnswer & { report?: OrderReport } {
    const a = this.withRecords(ref, (rec) => this.lib.toolCall((t) => this.m._ChanbaseToolReorderLikeReport(rec, t)));
    if (a.code !== ToolCode.OK) return a;
    const report = JSON.parse(a.text) as OrderReport;
    return { code: a.code, text: report.summary, report };
  }

  /** What `chanbase diff` lists from before to the held database, each line with its program. */
  diff(before: RecordBytes): DiffLine[] {
    const a = this.withRecords(before, (rec) => this.lib.toolCall((t) => this.m._ChanbaseToolDiffLines(rec, t)));
    if (a.code !== ToolCode.OK) throw new Error(a.text);
    return JSON.parse(a.text) as DiffLine[];
  }

  /** The same differences in the lists' terms, names read under the encoding. */
  listEdits(before: RecordBytes, encoding: number): ListEdit[] {
    const a = this.withRecords(before, (rec) => this.lib.toolCall((t) => this.m._ChanbaseToolListEdits(rec, encoding, t)));
    if (a.code !== ToolCode.OK) throw new Error(a.text);
    return JSON.parse(a.text) as ListEdit[];
  }

  /** The groups `chanbase dupes` finds, each by visible index, in list order. */
  duplicates(): number[][] {
    const a = this.lib.toolCall((t) => this.m._ChanbaseToolDuplicateGroups(t));
    if (a.code !== ToolCode.OK) throw new Error(a.text);
    return JSON.parse(a.text) as number[][];
  }

  /** `chanbase delete --duplicates`, keeping of each group its member among keep (node IDs), or its first. */
  deleteDuplicates(keep: readonly number[] = []): ToolAnswer {
    return this.lib.withIds(keep, (at) => this.lib.toolCall((t) => this.m._ChanbaseToolDeleteDuplicates(at, keep.length, t)));
  }

  /**
   * `chanbase apply` of a table's bytes to the file a save of the held
   * database writes; the tool's words name the table by name.
   */
  applySaved(table: Uint8Array, name: string, keepMissing = false): ToolAnswer {
    return this.withTable(table, name, (path) => this.lib.toolCall((t) => this.m._ChanbaseToolApplySaved(path, keepMissing ? 1 : 0, t)));
  }

  /** What applySaved changes in the saved file, or the tool's reason; the held database is left as the result. */
  previewApply(table: Uint8Array, name: string, keepMissing = false): { changes: DiffLine[] } | { refused: string } {
    const a = this.withTable(table, name, (path) => this.lib.toolCall((t) => this.m._ChanbaseToolPreviewApply(path, keepMissing ? 1 : 0, t)));
    return a.code === ToolCode.OK ? { changes: JSON.parse(a.text) as DiffLine[] } : { refused: said(a) };
  }

  /** What `chanbase rename --replace` would change in the programs with these node IDs, or the tool's reason. */
  planReplace(rule: ReplaceRule, encoding: number, ids: readonly number[]): ReplacePlan | { refused: string } {
    const a = this.replaceCall(rule, ids, (f, to, at, t) => this.m._ChanbaseToolPlanReplace(f, to, replaceFlags(rule, false), encoding, at, ids.length, t));
    return a.code === ToolCode.OK ? (JSON.parse(a.text) as ReplacePlan) : { refused: said(a) };
  }

  /** `chanbase rename --replace` over the programs with these node IDs; skipRefused leaves a refused name as it is. */
  replace(rule: ReplaceRule, encoding: number, ids: readonly number[], skipRefused: boolean): ToolAnswer {
    return this.replaceCall(rule, ids, (f, to, at, t) => this.m._ChanbaseToolReplace(f, to, replaceFlags(rule, skipRefused), encoding, at, ids.length, t));
  }

  private replaceCall(rule: ReplaceRule, ids: readonly number[], call: (from: number, to: number, ids: number, text: number) => number): ToolAnswer {
    return this.withText(rule.from, (f) => this.withText(rule.to, (to) => this.lib.withIds(ids, (at) => this.lib.toolCall((t) => call(f, to, at, t)))));
  }

  /**
   * Calls fn with the table's path: the file's own name, in a directory
   * that is the current one for the call, so the tool's words show that
   * name and nothing of the module's file system.
   */
  private withTable<T>(table: Uint8Array, name: string, fn: (path: number) => T): T {
    const file = name.replace(/[\/\\\0]/g, '_') || 'table.csv';
    this.m.FS.writeFile(`${DIR}/${file}`, table);
    this.m.FS.chdir(DIR);
    try {
      return this.withText(file, fn);
    } finally {
      this.m.FS.chdir('/');
      this.m.FS.unlink(`${DIR}/${file}`);
    }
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
}

/** The tool's words for an edit, as one message: its line, or its reason. */
export function said(a: ToolAnswer): string {
  return a.text.replace(/\n+$/, '');
}

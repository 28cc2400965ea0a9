// The workflows as edits of the session: each runs the tool's step on the
// library the session replays, so one undo takes the whole workflow back,
// and keeps the tool's words of its first run for the page to show.
import { Chanbase, ListCode, Result, type Place } from '../chanbase';
import type { Edit } from '../session';
import { Tool, ToolCode, said, type DiffLine, type ListEdit, type OrderReport, type RecordBytes, type ToolAnswer } from './tool';

/** An edit and, once the session has made it, what the tool said. */
export interface Workflow<A extends ToolAnswer = ToolAnswer> {
  readonly edit: Edit;
  /** The tool's line for the edit, or its reason: null before the first run. */
  answer(): A | null;
}

/** How the tool's lines name the two databases: the page's words for them. */
export interface Names {
  readonly held: string;
  readonly other: string;
}

/** The tool's step as an edit: on each library the session replays, a Tool of its own; null names keep the tool's words. */
export function workflow<A extends ToolAnswer>(names: Names | null, step: (tool: Tool, lib: Chanbase) => A): Workflow<A> {
  let first: A | null = null;
  const tools = new WeakMap<Chanbase, Tool>();
  const edit: Edit = {
    kind: 'tool',
    run: (lib) => {
      let tool = tools.get(lib);
      if (tool === undefined) tools.set(lib, (tool = new Tool(lib)));
      if (names !== null) tool.nameDatabases(names.held, names.other);
      try {
        const a = step(tool, lib);
        first ??= a;
        return a.code === ToolCode.OK ? Result.OK : Result.FAILED;
      } finally {
        if (names !== null) tool.nameDatabases(null, null);
      }
    },
  };
  return { edit, answer: () => first };
}

/**
 * `copy --from`: the programs of the other database with these node IDs,
 * with the satellites and transponders they need, then moved together to
 * place of the list (the bottom: where a copy puts them).
 */
export function copyFrom(other: RecordBytes, ids: readonly number[], names: Names, list: keyof typeof ListCode = 'all', place: Place = { kind: 'bottom' }): Workflow {
  return workflow(names, (tool) => tool.copyTo(other, ids, ListCode[list], place));
}

/** `reorder --like`: this list in the order of the other's, with the report's parts. */
export function orderLike(other: RecordBytes, names: Names): Workflow<ToolAnswer & { report?: OrderReport }> {
  return workflow(names, (tool) => tool.reorderLike(other));
}

/** `delete --duplicates`, keeping of each group its member among keep (node IDs) or its first. */
export function removeDuplicates(keep: readonly number[] = [], names: Names | null = null): Workflow {
  return workflow(names, (tool) => tool.deleteDuplicates(keep));
}

/**
 * `apply` of a table exported from what Save writes: it applies to that
 * file, as the tool's apply to the saved file does (node IDs become
 * positions); the tool's words name the table by name.
 */
export function applyTable(table: Uint8Array, name: string, names: Names | null = null, keepMissing = false): Workflow {
  return workflow(names, (tool) => tool.applySaved(table, name, keepMissing));
}

/** What the tool reported, as one message for the page. */
export function report(w: Workflow): string {
  const a = w.answer();
  return a === null ? '' : said(a);
}

/**
 * The person's own edits, from the file as the save writes it with no edit
 * to what Save writes now, and apart what that save by itself changes
 * against the file as opened (its own order, what it leaves out); or why
 * Save writes nothing. On the module of the database held, which is put
 * back exactly after (Chanbase.meanwhile): each file loaded once there,
 * and no module of its own to make and warm first.
 */
export function ownEdits(lib: Chanbase, opened: Uint8Array): { own: ListEdit[]; bySave: DiffLine[] } | { refused: string } {
  return lib.meanwhile(() => {
    const saved = lib.save();
    if (!saved.ok) return { refused: saved.reason };
    const tool = new Tool(lib);
    const open = (bytes: Uint8Array): void => {
      // Not kept as the file opened: that stays the person's.
      if (!lib.load(bytes, false).ok) throw new Error('the file to compare does not open');
    };
    open(opened);
    const asOpened = lib.records();
    const unedited = lib.save();
    open(unedited.ok ? unedited.bytes : opened);
    const bySave = tool.diff(asOpened);
    const before = lib.records();
    open(saved.bytes);
    return { own: tool.listEdits(before, lib.encoding), bySave };
  });
}

/**
 * Compares database files as `chanbase diff` does, on a module of its own,
 * so neither pane's database is touched: the Changes view, the comparison
 * of the two panes and the preview of a table.
 */
export class Comparer {
  private readonly tool: Tool;
  constructor(private readonly lib: Chanbase) {
    this.tool = new Tool(lib);
  }

  /** `chanbase diff A B`, each line with the program of B it names. */
  diffFiles(a: Uint8Array, b: Uint8Array): DiffLine[] {
    this.open(a);
    const before = this.lib.records();
    this.open(b);
    return this.tool.diff(before);
  }

  /** The differences from a to b in the lists' terms, names read under the encoding. */
  editsOf(a: Uint8Array, b: Uint8Array, encoding: number): ListEdit[] {
    this.open(a);
    const before = this.lib.records();
    this.open(b);
    return this.tool.listEdits(before, encoding);
  }

  /** What `chanbase apply SAVED TABLE` would change: the diff lines, or the tool's reason. */
  previewApply(saved: Uint8Array, table: Uint8Array, name: string, keepMissing = false): { changes: DiffLine[] } | { refused: string } {
    this.open(saved);
    return this.tool.previewApply(table, name, keepMissing);
  }

  private open(bytes: Uint8Array): void {
    if (!this.lib.load(bytes).ok) throw new Error('the file to compare does not open');
  }
}

export type { DiffLine, ListEdit, OrderReport, RecordBytes };

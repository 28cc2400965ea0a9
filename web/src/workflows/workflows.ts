// The workflows as edits of the session: each runs the tool's step on the
// library the session replays, so one undo takes the whole workflow back,
// and keeps the tool's words of its first run for the page to show.
import { Chanbase, Kind, Result, type Records } from '../chanbase';
import type { Edit } from '../session';
import { Tool, ToolCode, said, type RecordBytes, type ToolAnswer } from './tool';
import { t } from '../i18n';

/** An edit and, once the session has made it, what the tool said. */
export interface Workflow {
  readonly edit: Edit;
  /** The tool's line for the edit, or its reason: null before the first run. */
  answer(): ToolAnswer | null;
}

function workflow(step: (tool: Tool, lib: Chanbase) => ToolAnswer): Workflow {
  let first: ToolAnswer | null = null;
  const tools = new WeakMap<Chanbase, Tool>();
  const edit: Edit = {
    kind: 'tool',
    run: (lib) => {
      let tool = tools.get(lib);
      if (tool === undefined) tools.set(lib, (tool = new Tool(lib.module)));
      const a = step(tool, lib);
      first ??= a;
      return a.code === ToolCode.OK ? Result.OK : Result.FAILED;
    },
  };
  return { edit, answer: () => first };
}

/**
 * `copy --from`: the programs of the other database with these node IDs,
 * with the satellites and transponders they need. With gap (a visible
 * index of the library's list, 0 to its count) the copies then move there
 * together, as a drag puts them.
 */
export function copyFrom(other: RecordBytes, ids: readonly number[], gap?: number): Workflow {
  return workflow((tool, lib) => {
    const before = lib.records().progs.length;
    const a = tool.copyFrom(other, ids);
    if (a.code !== ToolCode.OK || gap === undefined || gap >= before) return a;
    // The copies fill the unused nodes behind the used ones: the last of the list.
    const added = lib.records().progs.slice(before).map((p) => p.id);
    let r = lib.select(Kind.PROG, added);
    if (r === Result.OK) r = lib.moveSelectedToIndex(Kind.PROG, gap);
    return r === Result.OK ? a : { code: ToolCode.FAILED, text: t('the copies could not be moved (library result {result})', { result: String(r) }) };
  });
}

/** `reorder --like`: this list in the order of the other's. */
export function orderLike(other: RecordBytes): Workflow {
  return workflow((tool) => tool.reorderLike(other));
}

/** `delete --duplicates`, keeping of each group its member among keep (node IDs) or its first. */
export function removeDuplicates(keep: readonly number[] = []): Workflow {
  return workflow((tool) => tool.deleteDuplicates(keep));
}

/**
 * `apply` of a table exported from what Save writes: it applies to that
 * file, as the tool's apply to the saved file does, so the held database is
 * saved and loaded again first (node IDs become positions).
 */
export function applyTable(table: Uint8Array, keepMissing = false): Workflow {
  return workflow((tool) => {
    const r = tool.saveAndReload();
    if (r !== Result.OK) return { code: ToolCode.FAILED, text: t('the list could not be saved for the table (library result {result})', { result: String(r) }) };
    return tool.apply(table, keepMissing);
  });
}

/** What the tool reported, as one message for the page. */
export function report(w: Workflow): string {
  const a = w.answer();
  return a === null ? '' : said(a);
}

/** The parts of reorder's report: counts and the lists it names. */
export interface OrderReport {
  readonly summary: string;
  /** Programs the other list has and this one lacks, as the tool names them. */
  readonly lacking: readonly string[];
  /** Programs matched by name alone. */
  readonly byNameAlone: readonly string[];
}

/** The tool's report of reorder --like, split at its headings. */
export function orderReport(text: string): OrderReport {
  const lacking: string[] = [];
  const byName: string[] = [];
  let into: string[] | null = null;
  let summary = '';
  for (const line of text.split('\n')) {
    if (line.startsWith('  ')) into?.push(line.trim());
    else if (/ lacks:$/.test(line)) into = lacking;
    else if (/by name alone:$/.test(line)) into = byName;
    else if (summary === '') summary = line;
  }
  return { summary, lacking, byNameAlone: byName };
}

/**
 * Compares database files as `chanbase diff` does, on a module of its own,
 * so neither pane's database is touched: the Changes view, the comparison
 * of the two panes and the preview of a table.
 */
export class Comparer {
  private readonly tool: Tool;
  constructor(private readonly lib: Chanbase) {
    this.tool = new Tool(lib.module);
  }

  /** `chanbase diff A B`, one line each. */
  diffFiles(a: Uint8Array, b: Uint8Array): string[] {
    const before = this.recordsOf(a);
    this.open(b);
    return this.tool.diff(before);
  }

  /** What `chanbase apply SAVED TABLE` would change: the diff lines, or the tool's reason. */
  previewApply(saved: Uint8Array, table: Uint8Array, keepMissing = false): { changes: string[] } | { refused: string } {
    const before = this.recordsOf(saved);
    const a = this.tool.apply(table, keepMissing);
    if (a.code !== ToolCode.OK) return { refused: said(a) };
    // Compared as saved, as the tool's apply writes it.
    const r = this.tool.saveAndReload();
    if (r !== Result.OK) return { refused: t('the result could not be saved (library result {result})', { result: String(r) }) };
    return { changes: this.tool.diff(before) };
  }

  /** The records of a database file, read on this module. */
  private recordsOf(bytes: Uint8Array): Records {
    this.open(bytes);
    return this.lib.records();
  }

  private open(bytes: Uint8Array): void {
    if (!this.lib.load(bytes).ok) throw new Error('the file to compare does not open');
  }
}

/** The program a line of `diff` names in the file compared to: its visible index there, or null. */
export function diffTarget(line: string): number | null {
  if (!line.startsWith('program ') || line.startsWith('program removed')) return null;
  // The place comes behind the name, which may itself hold such words.
  const all = [...line.matchAll(/index (\d+)(?: -> (\d+))? \(id /g)];
  const m = all[all.length - 1];
  if (m === undefined) return null;
  return Number(m[2] ?? m[1]);
}

export type { RecordBytes };

// The workflows on two module instances give the bytes and the words of the
// native tool for the same files, and one undo takes each back.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { beforeAll, describe, expect, it } from 'vitest';
import { Chanbase } from '../../src/chanbase';
import { Session } from '../../src/session';
import { Tool } from '../../src/workflows/tool';
import { applyTable, Comparer, copyFrom, orderLike, ownEdits, removeDuplicates, type Names, type Workflow } from '../../src/workflows/workflows';
import { full, lib } from './module';

const cli = process.env['CHANBASE_CLI'] ?? fileURLToPath(new URL('../../../build/cli/chanbase', import.meta.url));
const tool = (...args: string[]): string => execFileSync(cli, args, { encoding: 'latin1', stdio: ['ignore', 'pipe', 'pipe'] });
const dir = mkdtempSync(join(tmpdir(), 'chanbase-workflows-'));
const file = (name: string): string => join(dir, name);
const bytesOf = (name: string): Uint8Array => new Uint8Array(readFileSync(file(name)));

async function instance(): Promise<Chanbase> {
  const { default: createChanbaseModule } = await import('chanbase-module');
  return new Chanbase(await createChanbaseModule({ print: () => {}, printErr: () => {} }));
}

function saved(s: Session): Uint8Array {
  const out = s.save();
  if (!out.ok) throw new Error(out.reason);
  return out.bytes;
}
/** `chanbase diff A B`'s lines; it exits 1 when the files differ. */
function diffOf(a: string, b: string): string[] {
  let text: string;
  try {
    text = tool('diff', file(a), file(b));
  } catch (e) {
    text = (e as { stdout: string }).stdout;
  }
  return text === '' ? [] : text.trimEnd().split('\n');
}
const same = (a: Uint8Array, b: Uint8Array): boolean => Buffer.compare(Buffer.from(a), Buffer.from(b)) === 0;
// How the page names the lists in the tool's words.
const names: Names = { held: 'your list', other: 'old.db' };

let other: Chanbase;
let comparer: Comparer;
beforeAll(async () => {
  other = await instance();
  comparer = new Comparer(await instance());
  writeFileSync(file('full.db'), full);
  // A rescan of a list with room: the same programs sorted anew (so
  // renumbered), some gone, some renamed (new to the old list).
  expect(other.load(full).ok).toBe(true);
  const middle = other.records().progs.slice(1000, 1600).map((p) => String(p.id));
  tool('delete', file('full.db'), '--prog', ...middle, '-o', file('room.db'));
  tool('delete', file('room.db'), '--sat', '3', '-o', file('old.db'));
  tool('sort', file('old.db'), '--by', 'name', '-o', file('sorted.db'));
  tool('delete', file('sorted.db'), '--prog', '5', '17', '900', '-o', file('gone.db'));
  tool('rename', file('gone.db'), '--prog', '40', 'Brand new', '-o', file('rescan.db'));
  // Duplicates: programs copied from the file into itself.
  tool('copy', file('old.db'), '--from', file('old.db'), '--prog', '1', '2', '3', '300', '-o', file('dupes.db'));
});

/** Opens name in a session on lib, makes the workflow, and checks one undo gives back the opened state. */
function run(name: string, w: Workflow): { session: Session; after: Uint8Array } {
  const s = new Session(lib, 2);
  expect(s.open(bytesOf(name), name).ok).toBe(true);
  const opened = saved(s);
  expect(s.apply(w.edit), w.answer()?.text).toBe(0);
  const after = saved(s);
  expect(s.undo()).toBe(true);
  expect(same(saved(s), opened)).toBe(true);
  expect(s.redo()).toBe(true);
  expect(same(saved(s), after)).toBe(true);
  return { session: s, after };
}

function otherRecords(name: string): ReturnType<Chanbase['records']> {
  expect(other.load(bytesOf(name)).ok).toBe(true);
  return other.records();
}

describe('each workflow writes the bytes of the tool', () => {
  it('order like the other list: a rescan reordered like the old list, with the report', () => {
    const w = orderLike(otherRecords('old.db'), names);
    const { after, session } = run('rescan.db', w);
    tool('reorder', file('rescan.db'), '--like', file('old.db'), '-o', file('reordered.db'));
    expect(same(after, bytesOf('reordered.db'))).toBe(true);
    const r = w.answer()!.report!;
    expect(r.summary).toMatch(/^Matched \d+ of \d+ programs of old\.db: \d+ by name, transponder and satellite, 0 by name alone\. 1 program of your list follows behind them\.$/);
    // The three deleted and the one renamed away; the one renamed to, last.
    expect(r.lacking).toHaveLength(4);
    expect(r.followers).toEqual([session.records.progs.at(-1)!.id]);
    expect(session.records.progs.at(-1)!.name).toBe('Brand new');
  });

  it('copy from the other list, at the end and dropped at a place', () => {
    // Programs of a satellite the list lacks, and others whose satellite and transponder it has.
    const tenth = otherRecords('old.db').progs[10]!.id;
    const progs = otherRecords('full.db').progs;
    const ids = [...new Set([...progs.filter((p) => p.satId === 3), ...progs.slice(1000, 1600)].map((p) => p.id))].slice(0, 500);
    const { after } = run('old.db', copyFrom(other.records(), ids, names));
    tool('copy', file('old.db'), '--from', file('full.db'), '--prog', ...ids.map(String), '-o', file('copied.db'));
    expect(same(after, bytesOf('copied.db'))).toBe(true);

    // Dropped before row 10: the copies land there, in their order.
    const { session } = run('old.db', copyFrom(other.records(), ids.slice(0, 3), names, 'all', { kind: 'before', at: tenth }));
    const landed = session.records.progs.slice(10, 13).map((p) => p.name);
    expect(landed).toEqual(ids.slice(0, 3).map((id) => other.records().progs.find((p) => p.id === id)!.name));
  });

  it('a copy into a full list is refused with the room there is, and changes nothing', () => {
    const s = new Session(lib, 0);
    s.open(full, 'full.db');
    const w = copyFrom(otherRecords('old.db'), [otherRecords('old.db').progs[0]!.id], names);
    expect(s.apply(w.edit)).not.toBe(0);
    expect(w.answer()!.text).toMatch(/holds 4000, the file has 4000 and the copy adds 1/);
    expect(s.canUndo).toBe(false);
    expect(same(saved(s), saved(s))).toBe(true);
  });

  it('remove duplicates: the first of each group, or the marked one', () => {
    const s = new Session(lib, 0);
    s.open(bytesOf('dupes.db'), 'dupes.db');
    const groups = new Tool(lib).duplicates();
    expect(groups).toHaveLength(4);
    expect(tool('dupes', file('dupes.db'))).toContain('4 groups');

    tool('delete', file('dupes.db'), '--duplicates', '-o', file('deduped.db'));
    expect(same(run('dupes.db', removeDuplicates()).after, bytesOf('deduped.db'))).toBe(true);

    // Keep the copy (the last) of the first group: delete its first instead.
    const progs = s.records.progs;
    const keep = progs[groups[0]![1]!]!.id;
    const gone = [progs[groups[0]![0]!]!.id, ...groups.slice(1).map((g) => progs[g[1]!]!.id)];
    tool('delete', file('dupes.db'), '--prog', ...gone.map(String), '-o', file('marked.db'));
    expect(same(run('dupes.db', removeDuplicates([keep])).after, bytesOf('marked.db'))).toBe(true);
  });

  it('a table exported, edited by a script and applied; a stale one refused with its line', () => {
    const s = new Session(lib, 0);
    s.open(bytesOf('old.db'), 'old.db');
    const csv = s.exportText('csv');
    expect(csv).toBe(tool('export', file('old.db'), '--format', 'csv'));
    // Programs in reverse, and one renamed by its name cell.
    const lines = csv.split('\n');
    const progRows = lines.filter((l) => l.startsWith('prog,'));
    const head = lines.filter((l) => l !== '' && !l.startsWith('prog,'));
    const plain = /^((?:[^,]*,){8})"[^"]*"(,[0-9a-f ]*)$/;
    const k = progRows.findIndex((r) => plain.test(r));
    const renamed = progRows[k]!.replace(plain, '$1"Renamed here"$2');
    const edited = [...head, ...progRows.filter((_, i) => i !== k).reverse(), renamed].join('\n') + '\n';
    writeFileSync(file('table.csv'), edited);
    tool('apply', file('old.db'), file('table.csv'), '-o', file('applied.db'));
    const w = applyTable(new TextEncoder().encode(edited), 'table.csv', names);
    expect(same(run('old.db', w).after, bytesOf('applied.db'))).toBe(true);

    // The preview lists what the apply changes, as diff does.
    const preview = comparer.previewApply(bytesOf('old.db'), new TextEncoder().encode(edited), 'table.csv');
    expect('changes' in preview && preview.changes.map((l) => l.line)).toEqual(diffOf('old.db', 'applied.db'));

    // The same table against the rescan: the programs of its IDs are others now.
    const stale = comparer.previewApply(bytesOf('rescan.db'), new TextEncoder().encode(edited), 'my table.csv');
    expect('refused' in stale && stale.refused).toMatch(/^my table\.csv: line \d+: .*nothing was changed/);
  });
});

describe('changes', () => {
  it('finds the own edits on the module held and leaves it exactly as it was: its memory, its records, its next save', () => {
    const s = new Session(lib, 2);
    expect(s.open(bytesOf('rescan.db'), 'rescan.db').ok).toBe(true);
    const first = s.records.progs[0]!;
    expect(s.apply({ kind: 'move', ids: [first.id], target: s.records.progs.length })).toBe(0);
    const before = saved(s);
    const names = lib.records().progs.map((p) => p.name);
    const found = lib.search(first.name);
    const memory = lib.memoryImage();
    const edits = ownEdits(lib, bytesOf('rescan.db'));
    expect('own' in edits && edits.own.map((e) => e.change)).toEqual(['moved']);
    expect('own' in edits && edits.own[0]!.name).toBe(first.name);
    // Bytes compared as buffers: the memory is megabytes.
    const same = (a: Uint8Array, b: Uint8Array): boolean => Buffer.from(a).equals(Buffer.from(b));
    expect(same(lib.memoryImage(), memory)).toBe(true);
    // Asked of the records read before, not read again.
    expect(lib.search(first.name)).toEqual(found);
    expect(lib.records().progs.map((p) => p.name)).toEqual(names);
    expect(same(saved(s), before)).toBe(true);
    expect(same(lib.openedBytes(), bytesOf('rescan.db'))).toBe(true);
  });

  it('lists what the tool\'s diff lists, each program line with its row in the file compared to', () => {
    const lines = comparer.diffFiles(bytesOf('old.db'), bytesOf('rescan.db'));
    expect(lines.map((l) => l.line)).toEqual(diffOf('old.db', 'rescan.db'));
    const renamed = lines.find((l) => l.line.startsWith('program renamed'))!;
    expect(otherRecords('rescan.db').progs[renamed.program]!.name).toBe('Brand new');
    expect(lines.find((l) => l.line.startsWith('program removed'))!.program).toBe(-1);
    expect(comparer.diffFiles(bytesOf('old.db'), bytesOf('old.db'))).toEqual([]);
  });
});

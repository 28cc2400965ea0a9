// Edits, undo and redo by replaying the log over the opened bytes.
import { describe, expect, it } from 'vitest';
import { Chanbase, Result, SortKey, type Records } from '../../src/chanbase';
import { Encoding } from '../../src/chanbase';
import { Session, type Edit } from '../../src/session';
import { full, lib, small } from './module';

function saved(s: Session): Uint8Array {
  const out = s.save();
  if (!out.ok) throw new Error(out.reason);
  return out.bytes;
}

// Every byte of every used record, in visible order, as one number.
function digest(r: Records): number {
  let h = 0x811c9dc5;
  for (const list of [r.sats, r.tps, r.progs])
    for (const rec of list) for (const b of rec.bytes) h = Math.imul(h ^ b, 0x01000193);
  return h >>> 0;
}
const same = (a: Uint8Array, b: Uint8Array): boolean =>
  a.length === b.length && Buffer.compare(a, b) === 0;

const names = (s: Session): string[] => s.records.progs.map((p) => p.name);
const enc = (t: string): Uint8Array => new TextEncoder().encode(t);

describe('undo and redo', () => {
  // 0: every undo replays the log from the opened bytes; 2: from the
  // memory image of every second edit.
  it.each([0, 2])('give back every state exactly, down to the bytes the next save writes (images every %i)', (every) => {
    const s = new Session(lib, every);
    expect(s.open(full, 'full.db').ok).toBe(true);
    const ids = s.records.progs.map((p) => p.id);
    const edits: Edit[] = [
      { kind: 'sort', ids, key: SortKey.NAME },
      { kind: 'move', ids: ids.slice(100, 600), target: 0 },
      { kind: 'deleteSat', id: 7 },
      { kind: 'rename', id: ids[3]!, name: enc('Renamed') },
      { kind: 'deleteTP', id: 11 },
      { kind: 'delete', ids: ids.slice(2000, 2010) },
      { kind: 'sort', ids: ids.slice(0, 50), key: SortKey.FLAG_BIT6 },
    ];
    const states = [saved(s)];
    const records = [digest(s.records)];
    for (const e of edits) {
      expect(s.apply(e)).toBe(Result.OK);
      states.push(saved(s));
      records.push(digest(s.records));
    }
    // Each edit changed what a save writes.
    for (let i = 1; i < states.length; i++) expect(same(states[i]!, states[i - 1]!)).toBe(false);
    for (let i = edits.length - 1; i >= 0; i--) {
      expect(s.undo()).toBe(true);
      expect(digest(s.records)).toBe(records[i]);
      expect(same(saved(s), states[i]!)).toBe(true);
    }
    expect(s.undo()).toBe(false);
    for (let i = 1; i <= edits.length; i++) {
      expect(s.redo()).toBe(true);
      expect(same(saved(s), states[i]!)).toBe(true);
    }
    expect(s.redo()).toBe(false);
  });

  it('from memory images, the same states as replaying from the opened bytes, through undo, redo and new edits', async () => {
    const { default: createChanbaseModule } = await import('chanbase-module');
    const quiet = { print: () => {}, printErr: () => {} };
    const replaying = new Session(new Chanbase(await createChanbaseModule(quiet)), 0);
    const imaging = new Session(new Chanbase(await createChanbaseModule(quiet)), 3);
    const both = [replaying, imaging];
    for (const s of both) s.open(full, 'full.db');
    const ids = replaying.records.progs.map((p) => p.id);
    let seed = 7;
    const next = (n: number): number => ((seed = (seed * 1103515245 + 12345) % 2147483648) >>> 8) % n;
    for (let step = 0; step < 60; step++) {
      const choice = next(10);
      const start = next(3500);
      const edit: Edit =
        choice < 3 ? { kind: 'move', ids: ids.slice(start, start + 1 + next(400)), target: next(3000) }
        : choice < 5 ? { kind: 'sort', ids: ids.slice(start, start + 2 + next(500)), key: next(5) as 0 | 1 | 2 | 3 | 4 }
        : choice < 6 ? { kind: 'rename', id: ids[start]!, name: enc(`Step ${step}`) }
        : { kind: 'move', ids: [ids[start]!], target: 0 };
      for (const s of both) {
        if (choice === 7 || choice === 8) s.undo();
        else if (choice === 9) s.redo();
        else s.apply(edit);
      }
      expect(imaging.steps).toBe(replaying.steps);
      expect(same(saved(imaging), saved(replaying))).toBe(true);
    }
  }, 60_000);

  it('reach 100 steps back, and a new edit drops the steps undone', () => {
    const s = new Session(lib, 7);
    s.open(small, 'small.db');
    const first = digest(s.records);
    for (let i = 0; i < 120; i++) {
      const p = s.records.progs[i % 12]!;
      expect(s.apply({ kind: 'rename', id: p.id, name: enc(`Name ${i}`) })).toBe(Result.OK);
    }
    for (let i = 0; i < 120; i++) expect(s.undo()).toBe(true);
    expect(digest(s.records)).toBe(first);
    s.redo();
    s.apply({ kind: 'delete', ids: [0] });
    expect(s.canRedo).toBe(false);
    expect(s.steps).toBe(2);
  });

  it('a save keeps the state and the node IDs; dirty follows the cursor', () => {
    const s = new Session(lib);
    s.open(small, 'small.db');
    expect(s.dirty).toBe(false);
    s.apply({ kind: 'sort', ids: s.records.progs.map((p) => p.id), key: SortKey.NAME });
    expect(s.dirty).toBe(true);
    const before = digest(s.records);
    saved(s);
    expect(s.dirty).toBe(false);
    expect(digest(s.records)).toBe(before);
    // Still the IDs as loaded: program 0 was "Nordlicht TV".
    expect(s.apply({ kind: 'rename', id: 0, name: enc('Nord') })).toBe(Result.OK);
    expect(names(s)).toContain('Nord');
    s.undo();
    expect(s.dirty).toBe(false);
  });

  // A write to disk takes a while; what happens meanwhile decides whether
  // its bytes are still the state they were saved from, and whether the
  // file they went to is still the one open.
  const deleteOne = (s: Session): void => void s.apply({ kind: 'delete', ids: [3] });
  it.each([
    ['nothing', () => {}, false, 'copy.db'],
    ['another edit', deleteOne, true, 'copy.db'],
    ['an undo', (s: Session) => s.undo(), true, 'copy.db'],
    ['an undo and redo', (s: Session) => (s.undo(), s.redo()), false, 'copy.db'],
    ['an undo and another edit', (s: Session) => (s.undo(), deleteOne(s)), true, 'copy.db'],
    ['another file opened and edited', (s: Session) => (s.open(small, 'other.db'), deleteOne(s)), true, 'other.db'],
  ] as const)('a save counted when its write lands: after %s, dirty is %s, the file %s', (_, meanwhile, dirty, name) => {
    const s = new Session(lib);
    s.open(small, 'small.db');
    s.apply({ kind: 'delete', ids: [1] });
    const { outcome, mark } = s.saveUnmarked();
    expect(outcome.ok).toBe(true);
    expect(s.dirty).toBe(true);
    meanwhile(s);
    s.markSaved(mark, 'copy.db');
    expect(s.fileName).toBe(name);
    expect(s.dirty).toBe(dirty);
  });

  it('a refused or failed edit changes nothing and is not logged', () => {
    const s = new Session(lib);
    s.open(small, 'small.db');
    s.apply({ kind: 'delete', ids: [5] });
    const before = saved(s);
    const cases: Edit[] = [
      { kind: 'delete', ids: [99] },
      { kind: 'move', ids: [], target: 0 },
      { kind: 'deleteSat', id: 9 },
      { kind: 'deleteTP', id: 77 },
      { kind: 'rename', id: 42, name: enc('x') },
    ];
    for (const e of cases) {
      expect(s.apply(e)).not.toBe(Result.OK);
      expect(same(saved(s), before)).toBe(true);
      expect(s.steps).toBe(1);
    }
  });

  it('a refused file leaves the open one and its edits', () => {
    const s = new Session(lib);
    s.open(small, 'small.db');
    s.apply({ kind: 'delete', ids: [1, 2] });
    const before = saved(s);
    expect(s.open(new Uint8Array(10), 'junk.bin').ok).toBe(false);
    expect(s.fileName).toBe('small.db');
    expect(same(saved(s), before)).toBe(true);
    s.undo();
    expect(s.records.progs).toHaveLength(12);
  });

  it('exports what the tool writes for the file a save downloads', () => {
    const s = new Session(lib);
    s.open(small, 'small.db');
    s.apply({ kind: 'deleteSat', id: 2 });
    const bytes = saved(s);
    const csv = s.exportText('csv');
    expect(csv).toBe(lib.exportOf(bytes, 'csv'));
    s.open(small, 'small.db');
    expect(s.records.progs).toHaveLength(12);
  });
});

describe('moves', () => {
  // The module plans each move (the tool's ReceiverLists, tested with its
  // cases natively); the session makes it and takes it back.
  it('a move planned by the module lands where asked, and undo takes it back', () => {
    const s = new Session(lib);
    s.open(small, 'small.db');
    const ids = s.records.progs.map((p) => p.id);
    const plan = lib.planMove('all', [ids[6]!, ids[9]!], { kind: 'before', at: ids[2]! });
    if ('refused' in plan) throw new Error(plan.refused);
    expect(plan.number).toBe(3);
    expect(s.apply({ kind: 'move', ids: [ids[6]!, ids[9]!], target: plan.index })).toBe(Result.OK);
    expect(s.records.progs.map((p) => p.id)).toEqual([0, 1, 6, 9, 2, 3, 4, 5, 7, 8, 10, 11].map((v) => ids[v]!));
    expect(s.undo()).toBe(true);
    expect(s.records.progs.map((p) => p.id)).toEqual(ids);
    expect(lib.planMove('tv', [ids[8]!], { kind: 'top' })).toEqual({ refused: `program ${ids[8]} is not in the TV list` });
  });
});

describe('names by the encoding setting', () => {
  // Bytes of a name; how Auto (DVB's rules), UTF-8 and Latin-1 show it.
  const table: [string, number[], string, string, string][] = [
    ['plain bytes: the default table', [0x43, 0x61, 0x66, 0xc2, 0x65], 'Café', 'Caf\\xc2e', 'CafÂe'],
    ['valid UTF-8', [0x43, 0x61, 0x66, 0xc3, 0xa9], 'Café', 'Café', 'CafÃ©'],
    ['Latin-1 bytes, invalid UTF-8', [0x43, 0x61, 0x66, 0xe9], 'CafØ', 'Caf\\xe9', 'Café'],
    // Auto shows no selector a receiver hides, where the name types back without it.
    ['selector 0x05: ISO 8859-9', [0x05, 0x41, 0xfd], 'Aı', '\\x05A\\xfd', '\\x05Aý'],
    ['selector 0x15: UTF-8', [0x15, 0xc3, 0xa4], 'ä', '\\x15ä', '\\x15Ã¤'],
    ['selector 0x11: UCS-2', [0x11, 0x04, 0x10], 'А', '\\x11\\x04\\x10', '\\x11\\x04\\x10'],
    ['selector 0x05, ASCII only: kept, to type back', [0x05, 0x41], '\\x05A', '\\x05A', '\\x05A'],
    // As the page shows them: a backslash is itself, unless text behind it would read as a mark.
    ['quotes and a backslash', [0x22, 0x71, 0x5c, 0x22], '"q\\"', '"q\\"', '"q\\"'],
    ['text that reads as a mark', [0x5c, 0x78, 0x34, 0x31], '\\x5cx41', '\\x5cx41', '\\x5cx41'],
  ];
  function withNames(): number[] {
    lib.encoding = Encoding.AUTO;
    lib.load(small);
    const ids = lib.records().progs.map((p) => p.id);
    table.forEach(([, bytes], i) => {
      const r = lib.progById(ids[i]!)!;
      r.set(bytes, 0);
      r[bytes.length] = 0;
      lib.updateProg(r);
    });
    return ids;
  }
  it.each([Encoding.AUTO, Encoding.UTF8, Encoding.LATIN1])('shows each name by setting %i, and the shown text types back to its bytes', (encoding) => {
    withNames();
    lib.encoding = encoding;
    const progs = lib.records().progs;
    table.forEach(([what, bytes, ...shown], i) => {
      expect(progs[i]!.name, what).toBe(shown[encoding - Encoding.AUTO]);
      const typed = lib.parseName(progs[i]!.name, i);
      expect('bytes' in typed && [...typed.bytes], what).toEqual(bytes);
    });
    lib.encoding = Encoding.AUTO;
  });
  it('finds names as typed: any case, accents dropped on both sides, quotes, and the escaped form', () => {
    withNames();
    lib.records();
    const found = (q: string): number[] => [...lib.search(q)].filter((i) => i < table.length).sort();
    expect(found('café')).toEqual([0, 1]);
    expect(found('CAFÉ')).toEqual([0, 1]);
    expect(found('cafe')).toEqual([0, 1]);
    expect(found('ä')).toEqual([0, 1, 2, 3, 4, 6]); // every a, as "a" finds ä
    expect(found('"q')).toEqual([7]);
    expect(found('\\xfd')).toEqual([3]);
    expect([...lib.search('caf', true)].filter((i) => i < table.length).sort()).toEqual([0, 1, 2]);
  });
  const refused: [string, RegExp][] = [
    ['', /empty|1 to 63|no name/i],
    ['x'.repeat(64), /64 bytes long; the field holds 63/],
    ['tab\there', /control character/],
    ['a\\x00b', /zero byte/],
    // A NUL is no end of the text but the zero byte no name holds, and a lone surrogate no character.
    ['a\u0000b', /zero byte/],
    ['\ud800x', /not UTF-8 text at character 1/],
  ];
  it.each(refused)('refuses %j with the reason', (text, reason) => {
    lib.load(small);
    lib.records();
    const r = lib.parseName(text, 0);
    expect('refused' in r && r.refused).toMatch(reason);
  });
  it('takes a backslash as itself and \\xNN as the byte, and marks the bytes that are no text apart', () => {
    withNames();
    lib.encoding = Encoding.UTF8;
    const named = (text: string): number[] | string => {
      const r = lib.parseName(text, 0);
      return 'bytes' in r ? [...r.bytes] : r.refused;
    };
    expect(named('AC\\DC')).toEqual([...new TextEncoder().encode('AC\\DC')]);
    expect(named('Caf\\xe9\\x5c')).toEqual([0x43, 0x61, 0x66, 0xe9, 0x5c]);
    const progs = lib.records().progs;
    expect(progs[0]!.marked).toEqual(['Caf', '\\xc2', 'e']);
    expect(progs[1]!.marked).toBeNull();
    lib.encoding = Encoding.AUTO;
  });
  it('refuses a character the setting has no byte for, and takes it under another', () => {
    lib.load(small);
    lib.records();
    lib.encoding = Encoding.LATIN1;
    const latin = lib.parseName('Жара', 0);
    lib.encoding = Encoding.UTF8;
    const utf8 = lib.parseName('Жара', 0);
    lib.encoding = Encoding.AUTO;
    expect('refused' in latin && latin.refused).toMatch(/Ж/);
    expect('bytes' in utf8 && [...utf8.bytes]).toEqual([...new TextEncoder().encode('Жара')]);
  });
});

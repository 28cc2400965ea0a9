// The wrapper on the real module, under Node: loads, refusals, records by
// the header's layouts, the save, and the tool's C++ answering through it.
import { describe, expect, it } from 'vitest';
import { Chanbase, Kind, Result } from '../../src/chanbase';
import { full, lib, small } from './module';

describe('load', () => {
  it('reads every used record by visible index, fields at the layout offsets', () => {
    expect(lib.load(small)).toEqual({ ok: true });
    const { sats, tps, progs } = lib.records();
    expect([sats.length, tps.length, progs.length]).toEqual([3, 5, 12]);
    expect(tps.map((t) => t.satId)).toEqual([0, 0, 1, 1, 2]);
    const cafe = progs[10]!;
    expect(cafe).toMatchObject({ index: 10, id: 10, name: 'CafØ Musik', number: 10, satId: 1, tpId: 3, serviceType: 2, bit6: false });
    expect(progs[3]).toMatchObject({ name: 'Sternstunde', bit6: true, serviceType: 1 });
    expect(cafe.bytes.length).toBe(lib.layout.prog.size);
    expect(lib.facts()).toMatchObject({ length: 781736, checksumMatches: true, trailer: '0100', longLayout: true });
  });

  it('reads a full database: 200, 3000 and 4000 records', () => {
    expect(lib.load(full).ok).toBe(true);
    const { sats, tps, progs } = lib.records();
    expect([sats.length, tps.length, progs.length]).toEqual([200, 3000, 4000]);
    expect(lib.findings()).toEqual([]);
  });

  // The module sums the payload with vector code of its own: payloads of
  // the highest bytes fill its partial sums, odd lengths leave a tail.
  const payloads: [string, (i: number) => number, number][] = [
    ['every byte 0xFF', () => 0xff, 0],
    ['every byte 0xFF, 7 bytes after the regions', () => 0xff, 7],
    ['bytes of a pattern, 1 byte after the regions', (i) => (i * 151 + 7) & 0xff, 1],
  ];
  it.each(payloads)('checks the checksum of a payload of %s as the rule says', (_what, byte, extra) => {
    const file = new Uint8Array(full.length + extra);
    let sum = 0x55;
    for (let i = 6; i < file.length; i++) sum += (file[i] = byte(i));
    const view = new DataView(file.buffer);
    view.setInt32(2, file.length - 6, true);
    view.setUint16(0, sum & 0xffff, true);
    expect(lib.load(file)).toEqual({ ok: true });
    view.setUint16(0, (sum + 1) & 0xffff, true);
    expect(lib.load(file)).toMatchObject({ ok: false, result: Result.BAD_CHECKSUM });
  });

  // What the file is, in a sentence; the library's words under details.
  const refusals: [string, (b: Uint8Array) => Uint8Array, number, string, RegExp][] = [
    ['a file too short for the regions', () => new Uint8Array(1000).fill(7), Result.READ_FAILED,
      'not a channel database: it is 1,000 bytes long; a channel database is at least 781,734 bytes', /shorter than the 781734 bytes/],
    ['a file of one byte', () => new Uint8Array(1), Result.READ_FAILED,
      'not a channel database: it is 1 byte long; a channel database is at least 781,734 bytes', /shorter than/],
    ['a payload beyond the end', (b) => { const o = b.slice(); new DataView(o.buffer).setInt32(2, 900000, true); return o; }, Result.READ_FAILED,
      'not a channel database: its header gives a length beyond the file\'s end', /beyond the file's end/],
    ['a checksum mismatch', (b) => { const o = b.slice(); o[100] = o[100]! ^ 1; return o; }, Result.BAD_CHECKSUM,
      'damaged: its checksum does not match its contents', /checksum mismatch/],
    ['a file of zeros', (b) => new Uint8Array(b.length), Result.BAD_CHECKSUM,
      'not a channel database: all its 781,736 bytes are zero, as in a blank or erased file', /checksum/],
    ['a huge file', () => { const o = new Uint8Array(20_000_000); o[9] = 1; new DataView(o.buffer).setInt32(2, o.length - 6, true); return o; }, Result.BAD_CHECKSUM,
      'not a channel database: it is 20,000,000 bytes long, far more than the 781,736 bytes of a channel database', /checksum/],
  ];
  it.each(refusals)('refuses %s, says what it is, and keeps the database held before', (_what, make, result, sentence, detail) => {
    expect(lib.load(small).ok).toBe(true);
    const before = lib.records();
    const outcome = lib.load(make(small));
    expect(outcome.ok).toBe(false);
    if (outcome.ok) return;
    expect(outcome.result).toBe(result);
    expect(outcome.sentence).toBe(sentence);
    expect(outcome.details.join('\n')).toMatch(detail);
    expect(lib.records()).toEqual(before);
    expect(lib.facts().length).toBe(small.length);
  });
});

describe('the layout', () => {
  // Every byte of each record belongs to one field the header declares:
  // a field left out of the module's list, or listed twice, breaks this.
  it.each(['sat', 'tp', 'prog'] as const)('of %s records covers the record, field after field', (kind) => {
    const l = lib.layout[kind];
    let at = 0;
    for (const [, offset, size] of l.fields) {
      expect(offset).toBe(at);
      at += size;
    }
    expect(at).toBe(l.size);
    expect(l.fields.some(([name, offset]) => name === 'Used' && offset === l.slot)).toBe(true);
  });
});

describe('save', () => {
  it('gives back a consolidated file byte for byte, and the same again after a reload', () => {
    expect(lib.load(full).ok).toBe(true);
    const first = lib.save();
    expect(first.ok).toBe(true);
    if (!first.ok) return;
    expect(first.bytes.length).toBe(full.length);
    expect(lib.load(first.bytes).ok).toBe(true);
    const second = lib.save();
    expect(second.ok && Buffer.compare(second.bytes, first.bytes)).toBe(0);
  });

  it('writes a program renamed through UpdateNodeParam, with the bytes behind its NUL', () => {
    expect(lib.load(full).ok).toBe(true);
    const rec = lib.progById(7)!;
    const behind = rec.slice(4, 64);
    rec.set([65, 66, 67, 0], 0);
    expect(lib.updateProg(rec)).toBe(Result.OK);
    const saved = lib.save();
    if (!saved.ok) throw new Error(saved.reason);
    lib.load(saved.bytes);
    const again = lib.records().progs.find((p) => p.name === 'ABC')!;
    expect(again.bytes.slice(4, 64)).toEqual(behind);
  });
});

describe('the tool\'s C++ through the module', () => {
  it('finds what check finds and counts what a save drops and leaves out', () => {
    expect(lib.load(small).ok).toBe(true);
    const rec = lib.progById(4)!;
    rec[80] = 3; // service type
    expect(lib.updateProg(rec)).toBe(Result.OK);
    expect(lib.module._DeleteNodesOfSat(Kind.TP, 2)).toBe(Result.OK); // its programs now dangle
    const findings = lib.findings();
    expect(findings.some((f) => /^"Kaleidoskop" is neither TV nor Radio \(service type 3\)/.test(f))).toBe(true);
    expect(findings.filter((f) => /a save drops the program/.test(f))).toHaveLength(3);
    lib.records();
    const effects = lib.saveEffects();
    expect(effects).toMatchObject({ tpsDropped: 0, progsDropped: 3, progsLeftOut: 1 });
    expect(effects.notSaved).toEqual([
      { index: 4, type: 3 },
      ...[5, 6, 11].map((index) => ({ index, dropped: 'its transponder is not in the file' })),
    ]);
  });

  it('exports as `chanbase export` writes: one CSV table, JSON with the file facts', () => {
    const csv = lib.exportOf(small, 'csv').split('\n');
    // The columns are the tool's (the end-to-end suite compares whole files).
    expect(csv[0]).toMatch(/^record,index,id,/);
    expect(csv.some((l) => l.startsWith('prog,10,10,') && l.includes('Caf\\xe9 Musik'))).toBe(true);
    expect(csv.filter((l) => l.startsWith('prog,'))).toHaveLength(12);
    const json = JSON.parse(lib.exportOf(small, 'json')) as { file: { length: number }; programs: { name: string }[] };
    expect(json.file.length).toBe(781736);
    expect(json.programs[10]!.name).toBe('Caf\\xe9 Musik');
  });
});

describe('a failed save', () => {
  it('reaches the page as the library\'s result code, in words, and changes nothing', async () => {
    const { default: createChanbaseModule } = await import('chanbase-module');
    const module = await createChanbaseModule({ print: () => {}, printErr: () => {} });
    const own = new Chanbase(module);
    expect(own.load(small).ok).toBe(true);
    const before = own.records();
    // The save's temporary file cannot be made beside the target.
    module.FS.chmod('/chanbase', 0o555);
    const out = own.save();
    expect(out).toEqual({ ok: false, result: Result.OPEN_FAILED, reason: expect.stringMatching(/cannot be created or put in place/) });
    expect(module.FS.readdir('/chanbase').sort()).toEqual(['.', '..', 'opened']);
    module.FS.chmod('/chanbase', 0o755);
    expect(own.records().progs.map((p) => p.name)).toEqual(before.progs.map((p) => p.name));
    expect(own.save().ok).toBe(true);
  });
});

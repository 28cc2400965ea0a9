// The page's one way into the library: bytes in, records out by the
// header's layouts, edits through the 14 exports, bytes of a save out. The
// tool's own C++ (check, export, names) answers through the module's extra
// entry points; nothing here re-derives what that code computes.
import type { ChanbaseModule } from './module';
import { sameBytes } from './filehandle';
import { t } from './i18n';
import type { PlaceCounts } from './words';

export const Result = { OK: 0, OPEN_FAILED: 1, READ_FAILED: 3, BAD_CHECKSUM: 4, FAILED: 5 } as const;
export const Kind = { SAT: 0, TP: 1, PROG: 2 } as const;
export const SortKey = { NODEID: 0, NAME: 1, TP: 2, SAT: 3, FLAG_BIT6: 4 } as const;
export type SortKeyValue = (typeof SortKey)[keyof typeof SortKey];

/** A record's fields as the public header declares them: name, offset, size. */
export type Field = readonly [name: string, offset: number, size: number];
export interface RecordLayout {
  readonly size: number;
  /** The bytes of the file's slot; behind them, the fields kept in memory. */
  readonly slot: number;
  readonly fields: readonly Field[];
}
/** The header's layouts, as the module compiled them (offsetof, sizeof). */
export interface Layout {
  readonly nameSize: number;
  /** The service types a save keeps, as the header names them. */
  readonly serviceTypes: { readonly tv: number; readonly radio: number };
  /** The bit of a program's flags that the sort by flag bit 6 takes. */
  readonly flagBit6: number;
  readonly sat: RecordLayout;
  readonly tp: RecordLayout;
  readonly prog: RecordLayout;
}

/** Offset of the field, which the header must declare. */
export function offsetOf(layout: RecordLayout, name: string): number {
  const f = layout.fields.find((x) => x[0] === name);
  if (f === undefined) throw new Error(`the record has no field ${name}`);
  return f[1];
}

export interface Sat {
  readonly index: number;
  readonly id: number;
  readonly bytes: Uint8Array;
}
export interface TP {
  readonly index: number;
  readonly id: number;
  readonly satId: number;
  readonly bytes: Uint8Array;
}
export interface Prog {
  readonly index: number;
  readonly id: number;
  /**
   * The name as a person reads and types it, decoded by the encoding
   * chosen: a backslash is itself, a byte that does not decode the mark
   * \xNN (the module's form, ChanbaseToolNameAsRead).
   */
  readonly name: string;
  /** When the name holds marks: its text and its marks in turn, text first, for the eye to tell apart. */
  readonly marked: readonly string[] | null;
  readonly number: number;
  readonly satId: number;
  readonly tpId: number;
  readonly serviceType: number;
  readonly flags: number;
  readonly bit6: boolean;
  readonly bytes: Uint8Array;
}

export interface FileFacts {
  readonly length: number;
  readonly payloadLength: number;
  readonly storedChecksum: number;
  readonly computedChecksum: number;
  readonly checksumMatches: boolean;
  readonly trailer: string;
  readonly bytesBehindTrailer: number;
  readonly longLayout: boolean;
}

/** A program the next save does not write, by visible index, and why. */
export type NotSaved =
  | { readonly index: number; readonly dropped: string }
  | { readonly index: number; readonly type: number };

/** The receiver's lists as the save writes them: visible indexes, each list in its order. */
export interface ListIndexes {
  readonly tv: readonly number[];
  readonly radio: readonly number[];
  /** What the save leaves out, in the library's order. */
  readonly other: readonly number[];
}

/** The lists of the C face's moves (ChanbaseTool.h): the saved two, the rest, the library's own order. */
export const ListCode = { tv: 0, radio: 1, other: 2, all: 3 } as const;
/** Where a move puts programs in a list, with the number that goes with it. */
export type Place =
  | { readonly kind: 'number'; readonly at: number }
  | { readonly kind: 'top' | 'bottom' }
  | { readonly kind: 'before' | 'after'; readonly at: number }
  | { readonly kind: 'by'; readonly at: number };
// The C face's codes of an export's format and of the save's result words.
const FORMAT_JSON = 0;
const FORMAT_CSV = 1;
const EXPLAIN_SAVE = 1;
export const PLACE_CODES = { number: 0, top: 1, bottom: 2, before: 3, after: 4, by: 5 } as const;

/** A move as the C face plans it: the visible index for the library, the number the first program gets. */
export interface MovePlan {
  readonly index: number;
  readonly number: number;
  /** The number asked for was past the last; number is the last. */
  readonly last: boolean;
}

/** The tool's answer: its exit status (0 done) and its text, the answer or the reason. */
export interface ToolAnswer {
  readonly code: number;
  readonly text: string;
}

/** What the next save does to the records held now. */
export interface SaveEffects {
  readonly tpsDropped: number;
  readonly progsDropped: number;
  readonly progsLeftOut: number;
  /** Where each program (by visible index) stands in the saved file; -1: not in it. */
  readonly saved: readonly number[];
  readonly notSaved: readonly NotSaved[];
  /** Which list each program is in. */
  readonly lists: ListIndexes;
  /** Each program's number in that list, by visible index. */
  readonly numbers: readonly number[];
  /** Each program's number in the library's order, by visible index. */
  readonly stored: readonly number[];
}

export interface Records {
  readonly sats: readonly Sat[];
  readonly tps: readonly TP[];
  readonly progs: readonly Prog[];
}

export type LoadOutcome =
  | { readonly ok: true }
  | {
      readonly ok: false;
      readonly result: number;
      /** What the file is, in a sentence: "not a channel database: ...". */
      readonly sentence: string;
      /** The library's reason and what the file breaks. */
      readonly details: readonly string[];
    };

export type SaveOutcome =
  | { readonly ok: true; readonly bytes: Uint8Array }
  | { readonly ok: false; readonly result: number; readonly reason: string };

const DIR = '/chanbase';
const OPENED = `${DIR}/opened`;
const CANDIDATE = `${DIR}/candidate`;
const SAVED = `${DIR}/saved`;
const SAMPLE = `${DIR}/sample`;
const EXPORTED = `${DIR}/exported`;


/** A name as the module reads it: a string, or its text and its marks in turn. */
export type NameAsRead = string | readonly string[];

/** The text of a name as read, to show in a sentence or type back. */
function nameText(name: NameAsRead): string {
  return typeof name === 'string' ? name : name.join('');
}

/**
 * How names' bytes are read and written: DVB's rules, UTF-8 or Latin-1 (or
 * byte for byte, which the page does not offer), in the C face's numbering.
 */
export const Encoding = { BYTES: 0, AUTO: 1, UTF8: 2, LATIN1: 3 } as const;
export type EncodingValue = (typeof Encoding)[keyof typeof Encoding];

// Room for one typed text handed to the module (a search, a new name).
const TEXT_ROOM = 4096;

export class Chanbase {
  private readonly m: ChanbaseModule;
  private readonly record: number;
  private readonly scratch: number;
  // The C face's char** for the text it answers in.
  private readonly slot: number;
  // Where the module keeps the records read last, as the C face takes records.
  private recordsAt = 0;
  private readonly paths = new Map<string, number>();
  /** How records() decodes names and parseName encodes them. */
  encoding: EncodingValue = Encoding.AUTO;
  /** The header's layouts, as the module was compiled with them. */
  readonly layout: Layout;
  private readonly at: {
    satId: number; tpSat: number; tpId: number;
    progNumber: number; progSat: number; progTp: number; progType: number; progFlags: number; progId: number; progName: number;
  };
  // The names records() read last, by node ID, with the bytes they were read from (namesOf).
  // The satellites and transponders records() read last, with their bytes.
  private lastRecords: { readonly satBytes: Uint8Array; readonly sats: readonly Sat[]; readonly tpBytes: Uint8Array; readonly tps: readonly TP[] } | null = null;
  private lastNames: { readonly encoding: EncodingValue; readonly bytes: Uint8Array; readonly names: readonly NameAsRead[]; readonly byId: Map<number, number> } | null = null;

  /** The module itself, for the tool's workflows (workflows/tool.ts). */
  get module(): ChanbaseModule {
    return this.m;
  }

  constructor(module: ChanbaseModule) {
    this.m = module;
    this.layout = this.json<Layout>(module._ChanbaseWebLayout());
    const { sat, tp, prog } = this.layout;
    this.at = {
      satId: offsetOf(sat, 'NodeID'),
      tpSat: offsetOf(tp, 'SatNodeID'),
      tpId: offsetOf(tp, 'NodeID'),
      progNumber: offsetOf(prog, 'ProgNumber'),
      progSat: offsetOf(prog, 'SatNodeID'),
      progTp: offsetOf(prog, 'TPNodeID'),
      progType: offsetOf(prog, 'ServiceType'),
      progFlags: offsetOf(prog, 'ProgFlags'),
      progId: offsetOf(prog, 'NodeID'),
      progName: offsetOf(prog, 'Name'),
    };
    this.record = module._malloc(prog.size);
    this.scratch = module._malloc(TEXT_ROOM);
    // The char** and, behind it, the size_t length some answers have.
    this.slot = module._malloc(8);
    try {
      module.FS.mkdir(DIR);
    } catch {
      // made by an earlier wrapper on the same module
    }
    // Every string the wrapper hands the module is made now, before any
    // memory image is taken: an image put back must not free one of them.
    for (const text of [OPENED, CANDIDATE, SAVED, SAMPLE, EXPORTED, DIR]) this.cString(text);
  }

  /** Bytes of WebAssembly memory the module holds, used or not. */
  memorySize(): number {
    return this.m.HEAPU8.buffer.byteLength;
  }

  /**
   * The module's memory up to the end of its heap: every byte of the
   * library's state (lists, image, tables), with nothing outside it that
   * the library reads. Put back, it is that state again, exactly.
   */
  memoryImage(): Uint8Array {
    return this.m.HEAPU8.slice(0, this.m._sbrk(0));
  }
  /**
   * Calls keep(memory) with the module's memory as the library's state
   * alone: the records read for the page and the last answer are dropped
   * first, and read again after.
   */
  withLibraryMemory(keep: (memory: Uint8Array) => void): void {
    this.m._ChanbaseWebForget();
    keep(this.m.HEAPU8.subarray(0, this.m._sbrk(0)));
    this.m._ChanbaseWebRecords();
  }

  /** The module's memory as it is, without a copy: read it at once. */
  memoryView(): Uint8Array {
    return this.m.HEAPU8.subarray(0, this.m._sbrk(0));
  }
  /** Zeroes the module's memory from from up to length. */
  clearMemory(length: number, from = 0): void {
    this.m.HEAPU8.fill(0, from, length);
  }
  restoreMemoryImage(image: Uint8Array, at = 0): void {
    this.m.HEAPU8.set(image, at);
  }

  /**
   * Runs fn, which may load and save other files, then puts the module's
   * memory and what this wrapper read of it back as they were: the database
   * held, exactly. A look at other files on a module made and warm already,
   * where one of their own would be made and warmed first.
   */
  meanwhile<T>(fn: () => T): T {
    const image = this.memoryImage();
    const { recordsAt, lastRecords, lastNames } = this;
    try {
      return fn();
    } finally {
      // The heap fn grew is zero again, as it was before.
      this.clearMemory(this.memoryView().length, image.length);
      this.restoreMemoryImage(image);
      this.recordsAt = recordsAt;
      this.lastRecords = lastRecords;
      this.lastNames = lastNames;
    }
  }

  /** A NUL-terminated copy of text in the module's memory, kept. */
  private cString(text: string): number {
    let p = this.paths.get(text);
    if (p === undefined) {
      const n = this.m.lengthBytesUTF8(text) + 1;
      p = this.m._malloc(n);
      this.m.stringToUTF8(text, p, n);
      this.paths.set(text, p);
    }
    return p;
  }

  /**
   * Text typed by the user as UTF-8 in the room made for it, nothing
   * allocated, with its length: a NUL inside stays, and a lone surrogate
   * goes as the three bytes no UTF-8 has, so the grammar refuses both
   * rather than seeing another name.
   */
  private typed(text: string): { at: number; length: number } | null {
    const heap = this.m.HEAPU8;
    let n = 0;
    const put = (b: number): boolean => {
      if (n + 1 >= TEXT_ROOM) return false;
      heap[this.scratch + n++] = b;
      return true;
    };
    for (let i = 0; i < text.length; i++) {
      let c = text.charCodeAt(i);
      const next = i + 1 < text.length ? text.charCodeAt(i + 1) : 0;
      if (c >= 0xd800 && c <= 0xdbff && next >= 0xdc00 && next <= 0xdfff) {
        c = 0x10000 + ((c - 0xd800) << 10) + (next - 0xdc00);
        i++;
      }
      const ok =
        c < 0x80
          ? put(c)
          : c < 0x800
            ? put(0xc0 | (c >> 6)) && put(0x80 | (c & 63))
            : c < 0x10000
              ? put(0xe0 | (c >> 12)) && put(0x80 | ((c >> 6) & 63)) && put(0x80 | (c & 63))
              : put(0xf0 | (c >> 18)) && put(0x80 | ((c >> 12) & 63)) && put(0x80 | ((c >> 6) & 63)) && put(0x80 | (c & 63));
      if (!ok) return null;
    }
    heap[this.scratch + n] = 0;
    return { at: this.scratch, length: n };
  }

  private json<T>(ptr: number): T {
    return JSON.parse(this.m.UTF8ToString(ptr)) as T;
  }

  /**
   * Loads a file's bytes. A refused file leaves the database held before
   * as it was, and says what the file is.
   */
  load(bytes: Uint8Array, keep = true): LoadOutcome {
    this.m.FS.writeFile(CANDIDATE, bytes);
    const result = this.m._LoadDBFromFile(this.cString(CANDIDATE));
    if (result !== Result.OK) {
      const why = this.answer<{ sentence: string; details: string[] }>((t) => this.m._ChanbaseToolWhyRefused(this.cString(CANDIDATE), result, t));
      this.m.FS.unlink(CANDIDATE);
      return { ok: false, result, sentence: why.sentence, details: why.details };
    }
    if (keep) this.m.FS.rename(CANDIDATE, OPENED);
    return { ok: true };
  }

  /**
   * Loads a file's bytes for a while: keep() makes them the file that is
   * open, drop() puts back the database held before, exactly (its memory
   * image), so that the page can ask first whether to drop edits for a
   * file known to open.
   */
  loadTentatively(bytes: Uint8Array, mayDrop: boolean): LoadOutcome & { keep(): void; drop(): void } {
    const before = mayDrop ? this.memoryImage() : new Uint8Array(0);
    const outcome = this.load(bytes, false);
    const keep = (): void => {
      if (outcome.ok) this.m.FS.rename(CANDIDATE, OPENED);
    };
    const drop = (): void => {
      if (!outcome.ok || !mayDrop) return;
      this.restoreMemoryImage(before);
      this.m.FS.unlink(CANDIDATE);
    };
    return { ...outcome, keep, drop };
  }

  /** The bytes of the last file that load took, as they were opened. */
  openedBytes(): Uint8Array {
    return this.m.FS.readFile(OPENED);
  }

  /** Loads the last file that load took again: the state right after it. */
  reload(): number {
    return this.m._LoadDBFromFile(this.cString(OPENED));
  }

  /** The header facts of the file that is open. */
  facts(): FileFacts {
    return this.answer<FileFacts>((t) => this.m._ChanbaseToolFileFacts(this.cString(OPENED), t));
  }

  /**
   * The used records of the three lists, by visible index. The module reads
   * them through the exports in one call; each record here is a view of
   * one copy of them all, decoded by the header's layouts.
   */
  records(): Records {
    // A ChanbaseToolRecords: each array's address, then its count.
    this.recordsAt = this.m._ChanbaseWebRecords();
    const where = new Int32Array(this.m.HEAPU8.buffer, this.recordsAt, 6).slice();
    const [satsAt, nSats, tpsAt, nTps, progsAt, nProgs] = Array.from(where) as [number, number, number, number, number, number];
    const { sat, tp, prog } = this.layout;
    const at = this.at;
    const block = (from: number, count: number, size: number): Uint8Array => this.m.HEAPU8.slice(from, from + count * size);
    const satBytes = block(satsAt, nSats, sat.size);
    const tpBytes = block(tpsAt, nTps, tp.size);
    const progBytes = block(progsAt, nProgs, prog.size);
    // Most edits leave the satellites and transponders as they were: the
    // same arrays then, which the page need not take in again.
    const last = this.lastRecords;
    let sats = last !== null && sameBytes(last.satBytes, satBytes) ? last.sats : null;
    if (sats === null) {
      const made: Sat[] = [];
      for (let v = 0; v < nSats; v++) {
        const bytes = satBytes.subarray(v * sat.size, (v + 1) * sat.size);
        made.push({ index: v, id: bytes[at.satId]!, bytes });
      }
      sats = made;
    }
    let tps = last !== null && sameBytes(last.tpBytes, tpBytes) ? last.tps : null;
    if (tps === null) {
      const tpView = new DataView(tpBytes.buffer);
      const made: TP[] = [];
      for (let v = 0; v < nTps; v++) {
        const o = v * tp.size;
        made.push({ index: v, id: tpView.getInt32(o + at.tpId, true), satId: tpBytes[o + at.tpSat]!, bytes: tpBytes.subarray(o, o + tp.size) });
      }
      tps = made;
    }
    this.lastRecords = { satBytes: last !== null && sats === last.sats ? last.satBytes : satBytes, sats, tpBytes: last !== null && tps === last.tps ? last.tpBytes : tpBytes, tps };
    const progView = new DataView(progBytes.buffer);
    const names = this.namesOf(progBytes, progView, nProgs);
    const progs: Prog[] = [];
    for (let v = 0; v < nProgs; v++) {
      const o = v * prog.size;
      const flags = progBytes[o + at.progFlags]!;
      progs.push({
        index: v,
        id: progView.getInt32(o + at.progId, true),
        name: nameText(names[v] ?? ''),
        marked: typeof names[v] === 'string' ? null : (names[v] as readonly string[]),
        number: progView.getUint16(o + at.progNumber, true),
        satId: progBytes[o + at.progSat]!,
        tpId: progView.getUint16(o + at.progTp, true),
        serviceType: progBytes[o + at.progType]!,
        flags,
        bit6: (flags & this.layout.flagBit6) !== 0,
        bytes: progBytes.subarray(o, o + prog.size),
      });
    }
    return { sats, tps, progs };
  }

  /**
   * The shown names of the records of progBytes. Only the module decodes
   * names; a program whose name field holds the bytes it held at the last
   * read keeps the text decoded then, so that a move, a sort or an undo,
   * which rename nothing, decode nothing. One name changed decodes them all.
   */
  private namesOf(progBytes: Uint8Array, view: DataView, n: number): NameAsRead[] {
    const size = this.layout.prog.size;
    const from = this.at.progName;
    const width = this.layout.nameSize;
    const last = this.lastNames;
    const ids = new Int32Array(n);
    for (let v = 0; v < n; v++) ids[v] = view.getInt32(v * size + this.at.progId, true);
    let names: NameAsRead[] | null = null;
    if (last !== null && last.encoding === this.encoding) {
      names = new Array<NameAsRead>(n);
      for (let v = 0; v < n && names !== null; v++) {
        const w = last.byId.get(ids[v]!);
        const o = v * size + from;
        const wo = w === undefined ? 0 : w * size + from;
        if (w === undefined) names = null;
        else {
          for (let i = 0; i < width; i++) if (progBytes[o + i] !== last.bytes[wo + i]) { names = null; break; }
          if (names !== null) names[v] = last.names[w]!;
        }
      }
    }
    names ??= this.answer<NameAsRead[]>((t) => this.m._ChanbaseToolNames(this.recordsAt, this.encoding, t));
    const byId = new Map<number, number>();
    for (let v = 0; v < n; v++) byId.set(ids[v]!, v);
    this.lastNames = { encoding: this.encoding, bytes: progBytes, names, byId };
    return names;
  }

  /** What `chanbase check` finds in the records held now. */
  findings(): string[] {
    const a = this.toolCall((t) => this.m._ChanbaseToolFindings(t));
    return a.code === 0 ? (JSON.parse(a.text) as string[]) : [a.text.trim()];
  }

  /** Satellites and transponders of the records read last (records()) as the receiver's menus count them. */
  places(): PlaceCounts {
    return this.answer<PlaceCounts>((t) => this.m._ChanbaseToolPlaces(this.recordsAt, t));
  }

  /** What the next save does to the records read last (records()). */
  saveEffects(): SaveEffects {
    return this.answer<SaveEffects>((t) => this.m._ChanbaseToolSaveReport(this.recordsAt, t));
  }

  /** The JSON a function of the C face answers in; its refusal, which none of these questions gives a page, throws. */
  private answer<T>(fn: (slot: number) => number): T {
    const a = this.toolCall(fn);
    if (a.code !== 0) throw new Error(a.text.trim());
    return JSON.parse(a.text) as T;
  }

  /**
   * Calls a function of the C face with the char** it answers through and
   * takes its text, freed at once. The tool's workflows call through it too.
   */
  toolCall(fn: (slot: number) => number): ToolAnswer {
    let code = 0;
    const text = this.toolAnswer((t) => (code = fn(t)), (p) => this.m.UTF8ToString(p));
    return { code, text };
  }

  /**
   * The same with what the answer is read as: read(pointer, its length when
   * the function gives one, whether it answered OK); freed after.
   */
  private toolAnswer<T>(fn: (slot: number) => number, read: (at: number, length: number, ok: boolean) => T): T | string {
    const words = (): Int32Array => new Int32Array(this.m.HEAPU8.buffer, this.slot, 2);
    words().set([0, 0]);
    const code = fn(this.slot);
    const at = words()[0]!;
    const length = words()[1]!;
    if (at === 0) return t('the module has no memory left');
    try {
      return read(at, length, code === 0);
    } finally {
      this.m._ChanbaseToolFree(at);
    }
  }

  /** Calls fn with the node IDs in the module's memory, freed after. */
  withIds<T>(ids: readonly number[], fn: (at: number) => T): T {
    const p = this.m._malloc(Math.max(4, ids.length * 4));
    if (p === 0) throw new Error('the module has no memory left');
    new Int32Array(this.m.HEAPU8.buffer, p, ids.length).set(ids);
    try {
      return fn(p);
    } finally {
      this.m._free(p);
    }
  }

  /**
   * Where the programs with these node IDs, all of the list, go when moved
   * to place, as the tool's move plans it; or why they cannot.
   */
  planMove(list: keyof typeof ListCode, ids: readonly number[], place: Place): MovePlan | { refused: string } {
    const at = 'at' in place ? place.at : 0;
    const a = this.withIds(ids, (p) =>
      this.toolCall((t) => this.m._ChanbaseToolPlanMove(ListCode[list], p, ids.length, PLACE_CODES[place.kind], at, t)),
    );
    return a.code === 0 ? (JSON.parse(a.text) as MovePlan) : { refused: a.text.trim() };
  }

  /** What deleting the satellite or transponder with that node ID takes along, or null: none is held. */
  deleteCounts(kind: typeof Kind.SAT | typeof Kind.TP, id: number): { transponders: number; programs: number } | null {
    const a = this.toolCall((t) => this.m._ChanbaseToolDeleteCounts(kind, id, t));
    return a.code === 0 ? (JSON.parse(a.text) as { transponders: number; programs: number }) : null;
  }

  /** Writes the name's bytes into the program with that node ID, by the tool's rename. */
  setName(id: number, name: Uint8Array): number {
    if (name.length + 1 > TEXT_ROOM) return Result.FAILED;
    this.m.HEAPU8.set(name, this.scratch);
    const a = this.toolCall((t) => this.m._ChanbaseToolSetName(id, this.scratch, name.length, t));
    return a.code === 0 ? Result.OK : Result.FAILED;
  }

  /**
   * The bytes a save of the database held now writes, the state left as it
   * was: the module saves and keeps the held lists as they were.
   */
  savedFile(): SaveOutcome {
    const result = this.m._ChanbaseWebSavedFile(this.cString(SAVED));
    return this.savedBytes(result);
  }

  /** What `chanbase export` writes for the file savedFile() gives; the state stays. */
  exportOfSaved(format: 'csv' | 'json'): string {
    const result = this.m._ChanbaseWebExportOfSaved(this.cString(SAVED), format === 'csv' ? FORMAT_CSV : FORMAT_JSON, this.cString(EXPORTED));
    if (!this.savedBytes(result).ok) return '';
    // No file: the export refused the saved file.
    const text = this.m.FS.readdir(DIR).includes('exported') ? new TextDecoder().decode(this.m.FS.readFile(EXPORTED)) : '';
    if (text !== '') this.m.FS.unlink(EXPORTED);
    return text;
  }

  /** The saved file's bytes after a save that gave result, taken out of the module's files; or why it failed. */
  private savedBytes(result: number): SaveOutcome {
    if (result !== Result.OK)
      return { ok: false, result, reason: this.toolCall((t) => this.m._ChanbaseToolExplain(EXPLAIN_SAVE, result, t)).text };
    const bytes = this.m.FS.readFile(SAVED);
    this.m.FS.unlink(SAVED);
    return { ok: true, bytes };
  }

  /**
   * The library's save of the database held now. The save consolidates the
   * lists in memory as it does for any host: node IDs become positions.
   */
  save(): SaveOutcome {
    return this.savedBytes(this.m._SaveDBToFile(this.cString(SAVED)));
  }

  /**
   * What `chanbase export FILE --format FORMAT` writes for these bytes. It
   * loads them, so the database held before is replaced.
   */
  exportOf(bytes: Uint8Array, format: 'csv' | 'json'): string {
    this.m.FS.writeFile(SAVED, bytes);
    const path = this.cString(SAVED);
    const a = this.m._LoadDBFromFile(path) === Result.OK
      ? this.toolCall((t) => this.m._ChanbaseToolExport(format === 'csv' ? FORMAT_CSV : FORMAT_JSON, path, t))
      : null;
    const text = a !== null && a.code === 0 ? a.text : '';
    this.m.FS.unlink(SAVED);
    return text;
  }

  /** A synthetic database: the tool's small sample, or a full one. */
  sample(full: boolean): Uint8Array {
    if (this.m._ChanbaseWebSample(this.cString(SAMPLE), full ? 1 : 0) !== 0)
      throw new Error('the sample could not be written');
    const bytes = this.m.FS.readFile(SAMPLE);
    this.m.FS.unlink(SAMPLE);
    return bytes;
  }

  /**
   * The library's operations timed on a full database, as the native
   * chanbase_web_ops times them: seconds by operation. It loads that
   * database, replacing the one held.
   */
  timeOps(): Map<string, number> {
    return new Map(this.json<[string, number][]>(this.m._ChanbaseWebTimeOps(this.cString(DIR))));
  }

  // ---- The exports, one call each, with the wrapper's buffer. ----

  select(kind: number, ids: Iterable<number>): number {
    this.m._UnSelectAllNodes(kind);
    for (const id of ids) {
      const r = this.m._SelectNode(kind, id);
      if (r !== Result.OK) {
        this.m._UnSelectAllNodes(kind);
        return r;
      }
    }
    return Result.OK;
  }
  deleteSelected(kind: number): number {
    return this.m._DeleteSelectedNodes(kind);
  }
  /** A satellite or transponder with everything on it, by the tool's one cascade. */
  deleteWithOwned(kind: typeof Kind.SAT | typeof Kind.TP, id: number): number {
    const a = this.toolCall((t) => (kind === Kind.SAT ? this.m._ChanbaseToolDeleteSatellite(id, t) : this.m._ChanbaseToolDeleteTransponder(id, t)));
    return a.code === 0 ? Result.OK : Result.FAILED;
  }
  moveSelectedToIndex(kind: number, index: number): number {
    return this.m._MoveSelectedNodesToPositionByVisibleIndex(kind, index);
  }
  sortSelected(key: SortKeyValue): number {
    return this.m._SortSelected(Kind.PROG, key);
  }
  /** The stored program with that node ID, whole, or null. */
  progById(id: number): Uint8Array | null {
    if (this.m._GetNodeParamByNodeID(Kind.PROG, this.record, id) !== Result.OK) return null;
    return this.m.HEAPU8.slice(this.record, this.record + this.layout.prog.size);
  }
  updateProg(bytes: Uint8Array): number {
    this.m.HEAPU8.set(bytes.subarray(0, this.layout.prog.size), this.record);
    return this.m._UpdateNodeParam(Kind.PROG, this.record);
  }
  /**
   * A new name typed for the program at that visible index (of the records
   * read last), as the bytes the record takes, or why it is refused: typed
   * as the page shows names (a backslash is itself, \xNN a byte), encoded
   * by the setting.
   */
  parseName(text: string, index: number): { bytes: Uint8Array } | { refused: string } {
    const at = this.typed(text);
    if (at === null) return { refused: t('the new name is far too long') };
    // The name it replaces, whose table Auto keeps: the record's Name field.
    const like = this.m._GetNodeParamByVisibleIndex(Kind.PROG, this.record, index) === Result.OK;
    const a = this.toolAnswer(
      (t) => this.m._ChanbaseToolTypedAsRead(at.at, at.length, this.encoding, like ? this.record : 0, like ? this.layout.nameSize : 0, t, t + 4),
      (p, n, ok) => (ok ? this.m.HEAPU8.slice(p, p + n) : this.m.UTF8ToString(p)),
    );
    return a instanceof Uint8Array ? { bytes: a } : { refused: a.trim() };
  }

  /** The table the setting reads the name of the program at that visible index in, in a person's words; '' for none. */
  tableOf(index: number): string {
    if (this.m._GetNodeParamByVisibleIndex(Kind.PROG, this.record, index) !== Result.OK) return '';
    const a = this.toolCall((t) => this.m._ChanbaseToolNameAsRead(this.record, this.layout.nameSize, this.encoding, t));
    return a.code === 0 ? (JSON.parse(a.text) as { table: string }).table : '';
  }

  /** The setting the names of the file held read best by, weighed over all of them: Auto or Latin-1. */
  weighedEncoding(): EncodingValue {
    // A view made after the call: the module's memory may have grown.
    const word = (): Int32Array => new Int32Array(this.m.HEAPU8.buffer, this.slot, 1);
    word()[0] = Encoding.AUTO;
    this.m._ChanbaseToolWeighedEncoding(this.slot);
    return word()[0] === Encoding.LATIN1 ? Encoding.LATIN1 : Encoding.AUTO;
  }

  /**
   * Visible indexes (of the records read last) of the programs whose names
   * match what the user typed, folded as the tool's search folds; prefix:
   * whose names start with it.
   */
  search(query: string, prefix = false): Set<number> {
    const at = this.typed(query);
    if (at === null) return new Set();
    return new Set(this.answer<number[]>((t) => this.m._ChanbaseToolSearch(this.recordsAt, at.at, this.encoding, prefix ? 1 : 0, t)));
  }

  /** Where a program's service type lies in its record. */
  get serviceTypeOffset(): number {
    return this.at.progType;
  }
}

// The page's one way into the library: bytes in, records out by the
// header's layouts, edits through the 14 exports, bytes of a save out. The
// tool's own C++ (check, export, names) answers through the module's extra
// entry points; nothing here re-derives what that code computes.
import type { ChanbaseModule } from './module';

export const Result = { OK: 0, OPEN_FAILED: 1, READ_FAILED: 3, BAD_CHECKSUM: 4, FAILED: 5 } as const;
export const Kind = { SAT: 0, TP: 1, PROG: 2 } as const;
export const SortKey = { NODEID: 0, NAME: 1, TP: 2, SAT: 3, FLAG_BIT6: 4 } as const;
export type SortKeyValue = (typeof SortKey)[keyof typeof SortKey];

// Record sizes and the offsets of the fields the library interprets
// (include/chanbase/Chanbase.h).
export const SAT_SIZE = 88;
export const TP_SIZE = 44;
export const PROG_SIZE = 172;
export const NAME_SIZE = 64;
const SAT_ID = 85;
const TP_SAT = 23;
const TP_ID = 40;
const PROG_NUMBER = 64;
const PROG_SAT = 70;
const PROG_TP = 72;
const PROG_TYPE = 80;
const PROG_FLAGS = 81;
const PROG_ID = 168;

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
  /** The name as the tool shows it: printable ASCII, \\, \" and \xNN. */
  readonly name: string;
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

/** What the next save does to the records held now. */
export interface SaveEffects {
  readonly tpsDropped: number;
  readonly progsDropped: number;
  readonly progsLeftOut: number;
}

export interface Records {
  readonly sats: readonly Sat[];
  readonly tps: readonly TP[];
  readonly progs: readonly Prog[];
}

export type LoadOutcome =
  | { readonly ok: true }
  | { readonly ok: false; readonly result: number; readonly reasons: readonly string[] };

export type SaveOutcome =
  | { readonly ok: true; readonly bytes: Uint8Array }
  | { readonly ok: false; readonly result: number; readonly reason: string };

const DIR = '/chanbase';
const OPENED = `${DIR}/opened`;
const CANDIDATE = `${DIR}/candidate`;
const SAVED = `${DIR}/saved`;
const SAMPLE = `${DIR}/sample`;

function lines(text: string): string[] {
  return text.split('\n').filter((l) => l.length > 0);
}

export class Chanbase {
  private readonly m: ChanbaseModule;
  private readonly record: number;
  private readonly paths = new Map<string, number>();

  constructor(module: ChanbaseModule) {
    this.m = module;
    this.record = module._malloc(PROG_SIZE);
    try {
      module.FS.mkdir(DIR);
    } catch {
      // made by an earlier wrapper on the same module
    }
    // Every string the wrapper hands the module is made now, before any
    // memory image is taken: an image put back must not free one of them.
    for (const text of [OPENED, CANDIDATE, SAVED, SAMPLE, DIR, 'csv', 'json']) this.cString(text);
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
  restoreMemoryImage(image: Uint8Array): void {
    this.m.HEAPU8.set(image, 0);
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

  private text(ptr: number): string {
    return this.m.UTF8ToString(ptr);
  }

  /**
   * Loads a file's bytes. A refused file leaves the database held before
   * as it was, and the reasons say why, in the tool's words.
   */
  load(bytes: Uint8Array): LoadOutcome {
    this.m.FS.writeFile(CANDIDATE, bytes);
    const result = this.m._LoadDBFromFile(this.cString(CANDIDATE));
    if (result !== Result.OK) {
      const reasons = lines(this.text(this.m._ChanbaseWebRefusal(this.cString(CANDIDATE), result)));
      this.m.FS.unlink(CANDIDATE);
      return { ok: false, result, reasons };
    }
    this.m.FS.rename(CANDIDATE, OPENED);
    return { ok: true };
  }

  /** Loads the last file that load took again: the state right after it. */
  reload(): number {
    return this.m._LoadDBFromFile(this.cString(OPENED));
  }

  /** The header facts of the file that is open. */
  facts(): FileFacts {
    return JSON.parse(this.text(this.m._ChanbaseWebFacts(this.cString(OPENED)))) as FileFacts;
  }

  /**
   * The used records of the three lists, by visible index. The module reads
   * them through the exports in one call; each record here is a view of
   * one copy of them all, decoded by the header's layouts.
   */
  records(): Records {
    const layout = new Int32Array(this.m.HEAPU8.buffer, this.m._ChanbaseWebRecords(), 6).slice();
    const [nSats, nTps, nProgs, satsAt, tpsAt, progsAt] = Array.from(layout) as [number, number, number, number, number, number];
    const block = (at: number, count: number, size: number): Uint8Array => this.m.HEAPU8.slice(at, at + count * size);
    const satBytes = block(satsAt, nSats, SAT_SIZE);
    const tpBytes = block(tpsAt, nTps, TP_SIZE);
    const progBytes = block(progsAt, nProgs, PROG_SIZE);
    const sats: Sat[] = [];
    for (let v = 0; v < nSats; v++) {
      const bytes = satBytes.subarray(v * SAT_SIZE, (v + 1) * SAT_SIZE);
      sats.push({ index: v, id: bytes[SAT_ID]!, bytes });
    }
    const tpView = new DataView(tpBytes.buffer);
    const tps: TP[] = [];
    for (let v = 0; v < nTps; v++) {
      const at = v * TP_SIZE;
      tps.push({ index: v, id: tpView.getInt32(at + TP_ID, true), satId: tpBytes[at + TP_SAT]!, bytes: tpBytes.subarray(at, at + TP_SIZE) });
    }
    const names = this.text(this.m._ChanbaseWebNames()).split('\n');
    const progView = new DataView(progBytes.buffer);
    const progs: Prog[] = [];
    for (let v = 0; v < nProgs; v++) {
      const at = v * PROG_SIZE;
      const flags = progBytes[at + PROG_FLAGS]!;
      progs.push({
        index: v,
        id: progView.getInt32(at + PROG_ID, true),
        name: names[v] ?? '',
        number: progView.getUint16(at + PROG_NUMBER, true),
        satId: progBytes[at + PROG_SAT]!,
        tpId: progView.getUint16(at + PROG_TP, true),
        serviceType: progBytes[at + PROG_TYPE]!,
        flags,
        bit6: (flags & 0x40) !== 0,
        bytes: progBytes.subarray(at, at + PROG_SIZE),
      });
    }
    return { sats, tps, progs };
  }

  /** What `chanbase check` finds in the records held now. */
  findings(): string[] {
    return lines(this.text(this.m._ChanbaseWebFindings()));
  }

  saveEffects(): SaveEffects {
    const [tps, progs, leftOut] = this.text(this.m._ChanbaseWebSaveEffects()).split(' ').map(Number);
    return { tpsDropped: tps ?? 0, progsDropped: progs ?? 0, progsLeftOut: leftOut ?? 0 };
  }

  /**
   * The library's save of the database held now. The save consolidates the
   * lists in memory as it does for any host: node IDs become positions.
   */
  save(): SaveOutcome {
    const result = this.m._SaveDBToFile(this.cString(SAVED));
    if (result !== Result.OK)
      return { ok: false, result, reason: this.text(this.m._ChanbaseWebExplainSave(result)) };
    const bytes = this.m.FS.readFile(SAVED);
    this.m.FS.unlink(SAVED);
    return { ok: true, bytes };
  }

  /**
   * What `chanbase export FILE --format FORMAT` writes for these bytes. It
   * loads them, so the database held before is replaced.
   */
  exportOf(bytes: Uint8Array, format: 'csv' | 'json'): string {
    this.m.FS.writeFile(SAVED, bytes);
    const text = this.text(this.m._ChanbaseWebExport(this.cString(SAVED), this.cString(format)));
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
    const text = this.text(this.m._ChanbaseWebTimeOps(this.cString(DIR)));
    return new Map(lines(text).map((l) => {
      const [name, seconds] = l.split('\t');
      return [name ?? '', Number(seconds)];
    }));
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
  deleteOfSat(kind: number, satId: number): number {
    return this.m._DeleteNodesOfSat(kind, satId);
  }
  deleteOfTP(tpId: number): number {
    return this.m._DeleteNodesOfTP(Kind.PROG, tpId);
  }
  moveSelectedToIndex(kind: number, index: number): number {
    return this.m._MoveSelectedNodesToPositionByVisibleIndex(kind, index);
  }
  sortSelected(key: SortKeyValue): number {
    return this.m._SortSelected(Kind.PROG, key);
  }
  /** The stored program with that node ID, whole (172 bytes), or null. */
  progById(id: number): Uint8Array | null {
    if (this.m._GetNodeParamByNodeID(Kind.PROG, this.record, id) !== Result.OK) return null;
    return this.m.HEAPU8.slice(this.record, this.record + PROG_SIZE);
  }
  updateProg(bytes: Uint8Array): number {
    this.m.HEAPU8.set(bytes.subarray(0, PROG_SIZE), this.record);
    return this.m._UpdateNodeParam(Kind.PROG, this.record);
  }
}

// The words the page uses for the records: the receiver's, not the
// library's. Satellites and transponders are named by their place in their
// lists, as a receiver's menus count them; their bytes stay opaque.
import type { NotSaved, Prog, Records } from './chanbase';
import type { ListName } from './lists';
import { formatCount, t, tNoop } from './i18n';

/** n as a count with the locale's separators: "4,000", "4.000". */
export const count = formatCount;

// TRANSLATORS: the names of the lists, on their tabs and in sentences ("Delete 3 programs from {list}?").
export const LIST_TITLES: Record<ListName, string> = {
  tv: tNoop('TV'),
  radio: tNoop('Radio'),
  other: tNoop('Not saved'),
  all: tNoop('All, as stored'),
};

/** A list's name in the page's language. */
export function listTitle(name: ListName): string {
  return t(LIST_TITLES[name]);
}

// TRANSLATORS: the sort keys, by the library's numbers, in "Sorted 3 programs by {key}".
// The record's node ID and bit 6 show only as columns of Details: the history
// names them as those columns, for whoever reads it with Details off.
export const SORT_NAMES = [tNoop('the Node ID column of Details'), tNoop('name'), tNoop('transponder'), tNoop('satellite'), tNoop('the Bit 6 column of Details')];

/** "(no name)" for an empty name: a blank row reads as a gap in the list. */
export function shownName(p: Prog): string {
  return p.name === '' ? t('(no name)') : p.name;
}

/** Satellites and transponders as the receiver's menus count them, each array by visible index (the module's answer). */
export interface PlaceCounts {
  readonly sats: { readonly number: readonly number[]; readonly transponders: readonly number[]; readonly programs: readonly number[] };
  readonly tps: { readonly number: readonly number[]; readonly programs: readonly number[] };
}

/** No satellites, no transponders: before a file is open. */
export const NO_PLACES: PlaceCounts = { sats: { number: [], transponders: [], programs: [] }, tps: { number: [], programs: [] } };

/** Places of satellites and transponders, from 1, by node ID, with how many records name each. */
export class Places {
  private readonly sat = new Map<number, number>();
  private readonly tp = new Map<number, { n: number; of: number }>();
  private readonly satTps = new Map<number, number>();
  private readonly satProgs = new Map<number, number>();
  private readonly tpProgs = new Map<number, number>();
  constructor(records: Records, counts: PlaceCounts) {
    records.sats.forEach((s, i) => {
      this.sat.set(s.id, counts.sats.number[i] ?? 0);
      this.satTps.set(s.id, counts.sats.transponders[i] ?? 0);
      this.satProgs.set(s.id, counts.sats.programs[i] ?? 0);
    });
    records.tps.forEach((x, i) => {
      this.tp.set(x.id, { n: counts.tps.number[i] ?? 0, of: x.satId });
      this.tpProgs.set(x.id, counts.tps.programs[i] ?? 0);
    });
  }
  /** How many transponders name the satellite with that node ID. */
  transpondersOf(satId: number): number {
    return this.satTps.get(satId) ?? 0;
  }
  /** How many programs name the satellite, or the transponder, with that node ID. */
  programsOf(kind: 'sat' | 'tp', id: number): number {
    return (kind === 'sat' ? this.satProgs : this.tpProgs).get(id) ?? 0;
  }
  /** "Satellite 12", or what the record names when no satellite has that ID. */
  satellite(id: number): string {
    const n = this.sat.get(id);
    return n === undefined ? t('missing satellite (ID {id})', { id: String(id) }) : t('Satellite {number}', { number: String(n) });
  }
  /** The same within a sentence: "satellite 12". */
  satelliteInText(id: number): string {
    const n = this.sat.get(id);
    return n === undefined ? t('missing satellite (ID {id})', { id: String(id) }) : t('satellite {number}', { number: String(n) });
  }
  /** The satellite's number alone, for a column. */
  satNumber(id: number): string {
    const n = this.sat.get(id);
    return n === undefined ? t('? (ID {id})', { id: String(id) }) : String(n);
  }
  /** "Transponder 3 of satellite 12". */
  transponder(id: number): string {
    const tp = this.tp.get(id);
    return tp === undefined
      ? t('missing transponder (ID {id})', { id: String(id) })
      : t('Transponder {number} of satellite {satellite}', { number: String(tp.n), satellite: this.satNumber(tp.of) });
  }
  /** The same within a sentence: "transponder 3 of satellite 12". */
  transponderInText(id: number): string {
    const tp = this.tp.get(id);
    return tp === undefined
      ? t('missing transponder (ID {id})', { id: String(id) })
      : t('transponder {number} of satellite {satellite}', { number: String(tp.n), satellite: this.satNumber(tp.of) });
  }
  /** "Transponder 3", its place among its satellite's. */
  transponderAlone(id: number): string {
    const tp = this.tp.get(id);
    return tp === undefined ? t('missing transponder (ID {id})', { id: String(id) }) : t('Transponder {number}', { number: String(tp.n) });
  }
  /** "3 of 12", for a column. */
  tpShort(id: number): string {
    const tp = this.tp.get(id);
    return tp === undefined ? t('? (ID {id})', { id: String(id) }) : t('{number} of {satellite}', { number: String(tp.n), satellite: this.satNumber(tp.of) });
  }
}

/** Why the save leaves a program out, in a sentence's end. */
export function whyNotSaved(n: NotSaved): string {
  if ('type' in n) return t('it is neither TV nor Radio');
  return t('the save drops it: {reason}', { reason: n.dropped });
}

// The words the page uses for the records: the receiver's, not the
// library's. Satellites and transponders are named by their place in their
// lists, as a receiver's menus count them; their bytes stay opaque.
import type { NotSaved, Prog, Records } from './chanbase';
import type { ListName } from './lists';

// One formatter for every count: toLocaleString makes a new one each call,
// some 0.1 ms apiece, and an open says a few hundred counts.
const counts = new Intl.NumberFormat('en');

/** n as a count with thousands separators: "4,000". */
export function count(n: number): string {
  return counts.format(n);
}

export function plural(n: number, one: string, many: string): string {
  return `${count(n)} ${n === 1 ? one : many}`;
}

export const LIST_TITLES: Record<ListName, string> = {
  tv: 'TV',
  radio: 'Radio',
  other: 'Not saved',
  all: 'All, as stored',
};

export const SORT_NAMES = ['node ID', 'name', 'transponder', 'satellite', 'flag bit 6'];

/** "(no name)" for an empty name: a blank row reads as a gap in the list. */
export function shownName(p: Prog): string {
  return p.name === '' ? '(no name)' : p.name;
}

/** Places of satellites and transponders, 1-based, by node ID. */
export class Places {
  private readonly sat = new Map<number, number>();
  private readonly tp = new Map<number, { n: number; of: number }>();
  constructor(records: Records) {
    records.sats.forEach((s, i) => this.sat.set(s.id, i + 1));
    const perSat = new Map<number, number>();
    for (const t of records.tps) {
      const n = (perSat.get(t.satId) ?? 0) + 1;
      perSat.set(t.satId, n);
      this.tp.set(t.id, { n, of: t.satId });
    }
  }
  /** "Satellite 12", or what the record names when no satellite has that ID. */
  satellite(id: number): string {
    const n = this.sat.get(id);
    return n === undefined ? `missing satellite (ID ${id})` : `Satellite ${n}`;
  }
  /** The satellite's number alone, for a column. */
  satNumber(id: number): string {
    return String(this.sat.get(id) ?? `? (ID ${id})`);
  }
  /** "Transponder 3 of satellite 12". */
  transponder(id: number): string {
    const t = this.tp.get(id);
    return t === undefined ? `missing transponder (ID ${id})` : `Transponder ${t.n} of satellite ${this.satNumber(t.of)}`;
  }
  /** "3 of 12", for a column. */
  tpShort(id: number): string {
    const t = this.tp.get(id);
    return t === undefined ? `? (ID ${id})` : `${t.n} of ${this.satNumber(t.of)}`;
  }
}

/** Why the save leaves a program out, in a sentence's end. */
export function whyNotSaved(n: NotSaved): string {
  if ('type' in n) return `its service type is ${n.type}, neither TV (1) nor Radio (2)`;
  return `the save drops it: ${n.dropped}`;
}

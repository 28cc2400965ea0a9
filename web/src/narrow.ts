// What narrows a program list on screen, shared by both panes: the filters
// by satellite, transponder and search matches, the satellite and
// transponder choices, and type-ahead.
import type { Prog, Records } from './chanbase';
import type { Places } from './words';
import { t, tn } from './i18n';

export interface Filters {
  /** Node IDs; null: every one. */
  readonly sat: number | null;
  readonly tp: number | null;
  /** Visible indexes of the search's matches; null: no narrowing by them. */
  readonly only: ReadonlySet<number> | null;
}

export function filtered(list: readonly Prog[], f: Filters): Prog[] {
  return list.filter(
    (p) =>
      (f.sat === null || p.satId === f.sat) &&
      (f.tp === null || p.tpId === f.tp) &&
      (f.only === null || f.only.has(p.index)),
  );
}

/** The satellites with their counts as choices; sat is the chosen one's node ID. */
export function satOptions(r: Records, places: Places, sat: number | null): HTMLOptionElement[] {
  const options = [new Option(t('All satellites ({count})', { count: String(r.sats.length) }), 'all', false, sat === null)];
  for (const s of r.sats) {
    const programs = tn('{n} program', '{n} programs', places.programsOf('sat', s.id));
    const o = new Option(t('{satellite} · {programs}', { satellite: places.satellite(s.id), programs }), String(s.id), false, s.id === sat);
    o.title = t('{satellite}: {transponders}, {programs}', { satellite: places.satellite(s.id), transponders: tn('{n} transponder', '{n} transponders', places.transpondersOf(s.id)), programs });
    options.push(o);
  }
  return options;
}

/** The transponders of the chosen satellite with their counts as choices. */
export function tpOptions(r: Records, places: Places, sat: number | null, chosen: number | null): HTMLOptionElement[] {
  const mine = sat === null ? [] : r.tps.filter((x) => x.satId === sat);
  const options = [new Option(
    sat === null ? t('Choose a satellite first') : t('All transponders of {satellite} ({count})', { satellite: places.satelliteInText(sat), count: String(mine.length) }),
    'all', false, chosen === null)];
  for (const tp of mine)
    options.push(new Option(t('{transponder} · {programs}', { transponder: places.transponderAlone(tp.id), programs: tn('{n} program', '{n} programs', places.programsOf('tp', tp.id)) }), String(tp.id), false, tp.id === chosen));
  return options;
}

/**
 * The row of the next (dir 1), previous (-1) or first from at (0) match
 * among rows, going round; at -1: none active. Null when none matches.
 */
export function nextMatch(rows: readonly Prog[], at: number, dir: -1 | 0 | 1, matches: ReadonlySet<number>): number | null {
  const step = dir === -1 ? -1 : 1;
  const first = dir === 0 ? Math.max(0, at) : at + step;
  for (let k = 0; k < rows.length; k++) {
    const i = (((first + k * step) % rows.length) + rows.length) % rows.length;
    if (matches.has(rows[i]!.index)) return i;
  }
  return null;
}

/**
 * Letters typed in a list jump to the next name that starts with them; a
 * pause of a second starts a new word.
 */
export class TypeAhead {
  private text = '';
  private at = -Infinity;

  /** Whether a key at this time still belongs to a word being typed (a space in a name). */
  typing(now: number): boolean {
    return now - this.at <= 1000;
  }

  /**
   * The row to go to for a letter typed with the row at active, or null.
   * prefixed gives the visible indexes of the names that start with a text.
   */
  next(ch: string, now: number, rows: readonly Prog[], active: number, prefixed: (text: string) => ReadonlySet<number>): number | null {
    const fresh = !this.typing(now);
    this.at = now;
    this.text = fresh ? ch : this.text + ch;
    if (rows.length === 0) return null;
    // One letter again and again steps through the names with it.
    const repeat = this.text.length > 1 && [...this.text].every((c) => c === ch);
    const text = repeat ? ch : this.text;
    const start = fresh || repeat ? active + 1 : active;
    const hits = prefixed(text);
    for (let k = 0; k < rows.length; k++) {
      const i = (start + k) % rows.length;
      if (hits.has(rows[i]!.index)) return i;
    }
    return null;
  }
}

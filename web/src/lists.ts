// The receiver's lists. A save writes the programs of service type 1 (DVB's
// digital television service) first and those of type 2 (digital radio)
// behind them, and leaves out every other program (the tool's SavedIndexes
// says where each one goes): so the page shows a TV list and a Radio list
// numbered as the saved file will hold them, and the rest as "Not saved". The library
// itself keeps one mixed list; every edit made in a receiver's list is
// turned here into the visible indexes of that mixed list.
import type { NotSaved, Prog, SaveEffects } from './chanbase';

export const TV = 1;
export const RADIO = 2;

export type ListName = 'tv' | 'radio' | 'other' | 'all';

export interface ReceiverLists {
  readonly tv: readonly Prog[];
  readonly radio: readonly Prog[];
  /** What the save leaves out, in the library's order. */
  readonly other: readonly Prog[];
  /** The library's own order, every program. */
  readonly all: readonly Prog[];
  /** Why a program is not saved, by node ID. */
  readonly why: ReadonlyMap<number, NotSaved>;
}

/**
 * The lists as the next save writes them: saved, where each program (by
 * visible index) stands in the file (-1: not in it), as the module tells.
 */
export function receiverLists(progs: readonly Prog[], effects: Pick<SaveEffects, 'saved' | 'notSaved'>): ReceiverLists {
  const why = new Map<number, NotSaved>();
  for (const n of effects.notSaved) {
    const p = progs[n.index];
    if (p !== undefined) why.set(p.id, n);
  }
  const inFile: Prog[] = [];
  const other: Prog[] = [];
  for (const p of progs) {
    const at = effects.saved[p.index] ?? -1;
    if (at < 0) other.push(p);
    else inFile[at] = p;
  }
  const written = inFile.filter((p) => p !== undefined);
  return {
    tv: written.filter((p) => p.serviceType === TV),
    radio: written.filter((p) => p.serviceType === RADIO),
    other,
    all: progs,
    why,
  };
}

/**
 * The gap of the library's mixed list (a visible index, 0 to count) that
 * stands for the gap before row gap of rows (0 to rows.length), rows being
 * any part of the mixed list in its order: the gap before that row, or
 * behind the last row.
 */
export function mixedGap(rows: readonly Prog[], gap: number, count: number): number {
  const next = rows[gap];
  if (next !== undefined) return next.index;
  const last = rows[rows.length - 1];
  return last === undefined ? count : last.index + 1;
}

/**
 * The visible index to hand MoveSelectedNodesToPositionByVisibleIndex so
 * that the selected programs (visible indexes, ascending) land, in their
 * order, in the gap before visible index gap (0 to count). The library puts
 * them before the target when the first selected one lies behind it, after
 * it otherwise, and in the target's own place when it is selected itself.
 */
export function moveTarget(selected: readonly number[], gap: number, count: number): number {
  const chosen = new Set(selected);
  const first = selected[0];
  if (first === undefined) return gap;
  let below = gap;
  while (below < count && chosen.has(below)) below++;
  if (below < count && first > below) return below;
  let above = gap - 1;
  while (above >= 0 && chosen.has(above)) above--;
  if (above >= 0 && first < above) return above;
  return first;
}

/**
 * The gap (a position, 0 to count) in front of which the selection (its
 * positions, ascending) starts at 1-based position n of the list that
 * results.
 */
export function gapForPosition(selected: readonly number[], n: number, count: number): number {
  const chosen = new Set(selected);
  let unselectedBefore = Math.max(0, Math.min(n - 1, count - chosen.size));
  for (let v = 0; v < count; v++) {
    if (chosen.has(v)) continue;
    if (unselectedBefore === 0) return v;
    unselectedBefore--;
  }
  return count;
}

/** 1-based position the selection (positions, ascending) starts at once gathered. */
export function runStart(selected: readonly number[]): number {
  const first = selected[0] ?? 0;
  const chosen = new Set(selected);
  let unselected = 0;
  for (let v = 0; v < first; v++) if (!chosen.has(v)) unselected++;
  return unselected + 1;
}

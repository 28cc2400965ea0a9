// The receiver's lists. A save writes the TV programs first and the Radio
// ones behind them, and leaves out every other program: so the page shows a
// TV list and a Radio list numbered as the saved file will hold them, and
// the rest as "Not saved". Which program is in which list, and every place
// a move or a copy takes in one, the module answers from the tool's C++
// (ReceiverLists); here the answer becomes the programs themselves.
import type { NotSaved, Prog, SaveEffects } from './chanbase';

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
  /** A program's number, by node ID, in the list it shows in: its own, or with 'all' the library's order. */
  number(list: ListName, id: number): number;
}

/** The lists as the next save writes them, as the module tells. */
export function receiverLists(progs: readonly Prog[], effects: Pick<SaveEffects, 'notSaved' | 'lists' | 'numbers' | 'stored'>): ReceiverLists {
  const why = new Map<number, NotSaved>();
  for (const n of effects.notSaved) {
    const p = progs[n.index];
    if (p !== undefined) why.set(p.id, n);
  }
  const of = (indexes: readonly number[]): Prog[] => indexes.flatMap((i) => (progs[i] === undefined ? [] : [progs[i]!]));
  const own = new Map<number, number>();
  const stored = new Map<number, number>();
  progs.forEach((p, i) => {
    own.set(p.id, effects.numbers[i] ?? 0);
    stored.set(p.id, effects.stored[i] ?? 0);
  });
  const number = (list: ListName, id: number): number => (list === 'all' ? stored : own).get(id) ?? 0;
  return { tv: of(effects.lists.tv), radio: of(effects.lists.radio), other: of(effects.lists.other), all: progs, why, number };
}

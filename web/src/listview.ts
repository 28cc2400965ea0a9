// The program list on screen, for both panes: a virtual list (only the rows
// in view are in the page), the selection by mouse and keys, type-ahead,
// and in the editable list dragging rows and renaming in place. It knows
// rows and gaps between them; what a drop or a rename does to the database
// is the editor's. A read-only list (the other file's) has the same rows,
// selection and keys; its rows are dragged out as a copy.
import type { Prog } from './chanbase';
import { TypeAhead } from './narrow';
import { shownName } from './words';
import { make, markedName } from './dom';
import { t } from './i18n';

/** Every row's height in pixels, as the style sheet's --row has it. */
export const ROW = 26;
/** Rows kept in the page beyond each end of the window, so that a short scroll shows rows at once. */
const OVERSCAN = 6;
/** The drag type of rows of another list (the second pane's), which a drop copies. */
export const FOREIGN_TYPE = 'application/x-chanbase-copy';

export interface Column {
  readonly cls: string;
  readonly title: string;
  text(p: Prog): string;
}

/** What only the editable list does. */
export interface ListEdits {
  /** The selection dropped in the gap before row gap of the rows (0 to rows.length). */
  dropped(gap: number): void;
  /** How to type a name, and the table it is written in: the words under the rename box. */
  renameHelp(p: Prog): string;
  /** A typed name: null when taken, else why it is refused. */
  renamed(p: Prog, text: string): string | null;
  /** Ctrl+S in the rename box: the name taken first, then the save. */
  saveAfterRename(): void;
  /** Rows of another list dropped in the gap before row gap: what its drag carried. */
  droppedFrom(data: string, gap: number): void;
}

export interface ListViewHost {
  /** What a screen reader says for the row. */
  describe(p: Prog): string;
  selectionChanged(): void;
  /** Says what the list is when it has no rows. */
  emptyText(): string;
  /** Visible indexes of the names that start with text, folded as the search folds. */
  prefixed(text: string): ReadonlySet<number>;
  /** The editable list's edits; without them the list is read-only. */
  readonly edits?: ListEdits;
  /** A read-only list's rows dragged out: what the drag carries. */
  draggedOut?(rows: readonly Prog[], data: DataTransfer): void;
  /** In a list the receiver numbers: the node ID of the program numbered n, or null; else none. */
  numbering?(): ((n: number) => number | null) | null;
}

export interface ListElements {
  /** The scrolling box, with the listbox role and the focus. */
  readonly list: HTMLElement;
  /** The rows' box inside it, as high as all rows. */
  readonly body: HTMLElement;
  readonly head: HTMLElement;
  /** The line a drag shows where the rows would land, inside list. */
  readonly dropLine: HTMLElement;
  /** Prefix of the rows' element IDs, so that two lists' rows never share one. */
  readonly rowId: string;
  /**
   * Where the rename box goes, over the row's name: outside the list, as an
   * option's content is no more than its words to a screen reader.
   */
  readonly renameLayer?: HTMLElement;
}

type Mods = { shiftKey: boolean; ctrlKey: boolean; metaKey: boolean };

export class ListView {
  rows: readonly Prog[] = [];
  private pos = new Map<number, number>(); // node ID -> row
  readonly selected = new Set<number>(); // node IDs
  private anchor: number | null = null;
  active: number | null = null;
  private renaming: number | null = null;
  /** Selecting several (touch.ts): a tap adds or takes away a row, as Ctrl with a click does. */
  selectingSeveral = false;
  private renameText = '';
  private renameProblem: string | null = null;
  private dragGap: number | null = null;
  private dragging = false;
  private columns: readonly Column[] = [];
  // The rows in the page by node ID, and the columns they were made with (render).
  private rowElements = new Map<number, HTMLElement>();
  private rowColumns: readonly Column[] | null = null;
  private readonly typeahead = new TypeAhead();
  // Digits typed in a numbered list: the number so far, and when its last digit came.
  private digits = '';
  private digitAt = -Infinity;
  // The window is worked out from these two and the fixed row height, never
  // from the layout: a refresh that read the layout would make the browser
  // lay the page out twice before the frame. The scroll events and the
  // resize observer keep them as the browser has them.
  private top = 0;
  private height = 0;
  private shown: [number, number] = [0, 0];
  private readonly list: HTMLElement;
  private readonly body: HTMLElement;
  private readonly head: HTMLElement;
  private readonly dropLine: HTMLElement;
  private readonly rowId: string;
  private readonly renameLayer: HTMLElement | undefined;

  constructor(elements: ListElements, private readonly host: ListViewHost) {
    ({ list: this.list, body: this.body, head: this.head, dropLine: this.dropLine, rowId: this.rowId, renameLayer: this.renameLayer } = elements);
    const list = this.list;
    list.addEventListener('scroll', () => {
      this.top = list.scrollTop;
      const [first, last] = this.window();
      if (first !== this.shown[0] || last !== this.shown[1]) this.render();
      else if (this.renaming !== null) this.placeRenameBox();
    }, { passive: true });
    new ResizeObserver((entries) => {
      const h = entries[entries.length - 1]?.contentRect.height ?? 0;
      if (h === this.height) return;
      this.height = h;
      this.render();
    }).observe(list);
    this.bindMouse();
    this.bindDrag();
    list.addEventListener('keydown', (e) => this.key(e));
  }

  private get readOnly(): boolean {
    return this.host.edits === undefined;
  }

  /** The rows in the page, first to one past the last: those in view and OVERSCAN beyond. */
  private window(): [number, number] {
    const n = this.rows.length;
    // Until the list has been laid out once its height is unknown: the
    // window's is the most it can be.
    const height = this.height > 0 ? this.height : window.innerHeight;
    // Rows taken away leave the scroll beyond the end until the browser clamps it.
    const top = Math.max(0, Math.min(this.top, n * ROW - height));
    return [Math.max(0, Math.floor(top / ROW) - OVERSCAN), Math.min(n, Math.ceil((top + height) / ROW) + OVERSCAN)];
  }

  private scrollTo(top: number): void {
    if (top === this.top) return;
    this.top = top;
    this.list.scrollTop = top;
  }

  setColumns(columns: readonly Column[]): void {
    this.columns = columns;
    const template = columns.map((c) => (c.cls === 'c-name' ? 'minmax(120px, 1fr)' : 'var(--w-' + c.cls.slice(2) + ')')).join(' ');
    this.list.style.setProperty('--columns', template);
    this.head.style.setProperty('--columns', template);
    this.head.replaceChildren(...columns.map((c) => {
      const s = document.createElement('span');
      s.className = c.cls;
      s.textContent = c.title;
      return s;
    }));
  }

  /** New rows; the selection keeps what is still among them. */
  setRows(rows: readonly Prog[]): void {
    this.rows = rows;
    this.pos = new Map(rows.map((p, i) => [p.id, i]));
    for (const id of this.selected) if (!this.pos.has(id)) this.selected.delete(id);
    if (this.active !== null && !this.pos.has(this.active)) this.active = rows[0]?.id ?? null;
    if (this.active === null) this.active = rows[0]?.id ?? null;
    if (this.renaming !== null && !this.pos.has(this.renaming)) this.renaming = null;
    this.render();
  }

  has(id: number): boolean {
    return this.pos.has(id);
  }

  /** The selected rows, top to bottom. */
  selection(): Prog[] {
    return this.rows.filter((p) => this.selected.has(p.id));
  }

  clearSelection(): void {
    this.selected.clear();
    this.anchor = null;
  }

  selectIds(ids: Iterable<number>): void {
    this.selected.clear();
    for (const id of ids) if (this.pos.has(id)) this.selected.add(id);
    this.render();
  }

  selectAll(): void {
    for (const p of this.rows) this.selected.add(p.id);
    this.render();
    this.host.selectionChanged();
  }

  /** Makes the row the active one, selects it alone and shows it. */
  goTo(id: number): void {
    if (!this.pos.has(id)) return;
    this.active = id;
    this.selectOnly(id);
    this.scrollToActive();
    this.render();
    this.host.selectionChanged();
  }

  /** Scrolls as little as shows the active row whole. */
  scrollToActive(): void {
    if (this.active === null) return;
    const at = this.pos.get(this.active);
    if (at === undefined) return;
    const height = this.height > 0 ? this.height : ROW;
    if (at * ROW < this.top) this.scrollTo(at * ROW);
    else if ((at + 1) * ROW > this.top + height) this.scrollTo((at + 1) * ROW - height);
    else return;
    this.render();
  }

  scrollToTop(): void {
    if (this.top === 0) return;
    this.scrollTo(0);
    this.render();
  }

  startRename(): void {
    if (this.readOnly || this.active === null || !this.pos.has(this.active)) return;
    const p = this.rows[this.pos.get(this.active)!]!;
    this.renaming = p.id;
    this.renameText = p.name;
    this.renameProblem = null;
    this.scrollToActive();
    this.render();
  }

  get isRenaming(): boolean {
    return this.renaming !== null;
  }

  render(): void {
    const [first, last] = (this.shown = this.window());
    this.body.style.height = `${this.rows.length * ROW}px`;
    // The rows in the page stay where they can: a program still in the
    // window keeps its element, and a program new to it takes over one that
    // left. Elements made afresh, or taken out and put back, are styled and
    // laid out again; after an undo or a move most of the window is the
    // same programs, moved by a transform and nothing else.
    const fresh = this.columns !== this.rowColumns;
    this.rowColumns = this.columns;
    const had = fresh ? new Map<number, HTMLElement>() : this.rowElements;
    const kept = new Map<number, HTMLElement>();
    const wanted: HTMLElement[] = [];
    const spare: HTMLElement[] = [];
    for (let i = first; i < last; i++) {
      const id = this.rows[i]!.id;
      const row = had.get(id);
      if (row !== undefined) {
        had.delete(id);
        kept.set(id, row);
      }
    }
    // Those that left the window go out of the page first, so that the
    // rows that stay never move around them.
    for (const row of had.values()) {
      row.remove();
      spare.push(row);
    }
    for (let i = first; i < last; i++) {
      const p = this.rows[i]!;
      let row = kept.get(p.id);
      if (row === undefined) {
        row = spare.pop() ?? this.newRow();
        kept.set(p.id, row);
      }
      this.fillRow(row, p, i);
      wanted.push(row);
    }
    this.rowElements = kept;
    // In the page's order, moving only the rows out of it: the order is
    // the options' order to a screen reader.
    const body = this.body;
    let at = body.firstChild;
    for (const row of wanted) {
      if (row === at) at = at.nextSibling;
      else body.insertBefore(row, at);
    }
    while (at !== null) {
      const next = at.nextSibling;
      at.remove();
      at = next;
    }
    this.markActive();
    // An empty listbox has no options: its words describe it instead.
    if (this.rows.length === 0) {
      const empty = document.createElement('div');
      empty.className = 'empty';
      empty.id = `${this.rowId}empty`;
      empty.setAttribute('aria-hidden', 'true');
      empty.textContent = this.host.emptyText();
      this.body.append(empty);
      this.list.setAttribute('aria-describedby', empty.id);
    } else this.list.removeAttribute('aria-describedby');
    const renamed = this.renaming === null ? undefined : this.rows[this.pos.get(this.renaming) ?? -1];
    const inPage = renamed !== undefined && document.getElementById(this.rowId + renamed.id) !== null;
    const layer = this.renameLayer ?? this.body;
    if (this.renameLayer !== undefined) {
      this.renameLayer.replaceChildren(...(inPage ? this.renameBox(renamed) : []));
      this.placeRenameBox();
    }
    const input = layer.querySelector<HTMLInputElement>('input');
    if (input !== null && document.activeElement !== input) {
      input.focus();
      if (this.renameProblem === null) input.select();
    }
  }

  /** The rename box over the name of its row, wherever the list is scrolled. */
  private placeRenameBox(): void {
    const layer = this.renameLayer;
    if (layer === undefined) return;
    const row = this.renaming === null ? null : document.getElementById(this.rowId + this.renaming);
    const cell = row?.querySelector('.c-name');
    layer.hidden = cell == null;
    if (row == null || cell == null || layer.offsetParent === null) return;
    // The row's height (the empty cell has none), the name column's width.
    const line = row.getBoundingClientRect();
    const at = cell.getBoundingClientRect();
    const from = layer.offsetParent.getBoundingClientRect();
    layer.style.top = `${line.top - from.top + 1}px`;
    layer.style.left = `${at.left - from.left}px`;
    layer.style.width = `${at.width}px`;
    layer.style.height = `${line.height - 2}px`;
  }

  private renameBox(p: Prog): HTMLElement[] {
    const edits = this.host.edits!;
    const input = document.createElement('input');
    input.value = this.renameText;
    input.setAttribute('aria-label', t('New name for {name}', { name: shownName(p) }));
    input.addEventListener('input', () => (this.renameText = input.value));
    const take = (): boolean => {
      const problem = edits.renamed(p, input.value);
      if (problem !== null) {
        // The typed text stays, and the reason beside it.
        this.renameText = input.value;
        this.renameProblem = problem;
        this.render();
        return false;
      }
      this.renaming = null;
      this.renameProblem = null;
      this.render();
      this.list.focus();
      return true;
    };
    input.addEventListener('keydown', (e) => {
      e.stopPropagation();
      if ((e.ctrlKey || e.metaKey) && e.key.toLowerCase() === 's') {
        e.preventDefault();
        if (take()) edits.saveAfterRename();
        return;
      }
      // Tab takes the name as Enter does, and keeps the keys in the list.
      if (e.key === 'Enter' || e.key === 'Tab') {
        e.preventDefault();
        take();
      } else if (e.key === 'Escape') {
        e.preventDefault();
        this.renaming = null;
        this.renameProblem = null;
        this.render();
        this.list.focus();
      }
    });
    input.addEventListener('blur', () => {
      if (this.renaming === p.id && this.renameProblem === null && input.isConnected) {
        this.renaming = null;
        this.render();
      }
    });
    if (this.renameProblem === null) {
      const help = make('span', edits.renameHelp(p), 'rename-help');
      help.id = 'rename-help';
      input.setAttribute('aria-describedby', help.id);
      return [input, help];
    }
    input.setAttribute('aria-invalid', 'true');
    input.setAttribute('aria-describedby', 'rename-problem');
    const why = document.createElement('span');
    why.id = 'rename-problem';
    why.className = 'rename-problem';
    why.textContent = t('Not renamed: {reason}.', { reason: this.renameProblem });
    return [input, why];
  }

  private newRow(): HTMLElement {
    const row = document.createElement('div');
    row.setAttribute('role', 'option');
    // What a screen reader says is the row's words, in a sentence; the
    // columns are for the eye.
    const said = document.createElement('span');
    said.className = 'visually-hidden';
    row.append(said);
    for (let k = 0; k < this.columns.length; k++) {
      const c = document.createElement('span');
      c.setAttribute('aria-hidden', 'true');
      row.append(c);
    }
    return row;
  }

  /** The row of p at position i; what is already so is left alone, so that the browser does nothing for it. */
  private fillRow(row: HTMLElement, p: Prog, i: number): void {
    const set = (e: Element, name: string, value: string): void => {
      if (e.getAttribute(name) !== value) e.setAttribute(name, value);
    };
    const text = (e: Node, value: string): void => {
      if (e.textContent !== value) e.textContent = value;
    };
    let cls = 'row';
    if (p.id === this.active) cls += ' active';
    if (this.dragging && this.selected.has(p.id)) cls += ' dragging';
    set(row, 'class', cls);
    set(row, 'id', this.rowId + p.id);
    set(row, 'aria-selected', String(this.selected.has(p.id)));
    set(row, 'aria-posinset', String(i + 1));
    set(row, 'aria-setsize', String(this.rows.length));
    set(row, 'data-pos', String(i));
    set(row, 'draggable', String(this.renaming === null));
    const move = `translateY(${i * ROW}px)`;
    if (row.style.transform !== move) row.style.transform = move;
    const cells = row.children;
    text(cells[0]!, this.host.describe(p));
    this.columns.forEach((col, k) => {
      const c = cells[k + 1]!;
      if (col.cls === 'c-name' && p.id === this.renaming) {
        set(c, 'class', 'c-name renaming');
        c.removeAttribute('title');
        text(c, '');
        return;
      }
      // A cut-off name shows in full on hover; the row's label says it
      // to the keyboard and to screen readers.
      set(c, 'class', col.cls === 'c-name' && p.name === '' ? 'c-name no-name' : col.cls);
      if (col.cls === 'c-name') set(c, 'title', shownName(p));
      // A name with marks is its parts, the marks apart: its text alone
      // cannot tell a mark from letters typed. The same text with marks is
      // the same parts.
      if (col.cls === 'c-name' && p.marked !== null) {
        if (c.childElementCount === 0 || c.textContent !== p.name) c.replaceChildren(...markedName(p.marked));
      } else if (c.childElementCount > 0) c.textContent = col.text(p);
      else text(c, col.text(p));
    });
  }

  private markActive(): void {
    if (this.active !== null && document.getElementById(this.rowId + this.active))
      this.list.setAttribute('aria-activedescendant', this.rowId + this.active);
    else this.list.removeAttribute('aria-activedescendant');
  }

  /**
   * The selection and the active row marked on the rows in the page, which
   * stay: a click that rebuilt them would lose its target between mousedown
   * and mouseup, and with it the click and the double click.
   */
  private markRows(): void {
    for (const row of this.body.querySelectorAll<HTMLElement>('.row')) {
      const p = this.rows[Number(row.dataset['pos'])];
      if (p === undefined) continue;
      row.setAttribute('aria-selected', String(this.selected.has(p.id)));
      row.classList.toggle('active', p.id === this.active);
      row.classList.toggle('dragging', this.dragging && this.selected.has(p.id));
    }
    this.markActive();
  }

  private selectOnly(id: number): void {
    this.selected.clear();
    this.selected.add(id);
    this.anchor = id;
  }

  private selectRange(toId: number): void {
    const from = this.anchor !== null ? this.pos.get(this.anchor) : undefined;
    const to = this.pos.get(toId);
    if (to === undefined) return;
    this.selected.clear();
    const a = from ?? to;
    for (let i = Math.min(a, to); i <= Math.max(a, to); i++) this.selected.add(this.rows[i]!.id);
  }

  private setActive(at: number, e: Mods): void {
    if (this.rows.length === 0) return;
    const p = this.rows[Math.max(0, Math.min(this.rows.length - 1, at))]!;
    this.active = p.id;
    if (e.shiftKey) this.selectRange(p.id);
    else if (!(e.ctrlKey || e.metaKey)) this.selectOnly(p.id);
    this.scrollToActive();
    this.render();
    this.host.selectionChanged();
  }

  private rowOf(e: Event): Prog | undefined {
    const row = (e.target as HTMLElement).closest<HTMLElement>('.row');
    return row === null ? undefined : this.rows[Number(row.dataset['pos'])];
  }

  private bindMouse(): void {
    this.body.addEventListener('mousedown', (e) => {
      const p = this.rowOf(e);
      if (p === undefined || this.renaming !== null) return;
      this.dragging = false;
      this.active = p.id;
      if (e.shiftKey) {
        this.selectRange(p.id);
        e.preventDefault();
      } else if (e.ctrlKey || e.metaKey || this.selectingSeveral) {
        if (this.selected.has(p.id)) this.selected.delete(p.id);
        else this.selected.add(p.id);
        this.anchor = p.id;
      } else if (!this.selected.has(p.id)) {
        this.selectOnly(p.id);
      }
      this.markRows();
      this.host.selectionChanged();
    });
    // A plain click on a row of a larger selection narrows it, unless it
    // started a drag.
    this.body.addEventListener('click', (e) => {
      const p = this.rowOf(e);
      if (p === undefined || this.renaming !== null || e.shiftKey || e.ctrlKey || e.metaKey || this.selectingSeveral || this.selected.size <= 1) return;
      this.selectOnly(p.id);
      this.markRows();
      this.host.selectionChanged();
    });
    this.body.addEventListener('dblclick', (e) => {
      if (this.readOnly) return;
      if ((e.target as HTMLElement).closest('.c-name') !== null) this.startRename();
    });
  }

  private key(e: KeyboardEvent): void {
    if (this.renaming !== null || e.altKey || e.target !== this.list) return;
    const at = this.active !== null ? (this.pos.get(this.active) ?? 0) : 0;
    const page = Math.max(1, Math.floor(this.height / ROW) - 1);
    const ctrl = e.ctrlKey || e.metaKey;
    let handled = true;
    if (e.key === 'ArrowDown') this.setActive(at + 1, e);
    else if (e.key === 'ArrowUp') this.setActive(at - 1, e);
    else if (e.key === 'PageDown') this.setActive(at + page, e);
    else if (e.key === 'PageUp') this.setActive(at - page, e);
    else if (e.key === 'Home') this.setActive(0, e);
    else if (e.key === 'End') this.setActive(this.rows.length - 1, e);
    else if (e.key === ' ' && !this.typeahead.typing(e.timeStamp)) {
      if (this.active !== null) {
        if (ctrl && this.selected.has(this.active)) this.selected.delete(this.active);
        else if (ctrl) this.selected.add(this.active);
        else this.selectOnly(this.active);
        this.anchor = this.active;
        this.render();
        this.host.selectionChanged();
      }
    } else if (e.key === 'Escape' && this.selected.size > 0) {
      this.selected.clear();
      this.markRows();
      this.host.selectionChanged();
    } else if (!ctrl && /^[0-9]$/.test(e.key) && this.host.numbering?.()) this.typeNumber(e.key, e.timeStamp);
    else if (!ctrl && e.key.length === 1) this.typeAhead(e.key, e.timeStamp);
    else handled = false;
    if (handled) e.preventDefault();
  }

  private typeAhead(ch: string, now: number): void {
    const at = this.active !== null ? (this.pos.get(this.active) ?? 0) : 0;
    const to = this.typeahead.next(ch, now, this.rows, at, (text) => this.host.prefixed(text));
    if (to !== null) this.goTo(this.rows[to]!.id);
  }

  /** Digits typed within a second of each other make one number; the list goes to the program it numbers. */
  private typeNumber(digit: string, now: number): void {
    this.digits = now - this.digitAt <= 1000 ? this.digits + digit : digit;
    this.digitAt = now;
    const id = this.host.numbering?.()?.(Number(this.digits)) ?? null;
    if (id !== null) this.goTo(id);
  }

  // ---- A drag by touch (touch.ts): the same gaps, line and drop as the mouse's.

  /** Starts dragging the selection from the row with this node ID, selecting it alone when it is not selected. */
  touchDragStart(id: number): boolean {
    if (this.readOnly || this.renaming !== null || !this.pos.has(id)) return false;
    if (!this.selected.has(id)) this.selectOnly(id);
    this.active = id;
    this.dragging = true;
    this.markRows();
    this.host.selectionChanged();
    return true;
  }

  touchDragMove(clientY: number): void {
    if (this.dragging) this.showDropLine(this.gapAt(clientY));
  }

  /** Drops where the line is; false: a cancelled touch, nothing moved. */
  touchDragEnd(drop: boolean): void {
    if (!this.dragging) return;
    const gap = this.dragGap;
    this.dragging = false;
    this.showDropLine(null);
    this.markRows();
    if (drop && gap !== null) this.host.edits?.dropped(gap);
  }

  /** The node ID of the row under a point, if any. */
  idAt(target: EventTarget | null): number | null {
    const row = (target as HTMLElement | null)?.closest?.('.row') as HTMLElement | null;
    return row === null ? null : (this.rows[Number(row.dataset['pos'])]?.id ?? null);
  }

  private gapAt(clientY: number): number {
    const rect = this.body.getBoundingClientRect();
    return Math.max(0, Math.min(this.rows.length, Math.round((clientY - rect.top) / ROW)));
  }

  private showDropLine(gap: number | null): void {
    this.dragGap = gap;
    this.dropLine.hidden = gap === null;
    if (gap !== null) this.dropLine.style.top = `${gap * ROW - 1}px`;
  }

  private bindDrag(): void {
    const DRAG_TYPE = 'application/x-chanbase-programs';
    this.body.addEventListener('dragstart', (e) => {
      const p = this.rowOf(e);
      if (p === undefined || e.dataTransfer === null) return;
      if (!this.selected.has(p.id)) this.selectOnly(p.id);
      this.active = p.id;
      if (this.readOnly) {
        this.host.draggedOut?.(this.selection(), e.dataTransfer);
        e.dataTransfer.effectAllowed = 'copy';
      } else {
        e.dataTransfer.setData(DRAG_TYPE, String(this.selected.size));
        e.dataTransfer.setData('text/plain', `${this.selected.size} programs`);
        e.dataTransfer.effectAllowed = 'move';
        this.dragging = true;
      }
      this.markRows();
      this.host.selectionChanged();
    });
    const edits = this.host.edits;
    if (edits === undefined) return;
    this.list.addEventListener('dragover', (e) => {
      const types = e.dataTransfer?.types ?? [];
      const from = types.includes(FOREIGN_TYPE);
      if (!types.includes(DRAG_TYPE) && !from) return;
      e.preventDefault();
      e.dataTransfer!.dropEffect = from ? 'copy' : 'move';
      this.showDropLine(this.gapAt(e.clientY));
    });
    this.list.addEventListener('dragleave', (e) => {
      if (!this.list.contains(e.relatedTarget as Node | null)) this.showDropLine(null);
    });
    this.list.addEventListener('drop', (e) => {
      if (e.dataTransfer?.types.includes(FOREIGN_TYPE)) {
        e.preventDefault();
        e.stopPropagation();
        const gap = this.dragGap ?? this.gapAt(e.clientY);
        this.showDropLine(null);
        edits.droppedFrom(e.dataTransfer.getData(FOREIGN_TYPE), gap);
        return;
      }
      if (!e.dataTransfer?.types.includes(DRAG_TYPE)) return;
      e.preventDefault();
      e.stopPropagation();
      const gap = this.dragGap ?? this.gapAt(e.clientY);
      this.showDropLine(null);
      this.dragging = false;
      edits.dropped(gap);
    });
    // dragend fires on the row the drag started from, which scrolling may
    // have taken out of the page; then the next press ends the dimming.
    window.addEventListener('dragend', () => {
      this.showDropLine(null);
      if (!this.dragging) return;
      this.dragging = false;
      this.markRows();
    });
  }
}

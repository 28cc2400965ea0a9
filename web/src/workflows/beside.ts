// The second pane: another database opened beside the first, read-only, on
// a module instance of its own (the library holds one database per
// instance). Its TV and Radio lists are browsed, searched, filtered and
// selected by the first list's rules; its programs go to the first pane by "Copy to my list" or by a drag.
import { Chanbase, type Prog, type Records } from '../chanbase';
import { receiverLists, type ReceiverLists } from '../lists';
import { FOREIGN_TYPE } from '../listview';
import { loadChanbase } from '../load';
import { filtered, nextMatch, satOptions, tpOptions, TypeAhead } from '../narrow';
import { Places, count, plural, shownName } from '../words';

const ROW = 26;

export type BesideList = 'tv' | 'radio';

export interface BesideHost {
  /** Copy these programs of the other list (node IDs there) to the end of mine. */
  copy(ids: readonly number[]): void;
  /** Something the user should read: a refusal, a file that did not open. */
  alert(text: string): void;
  /** The pane opened, closed or changed its selection. */
  changed(): void;
}

function el<T extends HTMLElement>(tag: string, cls: string, text = ''): T {
  const e = document.createElement(tag) as T;
  e.className = cls;
  if (text !== '') e.textContent = text;
  return e;
}

export class Beside {
  private lib: Chanbase | null = null;
  private records: Records | null = null;
  private lists: ReceiverLists | null = null;
  private name = '';
  private bytes: Uint8Array | null = null;
  list: BesideList = 'tv';
  private query = '';
  private matches: ReadonlySet<number> | null = null;
  private sat: number | null = null;
  private tp: number | null = null;
  private places = new Places({ sats: [], tps: [], progs: [] });
  private readonly typeahead = new TypeAhead();
  private rows: readonly Prog[] = [];
  readonly selected = new Set<number>();
  private active = 0;
  private anchor = 0;

  readonly root: HTMLElement;
  private readonly title: HTMLElement;
  private readonly tabs: Record<BesideList, HTMLButtonElement>;
  private readonly search: HTMLInputElement;
  private readonly onlyMatches: HTMLInputElement;
  private readonly onlyLabel: HTMLElement;
  private readonly satList: HTMLSelectElement;
  private readonly tpList: HTMLSelectElement;
  private readonly scroller: HTMLElement;
  private readonly body: HTMLElement;
  private readonly count: HTMLElement;
  readonly copyButton: HTMLButtonElement;

  constructor(container: HTMLElement, private readonly host: BesideHost) {
    this.root = container;
    container.classList.add('beside');
    container.hidden = true;
    const head = el('div', 'beside-head');
    this.title = el('h2', 'beside-title', 'Other list');
    this.title.id = 'beside-title';
    const close = el<HTMLButtonElement>('button', '', 'Close');
    close.type = 'button';
    close.id = 'beside-close';
    close.addEventListener('click', () => this.close());
    head.append(this.title, close);
    const tabs = el('div', 'tabs');
    tabs.setAttribute('role', 'tablist');
    tabs.setAttribute('aria-label', 'Lists of the other file');
    const tab = (l: BesideList, label: string): HTMLButtonElement => {
      const b = el<HTMLButtonElement>('button', '', label);
      b.type = 'button';
      b.setAttribute('role', 'tab');
      b.id = `beside-tab-${l}`;
      b.addEventListener('click', () => this.show(l));
      tabs.append(b);
      return b;
    };
    this.tabs = { tv: tab('tv', 'TV'), radio: tab('radio', 'Radio') };
    this.search = el<HTMLInputElement>('input', '');
    this.search.type = 'search';
    this.search.id = 'beside-search';
    this.search.placeholder = 'Find a name';
    this.search.setAttribute('aria-label', 'Find programs of the other file by name');
    this.search.addEventListener('input', () => {
      this.query = this.search.value;
      this.refilter();
      this.find(0);
    });
    this.search.addEventListener('keydown', (e) => {
      if (e.key !== 'Enter') return;
      e.preventDefault();
      this.find(e.shiftKey ? -1 : 1);
    });
    const only = (this.onlyLabel = el('label', 'check'));
    this.onlyMatches = el<HTMLInputElement>('input', '');
    this.onlyMatches.type = 'checkbox';
    // Checked at first: a search here picks programs to copy, and the
    // matches alone are what one picks from.
    this.onlyMatches.checked = true;
    this.onlyMatches.id = 'beside-only-matches';
    this.onlyMatches.addEventListener('change', () => this.refilter());
    only.append(this.onlyMatches, ' Only matches');
    const choice = (id: string, label: string): HTMLSelectElement => {
      const c = el<HTMLSelectElement>('select', '');
      c.id = id;
      c.setAttribute('aria-label', label);
      return c;
    };
    this.satList = choice('beside-sat', 'Satellite of the other file');
    this.tpList = choice('beside-tp', 'Transponder of the other file');
    this.satList.addEventListener('change', () => {
      this.sat = this.satList.value === 'all' ? null : Number(this.satList.value);
      this.tp = null;
      this.renderPlaces();
      this.refilter();
    });
    this.tpList.addEventListener('change', () => {
      this.tp = this.tpList.value === 'all' ? null : Number(this.tpList.value);
      this.refilter();
    });
    const filters = el('div', 'tools beside-filters');
    filters.append(this.satList, this.tpList);
    const tools = el('div', 'tools');
    this.copyButton = el<HTMLButtonElement>('button', '', 'Copy to my list');
    this.copyButton.type = 'button';
    this.copyButton.id = 'beside-copy';
    this.copyButton.addEventListener('click', () => this.copySelected());
    this.count = el('span', 'note');
    this.count.setAttribute('aria-live', 'polite');
    tools.append(this.search, only, this.copyButton, this.count);
    this.scroller = el('div', 'list beside-list');
    this.scroller.id = 'beside-list';
    this.scroller.tabIndex = 0;
    this.scroller.setAttribute('role', 'listbox');
    this.scroller.setAttribute('aria-multiselectable', 'true');
    this.scroller.setAttribute('aria-labelledby', 'beside-title');
    this.body = el('div', 'rows');
    this.scroller.append(this.body);
    container.append(head, tabs, tools, filters, this.scroller);
    this.tabsShown(false);
    this.scroller.addEventListener('scroll', () => this.render());
    this.scroller.addEventListener('keydown', (e) => this.key(e));
    // Chosen on the click, not the press: between press and move nothing
    // may change, or the browser starts no drag.
    this.body.addEventListener('click', (e) => this.click(e));
    this.body.addEventListener('dragstart', (e) => this.dragStart(e));
  }

  get isOpen(): boolean {
    return this.records !== null;
  }
  get fileName(): string {
    return this.name;
  }
  /** The other database's records as it was opened. */
  get held(): Records | null {
    return this.records;
  }
  /** The other file's bytes, as opened. */
  get fileBytes(): Uint8Array | null {
    return this.bytes;
  }
  /** The selected programs, in the other list's order. */
  selection(): number[] {
    return this.rows.filter((p) => this.selected.has(p.id)).map((p) => p.id);
  }

  /** Selects these programs (node IDs) of the other list. */
  select(ids: Iterable<number>): void {
    this.selected.clear();
    for (const id of ids) this.selected.add(id);
    this.mark();
    this.host.changed();
  }

  /** Opens bytes beside the first list; false (after saying why) when they do not open. */
  async open(bytes: Uint8Array, name: string): Promise<boolean> {
    this.lib ??= await loadChanbase();
    const out = this.lib.load(bytes);
    if (!out.ok) {
      this.host.alert(`${name} was not opened beside: it is not a channel database this editor can read.`);
      return false;
    }
    this.records = this.lib.records();
    // The lists as the receiver has them: the file's own order, TV then Radio.
    this.lists = receiverLists(this.records.progs, this.lib.saveEffects());
    this.bytes = bytes;
    this.name = name;
    this.title.textContent = `${name} (read-only)`;
    this.selected.clear();
    this.places = new Places(this.records);
    this.sat = this.tp = null;
    this.renderPlaces();
    this.root.hidden = false;
    this.tabsShown(true);
    this.show(this.lists.tv.length > 0 || this.lists.radio.length === 0 ? 'tv' : 'radio');
    this.host.changed();
    return true;
  }

  close(): void {
    this.records = null;
    this.lists = null;
    this.bytes = null;
    this.rows = [];
    this.selected.clear();
    this.root.hidden = true;
    this.tabsShown(false);
    this.host.changed();
  }

  // Hidden with the pane itself, so that no query for the page's tabs finds
  // them; the check box, which hiding does not keep from a query by its
  // label, out of the page while the pane is closed.
  private tabsShown(on: boolean): void {
    for (const b of Object.values(this.tabs)) b.hidden = !on;
    if (on) this.search.after(this.onlyLabel);
    else this.onlyLabel.remove();
  }

  private renderPlaces(): void {
    const r = this.records ?? { sats: [], tps: [], progs: [] };
    this.satList.replaceChildren(...satOptions(r, this.places, this.sat));
    this.tpList.replaceChildren(...tpOptions(r, this.places, this.sat, this.tp));
    this.tpList.disabled = this.sat === null;
  }

  show(list: BesideList): void {
    this.list = list;
    for (const [l, b] of Object.entries(this.tabs) as [BesideList, HTMLButtonElement][]) b.setAttribute('aria-selected', String(l === list));
    this.refilter();
  }

  focus(): void {
    this.scroller.focus();
  }

  private refilter(): void {
    const all = this.lists?.[this.list] ?? [];
    // The active row stays on its program when the filters change.
    const was = this.rows[this.active]?.id;
    // Found as the first list finds names: the tool's folding, on this pane's module.
    this.matches = this.query.trim() === '' || this.lib === null ? null : this.lib.search(this.query);
    this.rows = filtered(all, { sat: this.sat, tp: this.tp, only: this.onlyMatches.checked ? this.matches : null });
    const numbers = new Map(all.map((p, i) => [p.id, i + 1]));
    this.number = (p) => numbers.get(p.id) ?? 0;
    const still = this.rows.findIndex((p) => p.id === was);
    this.active = still >= 0 ? still : Math.min(this.active, Math.max(0, this.rows.length - 1));
    this.anchor = Math.min(this.anchor, Math.max(0, this.rows.length - 1));
    this.tabs.tv.textContent = `TV (${count(this.lists?.tv.length ?? 0)})`;
    this.tabs.radio.textContent = `Radio (${count(this.lists?.radio.length ?? 0)})`;
    this.body.style.height = `${this.rows.length * ROW}px`;
    if (still >= 0) this.scrollTo(still);
    this.render();
  }

  private number: (p: Prog) => number = () => 0;

  /** Goes to the next (dir 1), previous (-1) or first from here (0) match shown, as the first list does. */
  private find(dir: -1 | 0 | 1): void {
    if (this.matches === null) return;
    const to = nextMatch(this.rows, this.rows.length === 0 ? -1 : this.active, dir, this.matches);
    if (to === null) return;
    this.goTo(to);
    this.render();
    this.host.changed();
  }

  private goTo(i: number): void {
    this.active = this.anchor = i;
    this.selected.clear();
    this.selected.add(this.rows[i]!.id);
    this.scrollTo(i);
  }

  private render(): void {
    const first = Math.max(0, Math.floor(this.scroller.scrollTop / ROW) - 4);
    const last = Math.min(this.rows.length, first + Math.ceil((this.scroller.clientHeight || 600) / ROW) + 8);
    const out: HTMLElement[] = [];
    for (let i = first; i < last; i++) {
      const p = this.rows[i]!;
      const row = el('div', 'row');
      row.setAttribute('role', 'option');
      row.setAttribute('aria-selected', String(this.selected.has(p.id)));
      if (i === this.active) row.classList.add('active');
      if (this.selected.has(p.id)) row.classList.add('selected');
      row.draggable = true;
      row.dataset['pos'] = String(i);
      row.style.top = `${i * ROW}px`;
      const n = el('span', 'c-num', String(this.number(p)));
      const name = el('span', 'c-name', shownName(p));
      name.title = shownName(p);
      row.append(n, name);
      out.push(row);
    }
    this.body.replaceChildren(...out);
    this.counts();
  }

  private rowAt(e: Event): number | null {
    const row = (e.target as HTMLElement).closest<HTMLElement>('.row');
    return row === null ? null : Number(row.dataset['pos']);
  }

  private click(e: MouseEvent): void {
    const i = this.rowAt(e);
    if (i === null) return;
    const p = this.rows[i]!;
    if (e.shiftKey) this.range(this.anchor, i, e.ctrlKey || e.metaKey);
    else if (e.ctrlKey || e.metaKey) {
      if (!this.selected.delete(p.id)) this.selected.add(p.id);
      this.anchor = i;
    } else {
      this.selected.clear();
      this.selected.add(p.id);
      this.anchor = i;
    }
    this.active = i;
    this.mark();
    this.host.changed();
  }

  private mark(): void {
    for (const row of this.body.children as HTMLCollectionOf<HTMLElement>) {
      const i = Number(row.dataset['pos']);
      const on = this.selected.has(this.rows[i]!.id);
      row.setAttribute('aria-selected', String(on));
      row.classList.toggle('selected', on);
      row.classList.toggle('active', i === this.active);
    }
    this.counts();
  }

  private counts(): void {
    const sel = this.selected.size;
    this.count.textContent = sel > 0 ? `${plural(sel, 'program', 'programs')} selected` : `${count(this.rows.length)} shown`;
    this.copyButton.disabled = sel === 0;
  }

  private range(from: number, to: number, add: boolean): void {
    if (!add) this.selected.clear();
    for (let k = Math.min(from, to); k <= Math.max(from, to); k++) this.selected.add(this.rows[k]!.id);
  }

  private key(e: KeyboardEvent): void {
    const n = this.rows.length;
    if (n === 0) return;
    const page = Math.max(1, Math.floor(this.scroller.clientHeight / ROW) - 1);
    const step: Record<string, number> = { ArrowDown: 1, ArrowUp: -1, PageDown: page, PageUp: -page, Home: -n, End: n };
    if (e.key in step) {
      const to = Math.max(0, Math.min(n - 1, this.active + step[e.key]!));
      if (e.shiftKey) this.range(this.anchor, to, false);
      else {
        this.anchor = to;
        if (!e.ctrlKey) {
          this.selected.clear();
          this.selected.add(this.rows[to]!.id);
        }
      }
      this.active = to;
      this.scrollTo(to);
    } else if (e.key === ' ' && !this.typeahead.typing(e.timeStamp)) {
      const p = this.rows[this.active]!;
      if (!this.selected.delete(p.id)) this.selected.add(p.id);
    } else if ((e.ctrlKey || e.metaKey) && e.key.toLowerCase() === 'a') {
      for (const p of this.rows) this.selected.add(p.id);
    } else if (e.key === 'Enter' && this.selected.size > 0) {
      this.copySelected();
    } else if (!e.ctrlKey && !e.metaKey && !e.altKey && e.key.length === 1 && this.lib !== null) {
      const lib = this.lib;
      const to = this.typeahead.next(e.key, e.timeStamp, this.rows, this.active, (text) => lib.search(text, true));
      if (to !== null) this.goTo(to);
    } else return;
    e.preventDefault();
    this.render();
    this.host.changed();
  }

  private scrollTo(i: number): void {
    const top = i * ROW;
    if (top < this.scroller.scrollTop) this.scroller.scrollTop = top;
    else if (top + ROW > this.scroller.scrollTop + this.scroller.clientHeight) this.scroller.scrollTop = top + ROW - this.scroller.clientHeight;
  }

  private dragStart(e: DragEvent): void {
    const i = this.rowAt(e);
    if (i === null || e.dataTransfer === null) return;
    const p = this.rows[i]!;
    if (!this.selected.has(p.id)) {
      this.selected.clear();
      this.selected.add(p.id);
      this.mark();
      this.host.changed();
    }
    const ids = this.selection();
    e.dataTransfer.setData(FOREIGN_TYPE, JSON.stringify(ids));
    e.dataTransfer.setData('text/plain', `${ids.length} programs of ${this.name}`);
    e.dataTransfer.effectAllowed = 'copy';
  }

  private copySelected(): void {
    const ids = this.selection();
    if (ids.length > 0) this.host.copy(ids);
  }
}

// The second pane: another database opened beside the first, read-only, on
// a module instance of its own (the library holds one database per
// instance). Its TV and Radio lists are the first list's view, read-only,
// browsed, searched, filtered and selected by the same rules; its programs
// go to the first pane by "Copy to my list" or by a drag.
import { Chanbase, type Records } from '../chanbase';
import { make } from '../dom';
import { t, tc, tn } from '../i18n';
import { receiverLists, type ReceiverLists } from '../lists';
import { FOREIGN_TYPE, ListView } from '../listview';
import { loadChanbase } from '../load';
import { filtered, nextMatch, satOptions, tpOptions } from '../narrow';
import { NO_PLACES, Places, listTitle, shownName } from '../words';

export type BesideList = 'tv' | 'radio';

export interface BesideHost {
  /** Copy these programs of the other list (node IDs there) to the end of mine. */
  copy(ids: readonly number[]): void;
  /** Something the user should read: a refusal, a file that did not open. */
  alert(text: string): void;
  /** The pane opened, closed or changed its selection. */
  changed(): void;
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
  private places = new Places({ sats: [], tps: [], progs: [] }, NO_PLACES);
  private numbers = new Map<number, number>(); // node ID -> number in its list
  private readonly view: ListView;

  readonly root: HTMLElement;
  private readonly title: HTMLElement;
  private readonly tabs: Record<BesideList, HTMLButtonElement>;
  private readonly search: HTMLInputElement;
  private readonly onlyMatches: HTMLInputElement;
  private readonly onlyLabel: HTMLElement;
  private readonly satList: HTMLSelectElement;
  private readonly tpList: HTMLSelectElement;
  private readonly scroller: HTMLElement;
  private readonly count: HTMLElement;
  readonly copyButton: HTMLButtonElement;
  private readonly closeButton: HTMLButtonElement;
  private readonly tabList: HTMLElement;
  private readonly onlyText = document.createTextNode('');

  constructor(container: HTMLElement, private readonly host: BesideHost) {
    this.root = container;
    container.classList.add('beside');
    container.hidden = true;
    const head = make('div', '', 'beside-head');
    this.title = make('h2', '', 'beside-title');
    this.title.id = 'beside-title';
    const close = (this.closeButton = make('button', ''));
    close.type = 'button';
    close.id = 'beside-close';
    close.addEventListener('click', () => this.close());
    head.append(this.title, close);
    const tabs = (this.tabList = make('div', '', 'tabs'));
    tabs.setAttribute('role', 'tablist');
    const tab = (l: BesideList): HTMLButtonElement => {
      const b = make('button', '');
      b.type = 'button';
      b.setAttribute('role', 'tab');
      b.id = `beside-tab-${l}`;
      b.addEventListener('click', () => this.show(l));
      tabs.append(b);
      return b;
    };
    this.tabs = { tv: tab('tv'), radio: tab('radio') };
    this.search = make('input');
    this.search.type = 'search';
    this.search.id = 'beside-search';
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
    const only = (this.onlyLabel = make('label', '', 'check'));
    this.onlyMatches = make('input');
    this.onlyMatches.type = 'checkbox';
    // Checked at first: a search here picks programs to copy, and the
    // matches alone are what one picks from.
    this.onlyMatches.checked = true;
    this.onlyMatches.id = 'beside-only-matches';
    this.onlyMatches.addEventListener('change', () => this.refilter());
    only.append(this.onlyMatches, this.onlyText);
    const choice = (id: string): HTMLSelectElement => {
      const c = make('select');
      c.id = id;
      return c;
    };
    this.satList = choice('beside-sat');
    this.tpList = choice('beside-tp');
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
    const filters = make('div', '', 'tools beside-filters');
    filters.append(this.satList, this.tpList);
    const tools = make('div', '', 'tools');
    this.copyButton = make('button', '');
    this.copyButton.type = 'button';
    this.copyButton.id = 'beside-copy';
    this.copyButton.addEventListener('click', () => this.copySelected());
    this.count = make('span', '', 'note');
    this.count.setAttribute('aria-live', 'polite');
    tools.append(this.search, only, this.copyButton, this.count);
    this.scroller = make('div', '', 'list beside-list');
    this.scroller.id = 'beside-list';
    this.scroller.tabIndex = 0;
    this.scroller.setAttribute('role', 'listbox');
    this.scroller.setAttribute('aria-multiselectable', 'true');
    this.scroller.setAttribute('aria-labelledby', 'beside-title');
    const body = make('div', '', 'rows');
    const dropLine = make('div', '', 'drop-line');
    dropLine.hidden = true;
    this.scroller.append(body, dropLine);
    const listHead = make('div', '', 'list-head');
    listHead.setAttribute('aria-hidden', 'true');
    container.append(head, tabs, tools, filters, listHead, this.scroller);
    this.view = new ListView({ list: this.scroller, body, head: listHead, dropLine, rowId: 'beside-prog-' }, {
      describe: (p) => t('{number}, {name}, {where}', {
        number: String(this.numbers.get(p.id) ?? 0),
        name: shownName(p),
        where: t('{satellite}, {transponder}', { satellite: this.places.satellite(p.satId), transponder: this.places.transponderInText(p.tpId) }),
      }),
      selectionChanged: () => {
        this.counts();
        this.host.changed();
      },
      emptyText: () => (this.lists?.[this.list].length ?? 0) === 0 ? t('This list of the other file is empty.') : t('No program matches the filters.'),
      prefixed: (text) => this.lib?.search(text, true) ?? new Set(),
      draggedOut: (rows, data) => {
        data.setData(FOREIGN_TYPE, JSON.stringify(rows.map((p) => p.id)));
        data.setData('text/plain', tn('{n} program of {file}', '{n} programs of {file}', rows.length, { file: this.name }));
      },
    });
    this.tabsShown(false);
    this.relabel();
    // The keys the other list has beyond the first's: Enter copies, Ctrl+A
    // selects all shown (the first list's comes from the page's actions).
    this.scroller.addEventListener('keydown', (e) => {
      if (e.target !== this.scroller || e.altKey) return;
      if (e.key === 'Enter' && this.view.selected.size > 0) this.copySelected();
      else if ((e.ctrlKey || e.metaKey) && e.key.toLowerCase() === 'a') this.view.selectAll();
      else return;
      e.preventDefault();
    });
  }

  /** The pane's words in the page's language, again after a switch. */
  relabel(): void {
    this.title.textContent = this.isOpen ? t('{file} (read-only)', { file: this.name }) : t('Other list');
    this.closeButton.textContent = t('Close');
    this.tabList.setAttribute('aria-label', t('Lists of the other file'));
    this.search.placeholder = t('Find a name');
    this.search.setAttribute('aria-label', t('Find programs of the other file by name'));
    this.onlyText.data = ` ${t('Only matches')}`;
    this.satList.setAttribute('aria-label', t('Satellite of the other file'));
    this.tpList.setAttribute('aria-label', t('Transponder of the other file'));
    this.copyButton.textContent = t('Copy to my list');
    this.view.setColumns([
      { cls: 'c-num', title: tc('column', 'No.'), text: (p) => String(this.numbers.get(p.id) ?? 0) },
      { cls: 'c-name', title: tc('column', 'Name'), text: shownName },
    ]);
    this.tabs.tv.textContent = listTitle('tv');
    this.tabs.radio.textContent = listTitle('radio');
    if (!this.isOpen) return;
    this.renderPlaces();
    this.refilter();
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
    return this.view.selection().map((p) => p.id);
  }

  /** Selects these programs (node IDs) of the other list. */
  select(ids: Iterable<number>): void {
    this.view.selectIds(ids);
    this.counts();
    this.host.changed();
  }

  /** Opens bytes beside the first list; false (after saying why) when they do not open. */
  async open(bytes: Uint8Array, name: string): Promise<boolean> {
    this.lib ??= await loadChanbase();
    const out = this.lib.load(bytes);
    if (!out.ok) {
      this.host.alert(t('{file} was not opened beside: it is not a channel database this editor can read.', { file: name }));
      return false;
    }
    this.records = this.lib.records();
    // The lists as the receiver has them: the file's own order, TV then Radio.
    this.lists = receiverLists(this.records.progs, this.lib.saveEffects());
    this.bytes = bytes;
    this.name = name;
    this.title.textContent = t('{file} (read-only)', { file: name });
    this.view.clearSelection();
    this.view.active = null;
    this.places = new Places(this.records, this.lib.places());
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
    this.view.clearSelection();
    this.view.setRows([]);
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
    // Found as the first list finds names: the tool's folding, on this pane's module.
    this.matches = this.query.trim() === '' || this.lib === null ? null : this.lib.search(this.query);
    this.numbers = new Map(all.map((p) => [p.id, this.lists?.number(this.list, p.id) ?? 0]));
    // The active row stays on its program when the filters change.
    this.view.setRows(filtered(all, { sat: this.sat, tp: this.tp, only: this.onlyMatches.checked ? this.matches : null }));
    this.view.scrollToActive();
    this.tabs.tv.textContent = tc('tab', '{list} ({count})', { list: listTitle('tv'), count: this.lists?.tv.length ?? 0 });
    this.tabs.radio.textContent = tc('tab', '{list} ({count})', { list: listTitle('radio'), count: this.lists?.radio.length ?? 0 });
    this.counts();
  }

  /** Goes to the next (dir 1), previous (-1) or first from here (0) match shown, as the first list does. */
  private find(dir: -1 | 0 | 1): void {
    if (this.matches === null) return;
    const rows = this.view.rows;
    const at = this.view.active === null ? -1 : rows.findIndex((p) => p.id === this.view.active);
    const to = nextMatch(rows, at, dir, this.matches);
    if (to !== null) this.view.goTo(rows[to]!.id);
  }

  private counts(): void {
    const sel = this.view.selected.size;
    this.count.textContent = sel > 0 ? tn('{n} program selected', '{n} programs selected', sel) : t('{count} shown', { count: this.view.rows.length });
    this.copyButton.disabled = sel === 0;
  }

  private copySelected(): void {
    const ids = this.selection();
    if (ids.length > 0) this.host.copy(ids);
  }
}

// The editor: one open file in the receiver's lists. It holds what is shown
// (which list, the filters, the search), turns the user's moves in a list
// into edits of the library's one mixed list, and says what happened. Every
// edit goes through the session to the library's exports.
import { Encoding, Kind, Result, SortKey, type EncodingValue, type FileFacts, type MovePlan, type Place, type Prog, type SortKeyValue } from './chanbase';
import { ask, confirmed, showRecord } from './dialogs';
import { DiskFile, droppedHandle } from './filehandle';
import { receiverLists, type ListName, type ReceiverLists } from './lists';
import { ListView, type Column } from './listview';
import { Panes } from './panes';
import { filtered, nextMatch } from './narrow';
import { Session, type Edit } from './session';
import { afterPaint, afterPaintOnce, eventStart, timed } from './timing';
import { NO_PLACES, Places, SORT_NAMES, listTitle, shownName, whyNotSaved } from './words';
import { formatList, t, tc, tn } from './i18n';
import { Workflows } from './workflows/panel';
import { el } from './dom';
import { bindPrint, type PrintedList } from './print';
import { Backups, BackupsView } from './backups';
import { ReplaceDialog, type ReplaceScope } from './replace';
import { selectSeveral, touchDrag } from './touch';

function download(bytes: Uint8Array | string, name: string, type: string): void {
  const blob = new Blob([bytes as BlobPart], { type });
  const url = URL.createObjectURL(blob);
  const a = document.createElement('a');
  a.href = url;
  a.download = name;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 10_000);
}

/** A record's bytes dialog's title: "Satellite 3: its 76 bytes". */
function bytesTitle(record: string, n: number): string {
  return tn('{record}: its {n} byte', '{record}: its {n} bytes', n, { record });
}

export class Editor {
  listName: ListName = 'tv';
  satFilter: number | null = null;
  tpFilter: number | null = null;
  advanced = false;
  /** The file on disk Save writes again, where the browser hands the page one. */
  readonly disk = new DiskFile();
  private lists: ReceiverLists = receiverLists([], { notSaved: [], lists: { tv: [], radio: [], other: [] }, numbers: [], stored: [] });
  private places: Places = new Places({ sats: [], tps: [], progs: [] }, NO_PLACES);
  private matches = new Set<number>(); // visible indexes
  private details = false;
  // The opened file's header facts: an edit changes them only once saved.
  private facts: FileFacts | null = null;
  // Programs a save has already left out, which it was told about: the next
  // save does not ask again for them, until another file is opened.
  private leftOutSaved = new Set<number>();
  private readonly view: ListView;
  private readonly panes = new Panes();
  private readonly ui = {
    fileInput: el<HTMLInputElement>('file-input'),
    fileName: el('file-name'),
    alertBox: el('alert-box'),
    alert: el('alert'),
    alertMore: el<HTMLDetailsElement>('alert-more'),
    alertDetails: el('alert-details'),
    search: el<HTMLInputElement>('search'),
    onlyMatches: el<HTMLInputElement>('only-matches'),
    sortScope: el<HTMLSelectElement>('sort-scope'),
    sortKey: el<HTMLSelectElement>('sort-key'),
    movePosition: el<HTMLInputElement>('move-position'),
    selectionCount: el('selection-count'),
    listNote: el('list-note'),
    status: el('status'),
    list: el('list'),
    detailsSwitch: el<HTMLInputElement>('details-switch'),
    encoding: el<HTMLSelectElement>('encoding'),
    sideToggle: el<HTMLButtonElement>('side-toggle'),
    side: el('side'),
  };
  private readonly tabs = [...document.querySelectorAll<HTMLButtonElement>('[role=tab]')];
  /** Called after every change of what the buttons may do. */
  onChange: () => void = () => {};
  /** The second list beside this one, and the tool's workflows between them. */
  readonly workflows: Workflows;
  readonly replace: ReplaceDialog;
  /** Every file opened, kept in the browser's storage. */
  readonly backups = new BackupsView(new Backups(), {
    restore: async (bytes, name) => {
      if (await this.openBytes(bytes, name, performance.now(), false)) this.disk.adopt(null);
    },
    say: (text) => this.say(text),
  });

  constructor(readonly session: Session) {
    const elements = { list: el('list'), body: el('rows'), head: el('list-head'), dropLine: el('drop-line'), rowId: 'prog-', renameLayer: el('rename-layer') };
    this.view = new ListView(elements, {
      describe: (p) => this.describe(p),
      selectionChanged: () => this.controls(),
      emptyText: () => this.emptyText(),
      prefixed: (text) => this.session.library.search(text, true),
      numbering: () => {
        const l = this.listName;
        return l === 'tv' || l === 'radio' ? (n) => this.lists[l].find((p) => this.lists.number(l, p.id) === n)?.id ?? null : null;
      },
      edits: {
        dropped: (gap) => this.moveToViewGap(gap, (n) => tn('Moved {n} program where it was dropped.', 'Moved {n} programs where they were dropped.', n)),
        droppedFrom: (data, gap) => this.workflows.droppedFrom(data, this.listName, this.placeOfViewGap(gap)),
        renamed: (p, text) => this.rename(p, text),
        renameHelp: (p) => this.renameHelp(p),
        saveAfterRename: () => void this.saveNow(),
      },
    });
    this.setColumns();
    this.bind();
    touchDrag(this.view, this.ui.list);
    selectSeveral(this.view, el<HTMLButtonElement>('select-several'), () => this.controls());
    this.workflows = new Workflows(
      {
        session,
        edited: (done) => {
          this.alert(null);
          this.view.clearSelection();
          this.refresh();
          this.say(done);
        },
        changed: () => this.controls(),
        selectPrograms: (ids) => {
          this.view.selectIds(ids);
          this.controls();
        },
        alert: (text) => this.alert(text),
        revealSaved: (index) => this.revealSaved(index),
        opened: () => (session.isOpen ? session.library.openedBytes() : null),
      },
      el('beside-pane'),
    );
    this.replace = new ReplaceDialog({
      session,
      programs: (scope) => this.replaceScope(scope),
      edited: (done) => {
        this.alert(null);
        this.refresh();
        this.say(done);
      },
    });
  }

  /** The node IDs a find and replace works on: the rows shown, the selection, or the search's matches among the rows shown. */
  private replaceScope(scope: ReplaceScope): number[] {
    if (scope === 'selection') return this.selection().ids;
    const rows = this.view.rows;
    return (scope === 'matches' ? rows.filter((p) => this.matches.has(p.index)) : rows).map((p) => p.id);
  }

  /** Shows the program at this visible index of the file the next save writes. */
  private revealSaved(index: number): void {
    const saved = this.session.saveEffects.saved;
    const p = this.session.records.progs.find((q) => saved[q.index] === index);
    if (p === undefined) return;
    this.satFilter = this.tpFilter = null;
    this.ui.onlyMatches.checked = false;
    this.showList(this.lists.tv.includes(p) ? 'tv' : 'radio');
    this.refresh();
    this.view.goTo(p.id);
    this.ui.list.focus();
  }

  // ---- What the actions read ----------------------------------------------

  get isOpen(): boolean {
    return this.session.isOpen;
  }
  get selectionSize(): number {
    return this.view.selected.size;
  }
  get activeId(): number | null {
    return this.view.active;
  }
  /** The names of a list in its order, all of it (the tests read it beside the rows). */
  namesOf(list: ListName): string[] {
    return this.lists[list].map((p) => p.name);
  }
  get hasQuery(): boolean {
    return this.ui.search.value !== '';
  }

  // ---- Messages -------------------------------------------------------------

  /** What was just done, in the status line; bySearch: what a search found, which goes when the search does. */
  say(text: string, bySearch = false): void {
    this.ui.status.textContent = text;
    this.saidBySearch = bySearch;
  }
  private saidBySearch = false;
  /**
   * An alert, with details under a disclosure; null takes it away. A
   * refusal is the last word: the status line no longer tells of what was
   * done before it.
   */
  alert(text: string | null, details: readonly string[] = []): void {
    if (text !== null) this.say('');
    this.ui.alertBox.hidden = text === null;
    this.ui.alert.textContent = text ?? '';
    this.ui.alertMore.hidden = details.length === 0;
    this.ui.alertMore.open = false;
    this.ui.alertDetails.replaceChildren(...details.map((d) => {
      const li = document.createElement('li');
      li.textContent = d;
      return li;
    }));
  }
  private timed(action: string, start: number): void {
    timed(action, start);
  }

  // ---- Showing --------------------------------------------------------------

  private describe(p: Prog): string {
    const n = this.lists.number(this.listName, p.id);
    const why = this.lists.why.get(p.id);
    const where = t('{satellite}, {transponder}', { satellite: this.places.satellite(p.satId), transponder: this.places.transponderInText(p.tpId) });
    const program = this.listName === 'other'
      ? t('{name}, {where}', { name: shownName(p), where })
      : t('{number}, {name}, {where}', { number: String(n), name: shownName(p), where });
    return why ? t('{program}; not saved: {why}', { program, why: whyNotSaved(why) }) : program;
  }

  private emptyText(): string {
    if (!this.isOpen) return t('Open a database to see its programs.');
    if (this.listName === 'other') return t('Every program is saved: none is left out.');
    return this.lists[this.listName].length === 0 ? t('The {list} list is empty.', { list: listTitle(this.listName) }) : t('No program matches the filters.');
  }

  private setColumns(): void {
    const cols: Column[] = [];
    // TRANSLATORS: the heading of the list's number column.
    if (this.listName !== 'other') cols.push({ cls: 'c-num', title: tc('column', 'No.'), text: (p) => String(this.lists.number(this.listName, p.id)) });
    cols.push({ cls: 'c-name', title: tc('column', 'Name'), text: shownName });
    cols.push({ cls: 'c-sat', title: tc('column', 'Satellite'), text: (p) => this.places.satNumber(p.satId) });
    cols.push({ cls: 'c-tp', title: tc('column', 'Transponder'), text: (p) => this.places.tpShort(p.tpId) });
    if (this.listName === 'other') {
      cols.push({ cls: 'c-why', title: tc('column', 'Why not saved'), text: (p) => {
        const w = this.lists.why.get(p.id);
        // The type itself shows under Details.
        return w === undefined ? '' : 'type' in w ? t('neither TV nor Radio') : w.dropped;
      } });
    }
    if (this.details) {
      cols.push({ cls: 'c-id', title: tc('column', 'Node ID'), text: (p) => String(p.id) });
      // TRANSLATORS: the program number the record stores, short for a column.
      cols.push({ cls: 'c-prog', title: tc('column', 'Prog. no.'), text: (p) => String(p.number) });
      cols.push({ cls: 'c-type', title: tc('column', 'Type'), text: (p) => String(p.serviceType) });
      cols.push({ cls: 'c-bit6', title: tc('column', 'Bit 6'), text: (p) => (p.bit6 ? '1' : '0') });
    }
    this.view.setColumns(cols);
  }

  /** The records again after the session changed, and everything shown from them. */
  private refresh(): void {
    const r = this.session.records;
    this.lists = receiverLists(r.progs, this.session.saveEffects);
    this.places = new Places(r, this.session.library.places());
    if (this.satFilter !== null && !r.sats.some((s) => s.id === this.satFilter)) this.satFilter = null;
    if (this.tpFilter !== null && !r.tps.some((t) => t.id === this.tpFilter && t.satId === this.satFilter)) this.tpFilter = null;
    this.search(false);
    // The undo's memory images scan the module's memory: after the rows,
    // in a task of their own, so that a key pressed meanwhile comes first.
    // Whatever changes the memory before then takes the image due first.
    afterPaint(() => setTimeout(() => this.session.keepImages(), 0));
    this.renderPanesSoon();
    this.renderFindingsSoon();
  }

  // The side pane's menus and facts follow the rows too: building 200
  // satellites' choices is work a person need not wait for.
  private readonly renderPanesSoon = afterPaintOnce(() => {
    const r = this.session.records;
    this.panes.renderSats(r, this.places, this.satFilter);
    this.panes.renderTps(r, this.places, this.satFilter, this.tpFilter);
    if (this.isOpen) {
      this.facts ??= this.session.library.facts();
      this.panes.renderFacts(this.session.fileName, this.facts, r, this.encodingName());
    }
    this.panes.renderHistory(this.session.history, this.session.steps, (n) => this.goToStep(n));
  });

  // Findings take longer than the rows; they follow once the rows are on screen.
  private readonly renderFindingsSoon = afterPaintOnce(() => {
    if (this.isOpen) this.panes.renderFindings(this.session.library.findings());
  });

  /** The rows of the list shown through the filters. */
  private renderView(): void {
    const list = this.lists[this.listName];
    const only = this.ui.onlyMatches.checked && this.hasQuery;
    const rows = filtered(list, { sat: this.satFilter, tp: this.tpFilter, only: only ? this.matches : null });
    this.view.setRows(rows);
    for (const t of this.tabs) {
      const name = t.dataset['list'] as ListName;
      // TRANSLATORS: a list's tab, with the count of its programs.
      t.textContent = tc('tab', '{list} ({count})', { list: listTitle(name), count: this.lists[name].length });
      t.setAttribute('aria-selected', String(name === this.listName));
      t.tabIndex = name === this.listName ? 0 : -1;
    }
    const e = this.session.saveEffects;
    const notes: Record<ListName, string> = {
      tv: t('Numbered as the receiver gets them: the save writes the TV list first, in this order.'),
      radio: t('Numbered as the receiver gets them: the save writes the Radio list behind the TV list, in this order.'),
      other: this.lists.other.length === 0
        ? t('The save writes every program.')
        : t('The save leaves these out: {reasons}.', { reasons: [
            e.progsLeftOut > 0 ? tn('{n} program is neither TV nor Radio (Make TV or Make Radio keeps them)', '{n} programs are neither TV nor Radio (Make TV or Make Radio keeps them)', e.progsLeftOut) : '',
            e.progsDropped > 0 ? tn('{n} program names a satellite or transponder that is gone', '{n} programs name a satellite or transponder that is gone', e.progsDropped) : '',
          ].filter((x) => x !== '').join('; ') }),
      all: t("The file's own order, TV and Radio mixed. The save writes the TV programs first, then Radio, and leaves the rest out."),
    };
    this.ui.listNote.textContent = notes[this.listName];
    this.controls();
  }

  /** The state of the controls, the counts and the file's name. */
  private controls(): void {
    const open = this.isOpen;
    const list = this.lists[this.listName];
    this.ui.selectionCount.textContent = open
      ? tn('{n} program selected · {shown} of {total} shown', '{n} programs selected · {shown} of {total} shown', this.view.selected.size, { shown: this.view.rows.length, total: list.length }) + this.filterWords() + this.activeTable()
      : '';
    for (const id of ['makeTv', 'makeRadio']) {
      const b = document.querySelector<HTMLElement>(`[data-action=${id}]`);
      if (b !== null) b.hidden = this.listName !== 'other';
    }
    // Rebuilt only when it changes: it is a live region.
    const edited = this.session.dirty ? ` ${t('(edited, not saved)')}` : '';
    const shown = open ? `${this.session.fileName}${edited}` : '';
    if (open && this.ui.fileName.dataset['shown'] !== shown) {
      this.ui.fileName.dataset['shown'] = shown;
      const name = document.createElement('span');
      name.className = 'name';
      name.textContent = name.title = this.session.fileName;
      const state = document.createElement('span');
      state.className = 'state';
      state.textContent = edited;
      this.ui.fileName.replaceChildren(name, state);
    }
    this.onChange();
  }

  /** Under Auto, where each name picks its table: the active row's. */
  private activeTable(): string {
    const active = this.view.active;
    const p = active === null ? undefined : this.view.rows.find((q) => q.id === active);
    const table = p === undefined ? '' : this.tableOf(p);
    return table === '' ? '' : ` · ${t('name read as {table}', { table })}`;
  }

  /** Which satellite or transponder narrows the list, when one does. */
  private filterWords(): string {
    if (this.tpFilter !== null) return ` · ${this.places.transponder(this.tpFilter)}`;
    if (this.satFilter !== null) return ` · ${this.places.satellite(this.satFilter)}`;
    return '';
  }

  showList(name: ListName): void {
    if (name === this.listName) return;
    this.listName = name;
    this.view.clearSelection();
    this.view.active = null;
    this.setColumns();
    this.renderView();
    this.view.scrollToTop();
  }

  // ---- Search -----------------------------------------------------------------

  /** The programs matching the search again; jump: go to the first from the active row. */
  private search(jump: boolean): void {
    const q = this.ui.search.value;
    this.matches = q === '' ? new Set() : this.session.library.search(q);
    if (q === '' && this.saidBySearch) this.say('');
    this.renderView();
    if (jump && q !== '') this.findNext(0);
  }

  /** The next (dir 1), previous (-1) or first from here (0) program shown that matches. */
  findNext(dir: -1 | 0 | 1): void {
    const rows = this.view.rows;
    if (!this.hasQuery) return;
    const at = this.view.active === null ? -1 : rows.findIndex((p) => p.id === this.view.active);
    const to = nextMatch(rows, at, dir, this.matches);
    if (to !== null) {
      const p = rows[to]!;
      this.view.goTo(p.id);
      const found = { name: shownName(p), list: listTitle(this.listName), number: String(this.lists.number(this.listName, p.id)) };
      this.say(this.listName === 'other'
        ? tn('Found "{name}", in {list}; {n} match here.', 'Found "{name}", in {list}; {n} matches here.', this.matchesShown(), found)
        : tn('Found "{name}", number {number} in {list}; {n} match here.', 'Found "{name}", number {number} in {list}; {n} matches here.', this.matchesShown(), found), true);
      return;
    }
    const elsewhere = (['tv', 'radio', 'other'] as const).filter((l) => l !== this.listName && this.lists[l].some((p) => this.matches.has(p.index)));
    const words = { list: listTitle(this.listName), query: this.ui.search.value, lists: formatList(elsewhere.map(listTitle)) };
    // TRANSLATORS: {lists} names the other lists that have matches ("Radio", "Radio and Not saved").
    this.say(elsewhere.length === 0
      ? t('No name in {list} matches "{query}".', words)
      : tn('No name in {list} matches "{query}"; {lists} has some.', 'No name in {list} matches "{query}"; {lists} have some.', elsewhere.length, words), true);
  }

  private matchesShown(): number {
    return this.view.rows.filter((p) => this.matches.has(p.index)).length;
  }

  // ---- Opening ----------------------------------------------------------------

  pickFile(): void {
    this.ui.fileInput.click();
  }

  async openSample(): Promise<void> {
    const start = performance.now();
    if (await this.openBytes(this.session.library.sample(true), 'sample.db', start, false)) this.disk.adopt(null);
  }

  /** Opens file; Save writes it again through handle, when there is one. */
  async openFile(file: File, start: number, handle: Promise<FileSystemFileHandle | null> | null = null): Promise<void> {
    let bytes: Uint8Array;
    try {
      bytes = new Uint8Array(await file.arrayBuffer());
    } catch {
      this.alert(t('{file} was not opened: it cannot be read.', { file: file.name }) + this.staysOpen());
      return;
    }
    const kept = await handle;
    if (await this.openBytes(bytes, file.name, start)) this.disk.adopt(kept);
  }

  /** A file dropped on the page, with its handle where the browser gives one. */
  openDropped(e: DragEvent): void {
    const file = e.dataTransfer?.files[0];
    if (file !== undefined) void this.openFile(file, e.timeStamp, droppedHandle(e.dataTransfer));
  }

  /** "Open file…" through the browser's picker, which lets Save write the file again. */
  private async pickAndOpen(): Promise<void> {
    let picked;
    try {
      picked = await this.disk.pick();
    } catch {
      this.alert(t('No file was opened: the browser could not read the file chosen.'));
      return;
    }
    if (picked !== null) await this.openFile(picked.file, performance.now(), Promise.resolve(picked.handle));
  }

  /**
   * Opens bytes. The file is checked first: only a file that will open
   * asks about the edits not saved, and a refused one leaves them.
   */
  async openBytes(bytes: Uint8Array, name: string, start: number, keep = true): Promise<boolean> {
    const dirty = this.isOpen && this.session.dirty;
    const loaded = this.session.library.loadTentatively(bytes, dirty);
    if (!loaded.ok) {
      this.refused(name, loaded.result, loaded.sentence, loaded.details);
      return false;
    }
    if (dirty && !(await confirmed(t('{current} has edits that are not saved. Open {file} and drop them? No undo brings them back.', { current: this.session.fileName, file: name }), t('Open, drop the edits')))) {
      loaded.drop();
      return false;
    }
    loaded.keep();
    // The names' setting starts where this file's names read best: a file
    // of Latin-1 names reads as garbage by DVB's default table.
    const weighed = this.session.library.weighedEncoding();
    this.session.library.encoding = weighed;
    this.ui.encoding.value = String(weighed);
    // The keys go on in the list: arrows, letters and numbers work at once.
    // A focus asks for the page's layout: now that is the layout of the
    // last frame, after the refresh it would be the new rows' as well, laid
    // out twice before the frame. A rename box open keeps the focus until
    // its rows are gone.
    const focusNow = !this.view.isRenaming;
    if (focusNow) this.ui.list.focus();
    this.session.adopt(name);
    this.facts = null;
    this.leftOutSaved.clear();
    this.alert(null);
    this.view.clearSelection();
    this.view.active = null;
    this.satFilter = this.tpFilter = null;
    this.ui.search.value = '';
    this.listName = 'tv';
    this.setColumns();
    this.refresh();
    this.view.scrollToTop();
    if (!focusNow) this.ui.list.focus();
    const { sats, tps, progs } = this.session.records;
    const counts = {
      file: name,
      tv: tn('{n} TV program', '{n} TV programs', this.lists.tv.length),
      radio: tn('{n} Radio program', '{n} Radio programs', this.lists.radio.length),
      notSaved: tn('{n} not saved', '{n} not saved', this.lists.other.length),
      sats: tn('{n} satellite', '{n} satellites', sats.length),
      tps: tn('{n} transponder', '{n} transponders', tps.length),
      progs: tn('{n} program', '{n} programs', progs.length),
    };
    const opened = this.lists.other.length > 0
      ? t('Opened {file}: {tv}, {radio}, {notSaved}; {sats}, {tps}, {progs} in all.', counts)
      : t('Opened {file}: {tv}, {radio}; {sats}, {tps}, {progs} in all.', counts);
    this.say(weighed === Encoding.AUTO ? opened : `${opened} ${t("Names are read as {encoding}, as this file's names read best.", { encoding: this.encodingName() })}`);
    this.timed('open', start);
    // Kept as opened, once the rows are on screen; a browser that keeps nothing says so in Backups.
    if (keep) afterPaint(() => void this.backups.keep(bytes, name, this.lists.tv.length, this.lists.radio.length));
    return true;
  }

  private refused(name: string, result: number, sentence: string, details: readonly string[]): void {
    this.alert(
      t('{file} was not opened: it is {reason}.', { file: name, reason: sentence }) + this.staysOpen(),
      [...details, t('The library answered with code {result}.', { result: String(result) })],
    );
  }

  /** " FILE stays open, unchanged." after a refusal, when a file is open. */
  private staysOpen(): string {
    return this.isOpen ? ` ${t('{file} stays open, unchanged.', { file: this.session.fileName })}` : '';
  }

  // ---- Edits ------------------------------------------------------------------

  private edit(e: Edit, done: string, label = done.replace(/\.$/, '')): boolean {
    const start = eventStart();
    const refusal = this.session.refusal(e);
    if (refusal !== null) {
      this.alert(t('Not done: {reason}.', { reason: refusal }));
      return false;
    }
    const result = this.session.apply(e, label);
    if (result !== Result.OK) {
      this.alert(t('Not done: the edit was refused.'), [t('The library answered with code {result}.', { result: String(result) })]);
      return false;
    }
    this.alert(null);
    this.refresh();
    this.say(done);
    this.timed(e.kind === 'deleteSat' ? 'deleteSat' : e.kind, start);
    return true;
  }

  /** Selected programs in the library's order: visible indexes and node IDs. */
  private selection(): { indexes: number[]; ids: number[] } {
    const sel = this.view.selection();
    return { indexes: sel.map((p) => p.index), ids: sel.map((p) => p.id) };
  }

  /** Moves the selection to place in the list shown, as the tool's move plans it. */
  private moveTo(place: Place, done: (n: number, plan: MovePlan) => string): boolean {
    const { ids } = this.selection();
    if (ids.length === 0) {
      this.alert(t('Not moved: no programs are selected.'));
      return false;
    }
    const plan = this.session.library.planMove(this.listName, ids, place);
    if ('refused' in plan) {
      this.alert(t('Not moved: {reason}.', { reason: plan.refused }));
      return false;
    }
    const label = tn('Moved {n} program to {list} {number}', 'Moved {n} programs to {list} {number}', ids.length, { list: listTitle(this.listName), number: String(plan.number) });
    if (!this.edit({ kind: 'move', ids, target: plan.index }, done(ids.length, plan), label)) return false;
    this.view.selectIds(ids);
    this.view.scrollToActive();
    this.controls();
    return true;
  }

  /** A gap between the rows shown (filtered) is the gap before the next row shown, or behind the last. */
  private placeOfViewGap(gap: number): Place {
    const rows = this.view.rows;
    const next = rows[gap];
    if (next !== undefined) return { kind: 'before', at: next.id };
    const last = rows[rows.length - 1];
    return last === undefined ? { kind: 'bottom' } : { kind: 'after', at: last.id };
  }

  private moveToViewGap(gap: number, done: (n: number) => string): void {
    this.moveTo(this.placeOfViewGap(gap), done);
  }

  moveBy(d: -1 | 1): void {
    this.moveTo({ kind: 'by', at: d }, (n) => d < 0
      ? tn('Moved {n} program up by one.', 'Moved {n} programs up by one.', n)
      : tn('Moved {n} program down by one.', 'Moved {n} programs down by one.', n));
  }

  moveToEnd(end: 'top' | 'bottom'): void {
    this.moveTo({ kind: end }, (n) => end === 'top'
      ? tn('Moved {n} program to the top.', 'Moved {n} programs to the top.', n)
      : tn('Moved {n} program to the bottom.', 'Moved {n} programs to the bottom.', n));
  }

  /**
   * Node ID and flag bit 6 are columns of Details only: a sort by them is
   * offered only while they show. The records' bytes are Details too (Ctrl+I
   * shows them anyway).
   */
  private offerDetailKeys(): void {
    for (const o of this.ui.sortKey.options) {
      if (o.value === String(SortKey.NODEID) || o.value === String(SortKey.FLAG_BIT6)) o.hidden = !this.details;
    }
    for (const b of document.querySelectorAll<HTMLButtonElement>('[data-action$=Bytes]')) b.hidden = !this.details;
    if (this.ui.sortKey.selectedOptions[0]?.hidden === true) this.ui.sortKey.value = String(SortKey.NAME);
  }

  focusMoveField(): void {
    this.ui.movePosition.focus();
    this.ui.movePosition.select();
  }

  moveToTyped(): boolean {
    const n = Number(this.ui.movePosition.value);
    if (this.ui.movePosition.value.trim() === '' || !Number.isInteger(n) || n < 1) {
      this.alert(t('Not moved: the number is a whole number from 1.'));
      return false;
    }
    if (this.view.selected.size === 0) {
      this.alert(t('Not moved: no programs are selected.'));
      return false;
    }
    // Beyond the end is the last place there is, and said so.
    return this.moveTo({ kind: 'number', at: n }, (k, plan) => plan.last
      ? tn('Moved {n} program to number {number}, the last.', 'Moved {n} programs to number {number}, the last.', k, { number: String(plan.number) })
      : tn('Moved {n} program to number {number}.', 'Moved {n} programs to number {number}.', k, { number: String(n) }));
  }

  selectAll(): void {
    this.view.selectAll();
    this.say(tn('Selected the {n} program shown.', 'Selected the {n} programs shown.', this.view.rows.length));
  }

  sortNow(): void {
    const key = Number(this.ui.sortKey.value) as SortKeyValue;
    const sel = this.ui.sortScope.value === 'selection';
    const progs = sel ? this.view.selection() : this.view.rows;
    const n = progs.length;
    const words = { key: t(SORT_NAMES[key]!), list: listTitle(this.listName), satellite: this.satFilter === null ? '' : this.places.satelliteInText(this.satFilter) };
    const on = this.satFilter !== null;
    const [done, label] = sel
      ? [tn('Sorted {n} selected program by {key}, each in the places they held.', 'Sorted {n} selected programs by {key}, each in the places they held.', n, words),
         tn('Sorted {n} selected program by {key}', 'Sorted {n} selected programs by {key}', n, words)]
      : this.listName === 'all'
        ? on
          ? [tn('Sorted all {n} program on {satellite} by {key}, each in the places they held.', 'Sorted all {n} programs on {satellite} by {key}, each in the places they held.', n, words),
             tn('Sorted all {n} program on {satellite} by {key}', 'Sorted all {n} programs on {satellite} by {key}', n, words)]
          : [tn('Sorted all {n} program by {key}, each in the places they held.', 'Sorted all {n} programs by {key}, each in the places they held.', n, words),
             tn('Sorted all {n} program by {key}', 'Sorted all {n} programs by {key}', n, words)]
        : on
          ? [tn('Sorted the {n} {list} program on {satellite} by {key}, each in the places they held.', 'Sorted the {n} {list} programs on {satellite} by {key}, each in the places they held.', n, words),
             tn('Sorted the {n} {list} program on {satellite} by {key}', 'Sorted the {n} {list} programs on {satellite} by {key}', n, words)]
          : [tn('Sorted the {n} {list} program by {key}, each in the places they held.', 'Sorted the {n} {list} programs by {key}, each in the places they held.', n, words),
             tn('Sorted the {n} {list} program by {key}', 'Sorted the {n} {list} programs by {key}', n, words)];
    this.edit({ kind: 'sort', ids: progs.map((p) => p.id), key }, done, label);
  }

  async deleteSelected(): Promise<void> {
    const { ids } = this.selection();
    if (ids.length === 0) return;
    const list = { list: listTitle(this.listName) };
    if (!(await confirmed(tn('Delete {n} program from {list}?', 'Delete {n} programs from {list}?', ids.length, list)))) {
      this.ui.list.focus();
      return;
    }
    this.edit({ kind: 'delete', ids }, tn('Deleted {n} program.', 'Deleted {n} programs.', ids.length), tn('Deleted {n} program from {list}', 'Deleted {n} programs from {list}', ids.length, list));
    this.ui.list.focus();
  }

  /** Makes the selected programs TV or Radio programs, of the service type the header names. */
  setType(list: 'tv' | 'radio'): void {
    const { ids } = this.selection();
    const type = this.session.library.layout.serviceTypes[list];
    const n = ids.length;
    const done = list === 'tv' ? tn('Made {n} program TV.', 'Made {n} programs TV.', n) : tn('Made {n} program Radio.', 'Made {n} programs Radio.', n);
    if (!this.edit({ kind: 'setType', ids, type }, done)) return;
    // They keep their places in the library's order, which puts them
    // between the programs of their new list.
    const numbers = this.lists[list].flatMap((p) => (ids.includes(p.id) ? [this.lists.number(list, p.id)] : []));
    const shown = { numbers: `${numbers.slice(0, 5).join(', ')}${numbers.length > 5 ? ', …' : ''}` };
    this.say(list === 'tv'
      ? tn('Made {n} program TV: number {numbers} of the TV list.', 'Made {n} programs TV: numbers {numbers} of the TV list.', n, shown)
      : tn('Made {n} program Radio: number {numbers} of the Radio list.', 'Made {n} programs Radio: numbers {numbers} of the Radio list.', n, shown));
    this.ui.list.focus();
  }

  startRename(): void {
    this.view.startRename();
  }

  /** The setting's name as the More menu shows it: "Latin-1". */
  private encodingName(): string {
    return this.ui.encoding.selectedOptions[0]?.textContent ?? '';
  }

  /** The table a name is read in, under Auto, where each name picks its own; '' under the other settings. */
  private tableOf(p: Prog): string {
    return this.session.library.encoding === Encoding.AUTO ? this.session.library.tableOf(p.index) : '';
  }

  private renameHelp(p: Prog): string {
    const how = t('Type the name as it shows: a backslash is itself; a byte that is no text shows as \\xNN, and is typed so.');
    const table = this.tableOf(p);
    return table === '' ? how : `${how} ${t('Written in {table}, as this name is read.', { table })}`;
  }

  private rename(p: Prog, text: string): string | null {
    if (text === p.name) return null;
    const parsed = this.session.library.parseName(text, p.index);
    // The box says why beside it; the status line says nothing older.
    if ('refused' in parsed) {
      this.say('');
      return parsed.refused;
    }
    if (!this.edit({ kind: 'rename', id: p.id, name: parsed.bytes }, t('Renamed.'), t('Renamed "{name}"', { name: shownName(p) }))) return t('the name was refused');
    const now = this.session.records.progs.find((q) => q.id === p.id);
    this.say(t('Renamed "{name}" to "{new}".', { name: shownName(p), new: now === undefined ? text : shownName(now) }));
    return null;
  }

  async deleteSat(): Promise<void> {
    const id = this.satFilter;
    if (id === null) return;
    const gone = this.session.library.deleteCounts(Kind.SAT, id);
    if (gone === null) return;
    const words = { satellite: this.places.satellite(id), transponders: tn('{n} transponder', '{n} transponders', gone.transponders), programs: tn('{n} program', '{n} programs', gone.programs) };
    if (!(await confirmed(t('Delete {satellite} with its {transponders} and {programs}?', words)))) return;
    this.edit({ kind: 'deleteSat', id }, t('Deleted {satellite} with {transponders} and {programs}.', words), t('Deleted {satellite}', words));
    this.panes.satList.focus();
  }

  async deleteTp(): Promise<void> {
    const id = this.tpFilter;
    if (id === null) return;
    const p = this.session.library.deleteCounts(Kind.TP, id)?.programs;
    if (p === undefined) return;
    const words = { transponder: this.places.transponderInText(id) };
    if (!(await confirmed(tn('Delete {transponder} with its {n} program?', 'Delete {transponder} with its {n} programs?', p, words)))) return;
    this.edit({ kind: 'deleteTP', id }, tn('Deleted {transponder} with {n} program.', 'Deleted {transponder} with {n} programs.', p, words), t('Deleted {transponder}', words));
    this.panes.tpList.focus();
  }

  undoRedo(redo: boolean): void {
    const start = eventStart();
    const label = redo ? this.session.history[this.session.steps]?.label : this.session.history[this.session.steps - 1]?.label;
    if (!(redo ? this.session.redo() : this.session.undo())) return;
    this.alert(null);
    this.refresh();
    this.say(redo ? t('Redone: {step}.', { step: label ?? '' }) : t('Undone: {step}.', { step: label ?? '' }));
    this.timed(redo ? 'redo' : 'undo', start);
  }

  private goToStep(n: number): void {
    const start = eventStart();
    if (!this.session.goTo(n)) return;
    this.alert(null);
    this.refresh();
    this.say(n === 0 ? t('Back to the file as opened.') : t('Back to: {step}.', { step: this.session.history[n - 1]!.label }));
    this.timed('undo', start);
  }

  // ---- Bytes ------------------------------------------------------------------

  showProgBytes(): void {
    const p = this.session.records.progs.find((q) => q.id === this.view.active);
    if (p !== undefined) showRecord(bytesTitle(`"${shownName(p)}"`, p.bytes.length), p.bytes, this.session.library.layout.prog);
  }
  showSatBytes(): void {
    const s = this.session.records.sats.find((q) => q.id === this.satFilter);
    if (s !== undefined) showRecord(bytesTitle(this.places.satellite(s.id), s.bytes.length), s.bytes, this.session.library.layout.sat);
  }
  showTpBytes(): void {
    const t = this.session.records.tps.find((q) => q.id === this.tpFilter);
    if (t !== undefined) showRecord(bytesTitle(this.places.transponder(t.id), t.bytes.length), t.bytes, this.session.library.layout.tp);
  }

  // ---- Print ----------------------------------------------------------------------

  /** The TV and Radio lists as printed, every row; null with no file open. */
  printable(): { lists: PrintedList[]; file: string } | null {
    if (!this.isOpen) return null;
    const rows = (l: 'tv' | 'radio'): PrintedList['rows'] =>
      this.lists[l].map((p) => [String(this.lists.number(l, p.id)), shownName(p), this.places.satNumber(p.satId), this.places.tpShort(p.tpId)] as const);
    return { file: this.session.fileName, lists: [{ title: listTitle('tv'), rows: rows('tv') }, { title: listTitle('radio'), rows: rows('radio') }] };
  }

  readonly print = bindPrint(() => this.printable());

  // ---- Save and export ----------------------------------------------------------

  /**
   * Saves. When the save leaves programs out, it first says how many and
   * why; "Show them" opens the Not saved list instead.
   */
  async saveNow(asNew = false): Promise<void> {
    if (!this.isOpen) return;
    const e = this.session.saveEffects;
    const out = e.progsLeftOut + e.progsDropped;
    const leftOut = this.lists.other.map((p) => p.id);
    if (leftOut.some((id) => !this.leftOutSaved.has(id))) {
      const reasons = [
        e.progsLeftOut > 0 ? tn('{n} is neither TV nor Radio', '{n} are neither TV nor Radio', e.progsLeftOut) : '',
        e.progsDropped > 0 ? tn('{n} names a satellite or transponder that is gone', '{n} name a satellite or transponder that is gone', e.progsDropped) : '',
      ].filter((x) => x !== '');
      const gets = t('The file gets {tv} and {radio}.', { tv: tn('{n} TV program', '{n} TV programs', this.lists.tv.length), radio: tn('{n} Radio program', '{n} Radio programs', this.lists.radio.length) });
      const answer = await ask(
        `${tn('The save leaves {n} program out of the file: {reasons}.', 'The save leaves {n} programs out of the file: {reasons}.', out, { reasons: reasons.join('; ') })} ${gets}`,
        [{ value: 'show', label: t('Show them') }, { value: 'save', label: t('Save anyway'), danger: true }],
      );
      if (answer === 'show') {
        this.satFilter = this.tpFilter = null;
        this.refresh();
        this.showList('other');
        this.ui.list.focus();
        return;
      }
      if (answer !== 'save') return;
    }
    const { outcome: saved, mark } = this.session.saveUnmarked();
    if (!saved.ok) {
      this.alert(t('Not saved: {reason}.', { reason: saved.reason }));
      return;
    }
    const holds = t('{tv}, {radio}, {bytes}', {
      tv: tn('{n} TV program', '{n} TV programs', this.lists.tv.length),
      radio: tn('{n} Radio program', '{n} Radio programs', this.lists.radio.length),
      bytes: tn('{n} byte', '{n} bytes', saved.bytes.length),
    });
    const done = await this.disk.save(saved.bytes, this.session.fileName, asNew);
    if (done.kind === 'failed') {
      this.alert(
        `${t('Not saved: {reason}.', { reason: done.reason })} ${
          done.untouched ? t('The file on disk is as it was.') : t('What the file on disk holds now is not known: save again, or choose another file with Save as…')}`,
      );
    } else if (done.kind === 'cancelled') {
      this.say(t('Not saved: no file was chosen.'));
    } else {
      const written = done.kind === 'written';
      if (!written) download(saved.bytes, this.session.fileName, 'application/octet-stream');
      this.session.markSaved(mark, written ? done.name : undefined);
      this.alert(null);
      // Said once: the programs left out stay apart, under Not saved, and
      // the next save does not ask about them again.
      const fresh = leftOut.filter((id) => !this.leftOutSaved.has(id)).length;
      for (const id of leftOut) this.leftOutSaved.add(id);
      const name = written ? done.name : this.session.fileName;
      const said = written ? t('Saved {file}: {holds}.', { file: name, holds }) : t('Saved {file} as a download: {holds}.', { file: name, holds });
      this.say(fresh > 0 ? `${said} ${tn('{n} program is not in the file: it stays under Not saved until another file is opened.', '{n} programs are not in the file: they stay under Not saved until another file is opened.', out)}` : said);
    }
    this.controls();
  }

  exportNow(format: 'csv' | 'json'): void {
    const text = this.session.exportText(format);
    if (text === '') {
      this.alert(t('Not exported: the list could not be written.'));
      return;
    }
    const base = this.session.fileName.replace(/\.[^.]*$/, '') || 'channels';
    download(text, `${base}.${format}`, format === 'csv' ? 'text/csv' : 'application/json');
    this.alert(null);
    this.say(t("Exported the saved file's programs as {format}, as chanbase export writes them.", { format: format.toUpperCase() }));
  }

  // ---- Wiring -------------------------------------------------------------------

  private bind(): void {
    const ui = this.ui;
    ui.fileInput.addEventListener('change', (e) => {
      const file = ui.fileInput.files?.[0];
      if (file !== undefined) void this.openFile(file, e.timeStamp);
      ui.fileInput.value = '';
    });
    // The label, the keys and Ctrl+O all click the input: where the browser
    // has its own picker, that opens instead, and keeps the file for Save.
    ui.fileInput.addEventListener('click', (e) => {
      if (!DiskFile.canPick) return;
      e.preventDefault();
      void this.pickAndOpen();
    });
    el('alert-close').addEventListener('click', () => this.alert(null));
    ui.search.addEventListener('input', () => this.search(true));
    // Enter or Down: into the list, on the match typing went to (F3 goes on from there).
    ui.search.addEventListener('keydown', (e) => {
      if ((e.key !== 'Enter' && e.key !== 'ArrowDown') || e.altKey || e.ctrlKey || e.metaKey || e.shiftKey) return;
      e.preventDefault();
      const active = this.view.rows.find((p) => p.id === this.view.active);
      if (this.hasQuery && (active === undefined || !this.matches.has(active.index))) this.findNext(0);
      if (this.view.rows.length > 0) this.ui.list.focus();
    });
    ui.onlyMatches.addEventListener('change', () => {
      this.renderView();
      this.view.scrollToActive();
    });
    this.panes.satList.addEventListener('change', () => {
      this.satFilter = this.panes.satList.value === 'all' ? null : Number(this.panes.satList.value);
      this.tpFilter = null;
      this.panes.renderTps(this.session.records, this.places, this.satFilter, null);
      this.renderView();
      this.view.scrollToActive();
    });
    this.panes.tpList.addEventListener('change', () => {
      this.tpFilter = this.panes.tpList.value === 'all' ? null : Number(this.panes.tpList.value);
      this.renderView();
      this.view.scrollToActive();
    });
    ui.movePosition.addEventListener('keydown', (e) => {
      if (e.key === 'Enter') {
        e.preventDefault();
        // Ctrl+G, the number, Enter: back in the list, where the keys go on.
        if (this.moveToTyped()) ui.list.focus();
      }
    });
    ui.detailsSwitch.addEventListener('change', () => {
      this.details = ui.detailsSwitch.checked;
      this.offerDetailKeys();
      this.setColumns();
      this.view.render();
    });
    ui.encoding.addEventListener('change', () => {
      this.session.library.encoding = Number(ui.encoding.value) as EncodingValue;
      this.session.reread();
      this.refresh();
      this.say(t('Names are read as {encoding}.', { encoding: ui.encoding.selectedOptions[0]?.textContent ?? '' }));
    });
    for (const t of this.tabs) {
      t.addEventListener('click', () => this.showList(t.dataset['list'] as ListName));
      // Arrow keys move along the tabs, as in any tab list.
      t.addEventListener('keydown', (e) => {
        const shown = this.tabs.filter((x) => !x.hidden);
        const i = shown.indexOf(t);
        const next = e.key === 'ArrowRight' ? shown[(i + 1) % shown.length] : e.key === 'ArrowLeft' ? shown[(i - 1 + shown.length) % shown.length] : undefined;
        if (next === undefined) return;
        e.preventDefault();
        next.focus();
        this.showList(next.dataset['list'] as ListName);
      });
    }
    const side = (open: boolean): void => {
      ui.side.classList.toggle('open', open);
      ui.sideToggle.setAttribute('aria-expanded', String(open));
      if (open) this.panes.satList.focus();
      else ui.sideToggle.focus();
    };
    ui.sideToggle.addEventListener('click', () => side(!ui.side.classList.contains('open')));
    el('side-close').addEventListener('click', () => side(false));
    ui.side.addEventListener('keydown', (e) => {
      if (e.key === 'Escape' && ui.side.classList.contains('open')) side(false);
    });
    // The More menu closes as menus do: a click elsewhere, or Escape.
    const menu = el<HTMLDetailsElement>('more-menu');
    document.addEventListener('click', (e) => {
      if (e.isTrusted && menu.open && !menu.contains(e.target as Node)) menu.open = false;
    });
    menu.addEventListener('keydown', (e) => {
      if (e.key !== 'Escape' || !menu.open) return;
      menu.open = false;
      menu.querySelector('summary')?.focus();
    });
    const advanced = el<HTMLInputElement>('advanced-switch');
    advanced.addEventListener('change', () => this.setAdvanced(advanced.checked));
  }

  /** Every word shown again, in the page's language now. */
  relabel(): void {
    // Their sentences were said in the language left: a person reads none
    // of it in the new one, and the next action speaks again.
    this.say('');
    this.alert(null);
    this.setColumns();
    this.workflows.beside.relabel();
    if (this.isOpen) this.refresh();
    else this.renderView();
    this.controls();
  }

  /** Shows the file's own order, TV and Radio mixed, as a fourth list. */
  setAdvanced(on: boolean): void {
    this.advanced = on;
    el('tab-all').hidden = !on;
    if (!on && this.listName === 'all') this.showList('tv');
  }
}

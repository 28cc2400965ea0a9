// The editor page. Every edit goes through the session (src/session.ts) to
// the library's exports; this file only shows the records and turns clicks,
// keys and drops into edits.
import { Virtualizer, elementScroll, observeElementOffset, observeElementRect } from '@tanstack/virtual-core';
import { Result, type Prog, type SortKeyValue } from './chanbase';
import { DiskFile, droppedHandle } from './filehandle';
import { loadChanbase } from './load';
import { Session, gapForPosition, moveTarget, parseName, type Edit } from './session';
import { afterPaint, timed } from './timing';

function el<T extends HTMLElement = HTMLElement>(id: string): T {
  const e = document.getElementById(id);
  if (e === null) throw new Error(`#${id} is missing`);
  return e as T;
}

const ui = {
  fileInput: el<HTMLInputElement>('file-input'),
  sample: el<HTMLButtonElement>('sample'),
  fileName: el('file-name'),
  undo: el<HTMLButtonElement>('undo'),
  redo: el<HTMLButtonElement>('redo'),
  save: el<HTMLButtonElement>('save'),
  saveAs: el<HTMLButtonElement>('save-as'),
  exportCsv: el<HTMLButtonElement>('export-csv'),
  exportJson: el<HTMLButtonElement>('export-json'),
  alert: el('alert'),
  alertBox: el('alert-box'),
  alertClose: el<HTMLButtonElement>('alert-close'),
  facts: el('facts'),
  saveNote: el('save-note'),
  findingsSummary: el('findings-summary'),
  findings: el('findings'),
  satList: el<HTMLSelectElement>('sat-list'),
  tpList: el<HTMLSelectElement>('tp-list'),
  deleteSat: el<HTMLButtonElement>('delete-sat'),
  deleteTp: el<HTMLButtonElement>('delete-tp'),
  search: el<HTMLInputElement>('search'),
  typeFilter: el<HTMLSelectElement>('type-filter'),
  selectAll: el<HTMLButtonElement>('select-all'),
  sortScope: el<HTMLSelectElement>('sort-scope'),
  sortKey: el<HTMLSelectElement>('sort-key'),
  sort: el<HTMLButtonElement>('sort'),
  moveTop: el<HTMLButtonElement>('move-top'),
  moveBottom: el<HTMLButtonElement>('move-bottom'),
  movePosition: el<HTMLInputElement>('move-position'),
  moveTo: el<HTMLButtonElement>('move-to'),
  rename: el<HTMLButtonElement>('rename'),
  delete: el<HTMLButtonElement>('delete'),
  selectionCount: el('selection-count'),
  list: el('list'),
  rows: el('rows'),
  dropLine: el('drop-line'),
  status: el('status'),
  confirm: el<HTMLDialogElement>('confirm'),
  confirmText: el('confirm-text'),
  dropHint: el('drop-hint'),
};

const ROW = 26;
const SORT_NAMES = ['node ID', 'name', 'transponder', 'satellite', 'flag bit 6'];

let session: Session;
const disk = new DiskFile();
// The programs the filters let through, in list order.
let view: readonly Prog[] = [];
// Positions in view by node ID, for the rows on screen and the keys.
let viewPos = new Map<number, number>();
const selected = new Set<number>(); // node IDs
let anchor: number | null = null; // node ID where a Shift range starts
let active: number | null = null; // node ID of the row the keys work on
let renaming: number | null = null;
let satFilter: number | null = null;
let tpFilter: number | null = null;
let dragGap: number | null = null;
let dragging = false; // the selection is being dragged: its rows dimmed

// ---- Messages -------------------------------------------------------------

function say(text: string): void {
  ui.status.textContent = text;
}
function alertText(text: string | null): void {
  ui.alertBox.hidden = text === null;
  ui.alert.textContent = text ?? '';
}
function plural(n: number, one: string, many: string): string {
  return `${n} ${n === 1 ? one : many}`;
}

// ---- The list -------------------------------------------------------------

const virtualizer = new Virtualizer<HTMLElement, HTMLElement>({
  count: 0,
  getScrollElement: () => ui.list,
  estimateSize: () => ROW,
  overscan: 6,
  scrollToFn: elementScroll,
  observeElementRect,
  observeElementOffset,
  onChange: () => renderRows(),
});
virtualizer._didMount();
virtualizer._willUpdate();

function renderRows(): void {
  const items = virtualizer.getVirtualItems();
  ui.rows.style.height = `${virtualizer.getTotalSize()}px`;
  const frag = document.createDocumentFragment();
  for (const item of items) {
    const p = view[item.index];
    if (p === undefined) continue;
    const row = document.createElement('div');
    row.className = 'row';
    row.id = `prog-${p.id}`;
    row.setAttribute('role', 'option');
    row.setAttribute('aria-selected', String(selected.has(p.id)));
    row.setAttribute('aria-posinset', String(item.index + 1));
    row.setAttribute('aria-label', `${p.name}, index ${p.index}, ID ${p.id}, satellite ${p.satId}, transponder ${p.tpId}, type ${p.serviceType}${p.bit6 ? ', bit 6' : ''}`);
    row.setAttribute('aria-setsize', String(view.length));
    row.dataset['pos'] = String(item.index);
    row.draggable = renaming === null;
    if (p.id === active) row.classList.add('active');
    if (dragging && selected.has(p.id)) row.classList.add('dragging');
    row.style.transform = `translateY(${item.start}px)`;
    const cells: [string, string][] = [
      ['c-index', String(p.index)],
      ['c-id', String(p.id)],
      ['c-name', p.name],
      ['c-num', String(p.number)],
      ['c-sat', String(p.satId)],
      ['c-tp', String(p.tpId)],
      ['c-type', String(p.serviceType)],
      ['c-bit6', p.bit6 ? '1' : '0'],
    ];
    for (const [cls, text] of cells) {
      const c = document.createElement('span');
      c.className = cls;
      if (cls === 'c-name' && p.id === renaming) {
        c.append(renameInput(p));
      } else {
        c.textContent = text;
      }
      row.append(c);
    }
    frag.append(row);
  }
  ui.rows.replaceChildren(frag);
  markActive();
  if (view.length === 0) {
    const empty = document.createElement('div');
    empty.className = 'empty';
    empty.textContent = session?.isOpen ? 'No program matches the filters.' : 'Open a database to see its programs.';
    ui.rows.append(empty);
  }
  const input = ui.rows.querySelector<HTMLInputElement>('input');
  if (input !== null && document.activeElement !== input) {
    input.focus();
    input.select();
  }
}

function markActive(): void {
  if (active !== null && viewPos.has(active) && document.getElementById(`prog-${active}`))
    ui.list.setAttribute('aria-activedescendant', `prog-${active}`);
  else ui.list.removeAttribute('aria-activedescendant');
}

/**
 * The selection and the active row marked on the rows in the page, which
 * stay: a click that rebuilt them would lose its target between mousedown
 * and mouseup, and with it the click and the double click.
 */
function markRows(): void {
  for (const row of ui.rows.querySelectorAll<HTMLElement>('.row')) {
    const p = view[Number(row.dataset['pos'])];
    if (p === undefined) continue;
    row.setAttribute('aria-selected', String(selected.has(p.id)));
    row.classList.toggle('active', p.id === active);
    row.classList.toggle('dragging', dragging && selected.has(p.id));
  }
  markActive();
}

function applyFilters(): void {
  const text = ui.search.value.toLowerCase();
  const type = ui.typeFilter.value;
  const progs = session?.records.progs ?? [];
  view = progs.filter(
    (p) =>
      (satFilter === null || p.satId === satFilter) &&
      (tpFilter === null || p.tpId === tpFilter) &&
      (type === 'all' || (type === 'other' ? p.serviceType !== 1 && p.serviceType !== 2 : p.serviceType === Number(type))) &&
      (text === '' || p.name.toLowerCase().includes(text)),
  );
  viewPos = new Map(view.map((p, i) => [p.id, i]));
  // Only what is shown stays selected: an edit never reaches a program the
  // filters hide.
  for (const id of selected) if (!viewPos.has(id)) selected.delete(id);
  if (active !== null && !viewPos.has(active)) active = view[0]?.id ?? null;
  virtualizer.setOptions({ ...virtualizer.options, count: view.length });
  virtualizer._willUpdate();
  renderRows();
  updateControls();
}

// ---- The side panes -------------------------------------------------------

function renderFacts(): void {
  const f = session.library.facts();
  const { sats, tps, progs } = session.records;
  const rows: [string, string][] = [
    ['file', session.fileName],
    ['length', `${f.length} bytes`],
    ['checksum', `0x${f.storedChecksum.toString(16).toUpperCase().padStart(4, '0')}, ${f.checksumMatches ? 'matches' : 'MISMATCH'}`],
    ['layout', `${f.longLayout ? 'long' : 'short'} program layout (trailer ${f.trailer === '' ? 'none' : f.trailer.replace(/(..)(?=.)/g, '$1 ')})`],
    ['satellites', `${sats.length} used of 200`],
    ['transponders', `${tps.length} used of 3000`],
    ['programs', `${progs.length} used of 4000`],
  ];
  ui.facts.replaceChildren(
    ...rows.flatMap(([k, v]) => {
      const dt = document.createElement('dt');
      dt.textContent = k;
      const dd = document.createElement('dd');
      dd.textContent = v;
      return [dt, dd];
    }),
  );
}

// Findings and what the save will do take longer than the rows; they follow
// once the rows are on screen.
let findingsDue = false;
function renderFindingsSoon(): void {
  if (findingsDue) return;
  findingsDue = true;
  afterPaint(() => {
    findingsDue = false;
    renderFindings();
  });
}
function renderFindings(): void {
  if (!session.isOpen) return;
  const lines = session.library.findings();
  ui.findingsSummary.textContent = lines.length === 0 ? 'Findings of chanbase check: none' : `Findings of chanbase check: ${lines.length}`;
  ui.findings.replaceChildren(
    ...lines.map((l) => {
      const li = document.createElement('li');
      li.textContent = l;
      return li;
    }),
  );
  const e = session.library.saveEffects();
  const parts: string[] = [];
  if (e.tpsDropped > 0) parts.push(`drops ${plural(e.tpsDropped, 'transponder', 'transponders')} whose satellite is gone`);
  if (e.progsDropped > 0) parts.push(`drops ${plural(e.progsDropped, 'program', 'programs')} whose satellite or transponder is gone`);
  if (e.progsLeftOut > 0) parts.push(`leaves out ${plural(e.progsLeftOut, 'program', 'programs')} of service types other than 1 and 2`);
  ui.saveNote.textContent =
    parts.length === 0
      ? 'Save writes every record shown; node IDs then count 0, 1, 2, ... in list order.'
      : `Save ${parts.join('; ')}.`;
  ui.saveNote.classList.toggle('warn', parts.length > 0);
}

function renderSats(): void {
  const { sats, tps, progs } = session.records;
  const tpCount = new Map<number, number>();
  for (const t of tps) tpCount.set(t.satId, (tpCount.get(t.satId) ?? 0) + 1);
  const progCount = new Map<number, number>();
  for (const p of progs) progCount.set(p.satId, (progCount.get(p.satId) ?? 0) + 1);
  if (satFilter !== null && !sats.some((s) => s.id === satFilter)) satFilter = null;
  const options = [new Option(`All satellites (${sats.length})`, 'all', false, satFilter === null)];
  for (const s of sats)
    options.push(
      new Option(
        `Satellite ${s.id} · ${tpCount.get(s.id) ?? 0} TP · ${plural(progCount.get(s.id) ?? 0, 'program', 'programs')}`,
        String(s.id),
        false,
        s.id === satFilter,
      ),
    );
  ui.satList.replaceChildren(...options);
  renderTps();
}

function renderTps(): void {
  const { tps, progs } = session.records;
  const mine = satFilter === null ? [] : tps.filter((t) => t.satId === satFilter);
  if (tpFilter !== null && !mine.some((t) => t.id === tpFilter)) tpFilter = null;
  const progCount = new Map<number, number>();
  for (const p of progs) progCount.set(p.tpId, (progCount.get(p.tpId) ?? 0) + 1);
  const options = [
    new Option(satFilter === null ? 'Choose a satellite first' : `All transponders of satellite ${satFilter} (${mine.length})`, 'all', false, tpFilter === null),
  ];
  for (const t of mine)
    options.push(new Option(`Transponder ${t.id}: ${plural(progCount.get(t.id) ?? 0, 'program', 'programs')}`, String(t.id), false, t.id === tpFilter));
  ui.tpList.replaceChildren(...options);
}

function updateControls(): void {
  const open = session?.isOpen ?? false;
  ui.undo.disabled = !open || !session.canUndo;
  ui.redo.disabled = !open || !session.canRedo;
  for (const b of [ui.save, ui.saveAs, ui.exportCsv, ui.exportJson, ui.selectAll, ui.sort]) b.disabled = !open;
  const none = selected.size === 0;
  for (const b of [ui.moveTop, ui.moveBottom, ui.moveTo, ui.delete]) b.disabled = !open || none;
  ui.rename.disabled = !open || active === null;
  ui.deleteSat.disabled = !open || satFilter === null;
  ui.deleteTp.disabled = !open || tpFilter === null;
  ui.selectionCount.textContent = open
    ? `${plural(selected.size, 'program', 'programs')} selected · ${view.length} of ${session.records.progs.length} shown`
    : '';
  // Rebuilt only when it changes: it is a live region.
  const shown = open ? `${session.fileName}${session.dirty ? ' (edited, not saved)' : ''}` : '';
  if (open && ui.fileName.dataset['shown'] !== shown) {
    ui.fileName.dataset['shown'] = shown;
    const name = document.createElement('span');
    name.className = 'name';
    name.textContent = name.title = session.fileName;
    const state = document.createElement('span');
    state.className = 'state';
    state.textContent = session.dirty ? ' (edited, not saved)' : '';
    ui.fileName.replaceChildren(name, state);
  }
}

function renderAll(): void {
  renderSats();
  applyFilters();
  renderFacts();
  renderFindingsSoon();
}

// ---- Opening --------------------------------------------------------------

function openBytes(bytes: Uint8Array, name: string, start: number): boolean {
  const outcome = session.open(bytes, name);
  if (!outcome.ok) {
    const lead =
      outcome.result === Result.BAD_CHECKSUM
        ? 'is damaged'
        : outcome.result === Result.READ_FAILED
          ? 'is not a channel database'
          : 'cannot be read';
    // That the open file stays comes before the reasons, which can run
    // past what the alert shows without scrolling.
    alertText(
      `${name} was not opened: it ${lead}.` +
        (session.isOpen ? `\n${session.fileName} stays open, unchanged.` : '') +
        `\n${outcome.reasons.join('\n')}`,
    );
    return false;
  }
  alertText(null);
  selected.clear();
  anchor = null;
  active = session.records.progs[0]?.id ?? null;
  satFilter = tpFilter = null;
  renaming = null;
  ui.search.value = '';
  ui.typeFilter.value = 'all';
  renderAll();
  virtualizer.scrollToOffset(0);
  const { sats, tps, progs } = session.records;
  say(`Opened ${name}: ${plural(sats.length, 'satellite', 'satellites')}, ${plural(tps.length, 'transponder', 'transponders')}, ${plural(progs.length, 'program', 'programs')}.`);
  timed('open', start);
  return true;
}

/** Whether the edits not saved may go: asked, when there are any. */
async function mayReplace(name: string): Promise<boolean> {
  if (!session.isOpen || !session.dirty) return true;
  const back = document.activeElement;
  const yes = await confirmDelete(
    `${session.fileName} has edits that are not saved. Open ${name} and drop them? No undo brings them back.`,
    'Open, drop the edits',
  );
  if (!yes && back instanceof HTMLElement) back.focus();
  return yes;
}

/** Opens file; Save writes it again through handle, when there is one. */
async function openFile(file: File, start: number, handle: Promise<FileSystemFileHandle | null> | null = null): Promise<void> {
  if (!(await mayReplace(file.name))) return;
  let bytes: Uint8Array;
  try {
    bytes = new Uint8Array(await file.arrayBuffer());
  } catch {
    alertText(`${file.name} was not opened: it cannot be read.${session.isOpen ? `\n${session.fileName} stays open, unchanged.` : ''}`);
    return;
  }
  const kept = await handle;
  if (openBytes(bytes, file.name, start)) disk.adopt(kept);
}

/** "Open file…" through the browser's picker, which lets Save write the file again. */
async function pickAndOpen(): Promise<void> {
  let picked;
  try {
    picked = await disk.pick();
  } catch {
    alertText('No file was opened: the browser could not read the file chosen.');
    return;
  }
  if (picked !== null) await openFile(picked.file, performance.now(), Promise.resolve(picked.handle));
}

// ---- Edits ----------------------------------------------------------------

function edit(e: Edit, done: string): boolean {
  const start = performance.now();
  const refusal = session.refusal(e);
  if (refusal !== null) {
    alertText(`Not done: ${refusal}.`);
    return false;
  }
  const result = session.apply(e);
  if (result !== Result.OK) {
    alertText(`Not done: the library refused (result ${result}).`);
    return false;
  }
  alertText(null);
  renderAll();
  say(done);
  timed(e.kind, start);
  return true;
}

/** Selected programs in list order: visible indexes and node IDs. */
function selection(): { indexes: number[]; ids: number[] } {
  const indexes: number[] = [];
  const ids: number[] = [];
  for (const p of session.records.progs)
    if (selected.has(p.id)) {
      indexes.push(p.index);
      ids.push(p.id);
    }
  return { indexes, ids };
}

/** Moves the selection into the gap before visible index gap (0 to count). */
function moveToGap(gap: number, how: string): boolean {
  const { indexes, ids } = selection();
  if (ids.length === 0) {
    alertText('Not moved: no programs are selected.');
    return false;
  }
  const count = session.records.progs.length;
  if (!edit({ kind: 'move', ids, target: moveTarget(indexes, gap, count) }, `Moved ${plural(ids.length, 'program', 'programs')} ${how}.`))
    return false;
  scrollToActive();
  return true;
}

function moveToPosition(n: number, how: string): boolean {
  const { indexes } = selection();
  return moveToGap(gapForPosition(indexes, n, session.records.progs.length), how);
}

/** 1-based position in the list of the first selected program, once gathered. */
function runStart(): number {
  const { indexes } = selection();
  const first = indexes[0] ?? 0;
  let unselected = 0;
  const chosen = new Set(indexes);
  for (let v = 0; v < first; v++) if (!chosen.has(v)) unselected++;
  return unselected + 1;
}

function sortNow(): void {
  const key = Number(ui.sortKey.value) as SortKeyValue;
  const scope = ui.sortScope.value;
  let ids: number[];
  let what: string;
  if (scope === 'selection') {
    ids = selection().ids;
    what = plural(ids.length, 'selected program', 'selected programs');
  } else if (scope === 'sat') {
    if (satFilter === null) {
      alertText('Not done: choose a satellite in the Satellites list first.');
      return;
    }
    const sat = satFilter;
    ids = session.records.progs.filter((p) => p.satId === sat).map((p) => p.id);
    what = `${plural(ids.length, 'program', 'programs')} of satellite ${sat}`;
  } else {
    ids = session.records.progs.map((p) => p.id);
    what = plural(ids.length, 'program', 'programs');
  }
  edit({ kind: 'sort', ids, key }, `Sorted ${what} by ${SORT_NAMES[key]}, each in its own place.`);
}

async function confirmDelete(text: string, ok = 'Delete'): Promise<boolean> {
  ui.confirmText.textContent = text;
  el('confirm-ok').textContent = ok;
  ui.confirm.returnValue = '';
  ui.confirm.showModal();
  el('confirm-cancel').focus();
  return new Promise((resolve) => {
    ui.confirm.addEventListener('close', () => resolve(ui.confirm.returnValue === 'ok'), { once: true });
  });
}

async function deleteSelected(): Promise<void> {
  const { ids } = selection();
  if (ids.length === 0) return;
  if (!(await confirmDelete(`Delete ${plural(ids.length, 'program', 'programs')}? ${plural(ids.length, 'record goes', 'records go')}.`))) {
    ui.list.focus();
    return;
  }
  edit({ kind: 'delete', ids }, `Deleted ${plural(ids.length, 'program', 'programs')}.`);
  ui.list.focus();
}

async function deleteSat(): Promise<void> {
  const id = satFilter;
  if (id === null) return;
  const { tps, progs } = session.records;
  const t = tps.filter((x) => x.satId === id).length;
  const p = progs.filter((x) => x.satId === id).length;
  if (!(await confirmDelete(`Delete satellite ${id} with its ${plural(t, 'transponder', 'transponders')} and ${plural(p, 'program', 'programs')}? ${1 + t + p} records go.`))) return;
  edit({ kind: 'deleteSat', id }, `Deleted satellite ${id} with ${plural(t, 'transponder', 'transponders')} and ${plural(p, 'program', 'programs')}.`);
  ui.satList.focus();
}

async function deleteTp(): Promise<void> {
  const id = tpFilter;
  if (id === null) return;
  const p = session.records.progs.filter((x) => x.tpId === id).length;
  if (!(await confirmDelete(`Delete transponder ${id} with its ${plural(p, 'program', 'programs')}? ${1 + p} records go.`))) return;
  edit({ kind: 'deleteTP', id }, `Deleted transponder ${id} with ${plural(p, 'program', 'programs')}.`);
  ui.tpList.focus();
}

// ---- Rename in place ------------------------------------------------------

function startRename(): void {
  if (active === null || !viewPos.has(active)) return;
  renaming = active;
  scrollToActive();
  renderRows();
}

function renameInput(p: Prog): HTMLInputElement {
  const input = document.createElement('input');
  input.value = p.name;
  input.setAttribute('aria-label', `New name for program ${p.id}`);
  input.addEventListener('keydown', (e) => {
    e.stopPropagation();
    // Ctrl+S saves with the name typed, not the browser's copy of the page.
    if ((e.ctrlKey || e.metaKey) && e.key.toLowerCase() === 's') {
      e.preventDefault();
      finishRename(p, input.value);
      if (renaming === null) void saveNow();
      return;
    }
    // Tab takes the name as Enter does, and keeps the keys in the list,
    // instead of dropping the typed name with the focus.
    if (e.key === 'Enter' || e.key === 'Tab') {
      e.preventDefault();
      finishRename(p, input.value);
    } else if (e.key === 'Escape') {
      e.preventDefault();
      renaming = null;
      renderRows();
      ui.list.focus();
    }
  });
  input.addEventListener('blur', () => {
    if (renaming === p.id) {
      renaming = null;
      renderRows();
    }
  });
  return input;
}

function finishRename(p: Prog, text: string): void {
  const name = parseName(text);
  if (typeof name === 'string') {
    alertText(`Not renamed: ${name}.`);
    return;
  }
  renaming = null;
  if (text !== p.name && edit({ kind: 'rename', id: p.id, name }, `Renamed program ${p.id}.`)) {
    // Said as the list shows it, which is not always as it was typed.
    const now = session.records.progs.find((q) => q.id === p.id)?.name ?? text;
    say(`Renamed program ${p.id} "${p.name}" to "${now}".`);
  } else renderRows();
  ui.list.focus();
}

// ---- Selection ------------------------------------------------------------

function selectOnly(id: number): void {
  selected.clear();
  selected.add(id);
  anchor = id;
}

function selectRange(toId: number): void {
  const from = anchor !== null ? viewPos.get(anchor) : undefined;
  const to = viewPos.get(toId);
  if (to === undefined) return;
  selected.clear();
  const a = from ?? to;
  for (let i = Math.min(a, to); i <= Math.max(a, to); i++) selected.add(view[i]!.id);
}

function scrollToActive(): void {
  if (active === null) return;
  const pos = viewPos.get(active);
  if (pos !== undefined) virtualizer.scrollToIndex(pos, { align: 'auto' });
}

function setActive(pos: number, e: { shiftKey: boolean; ctrlKey: boolean; metaKey: boolean }): void {
  if (view.length === 0) return;
  const p = view[Math.max(0, Math.min(view.length - 1, pos))]!;
  active = p.id;
  if (e.shiftKey) selectRange(p.id);
  else if (!(e.ctrlKey || e.metaKey)) selectOnly(p.id);
  scrollToActive();
  renderRows();
  updateControls();
}

ui.rows.addEventListener('mousedown', (e) => {
  const row = (e.target as HTMLElement).closest<HTMLElement>('.row');
  if (row === null || renaming !== null) return;
  const p = view[Number(row.dataset['pos'])];
  if (p === undefined) return;
  dragging = false;
  active = p.id;
  if (e.shiftKey) {
    selectRange(p.id);
    e.preventDefault();
  } else if (e.ctrlKey || e.metaKey) {
    if (selected.has(p.id)) selected.delete(p.id);
    else selected.add(p.id);
    anchor = p.id;
  } else if (!selected.has(p.id)) {
    selectOnly(p.id);
  }
  markRows();
  updateControls();
});
// A plain click on a row of a larger selection narrows it, unless it
// started a drag.
ui.rows.addEventListener('click', (e) => {
  const row = (e.target as HTMLElement).closest<HTMLElement>('.row');
  if (row === null || renaming !== null || e.shiftKey || e.ctrlKey || e.metaKey) return;
  const p = view[Number(row.dataset['pos'])];
  if (p === undefined || selected.size <= 1) return;
  selectOnly(p.id);
  markRows();
  updateControls();
});
ui.rows.addEventListener('dblclick', (e) => {
  if ((e.target as HTMLElement).closest('.c-name') !== null) startRename();
});

ui.list.addEventListener('keydown', (e) => {
  if (!session.isOpen || renaming !== null) return;
  const pos = active !== null ? (viewPos.get(active) ?? 0) : 0;
  const page = Math.max(1, Math.floor(ui.list.clientHeight / ROW) - 1);
  const ctrl = e.ctrlKey || e.metaKey;
  let handled = true;
  if (e.altKey && e.key === 'ArrowUp') moveToPosition(Math.max(1, runStart() - 1), 'up by one');
  else if (e.altKey && e.key === 'ArrowDown') moveToPosition(runStart() + 1, 'down by one');
  else if (e.altKey && e.key === 'Home') moveToGap(0, 'to the top');
  else if (e.altKey && e.key === 'End') moveToGap(session.records.progs.length, 'to the bottom');
  else if (e.key === 'ArrowDown') setActive(pos + 1, e);
  else if (e.key === 'ArrowUp') setActive(pos - 1, e);
  else if (e.key === 'PageDown') setActive(pos + page, e);
  else if (e.key === 'PageUp') setActive(pos - page, e);
  else if (e.key === 'Home') setActive(0, e);
  else if (e.key === 'End') setActive(view.length - 1, e);
  else if (e.key === ' ') {
    if (active !== null) {
      if (ctrl && selected.has(active)) selected.delete(active);
      else if (ctrl) selected.add(active);
      else selectOnly(active);
      anchor = active;
      renderRows();
      updateControls();
    }
  } else if (e.key === 'Escape' && selected.size > 0) {
    selected.clear();
    markRows();
    updateControls();
  } else if (ctrl && e.key.toLowerCase() === 'a') selectAll();
  else if (ctrl && e.key.toLowerCase() === 'g') {
    ui.movePosition.focus();
    ui.movePosition.select();
  }
  else if (e.key === 'F2') startRename();
  else if (e.key === 'Delete') void deleteSelected();
  else handled = false;
  if (handled) e.preventDefault();
});

function selectAll(): void {
  selected.clear();
  for (const p of view) selected.add(p.id);
  say(`Selected the ${plural(view.length, 'program', 'programs')} shown.`);
  renderRows();
  updateControls();
}

// ---- Drag and drop --------------------------------------------------------

const DRAG_TYPE = 'application/x-chanbase-programs';

/** The gap in view (0 to view.length) nearest the pointer. */
function gapAt(clientY: number): number {
  const rect = ui.rows.getBoundingClientRect();
  const y = clientY - rect.top;
  return Math.max(0, Math.min(view.length, Math.round(y / ROW)));
}

function showDropLine(gap: number | null): void {
  dragGap = gap;
  ui.dropLine.hidden = gap === null;
  if (gap !== null) ui.dropLine.style.top = `${gap * ROW - 1}px`;
}

ui.rows.addEventListener('dragstart', (e) => {
  const row = (e.target as HTMLElement).closest<HTMLElement>('.row');
  const p = row ? view[Number(row.dataset['pos'])] : undefined;
  if (p === undefined || e.dataTransfer === null) return;
  if (!selected.has(p.id)) selectOnly(p.id);
  active = p.id;
  e.dataTransfer.setData(DRAG_TYPE, String(selected.size));
  e.dataTransfer.setData('text/plain', `${selected.size} programs`);
  e.dataTransfer.effectAllowed = 'move';
  dragging = true;
  markRows();
});
ui.list.addEventListener('dragover', (e) => {
  if (!e.dataTransfer?.types.includes(DRAG_TYPE)) return;
  e.preventDefault();
  e.dataTransfer.dropEffect = 'move';
  showDropLine(gapAt(e.clientY));
});
ui.list.addEventListener('dragleave', (e) => {
  if (!ui.list.contains(e.relatedTarget as Node | null)) showDropLine(null);
});
ui.list.addEventListener('drop', (e) => {
  if (!e.dataTransfer?.types.includes(DRAG_TYPE)) return;
  e.preventDefault();
  e.stopPropagation();
  const gap = dragGap ?? gapAt(e.clientY);
  showDropLine(null);
  dragging = false;
  // A gap between filtered rows is the gap before the next row shown, or
  // behind the last one shown.
  const next = view[gap];
  const full = next !== undefined ? next.index : (view[view.length - 1]?.index ?? -1) + 1;
  moveToGap(full, selected.size === 1 ? 'where it was dropped' : 'where they were dropped');
});
// dragend fires on the row the drag started from, which scrolling may have
// taken out of the page; then the next press on a row ends the dimming.
window.addEventListener('dragend', () => {
  showDropLine(null);
  if (!dragging) return;
  dragging = false;
  markRows();
});

// A file dropped anywhere on the page opens.
let dragDepth = 0;
const hasFiles = (e: DragEvent): boolean => e.dataTransfer?.types.includes('Files') ?? false;
window.addEventListener('dragenter', (e) => {
  if (!hasFiles(e)) return;
  dragDepth++;
  ui.dropHint.hidden = false;
});
window.addEventListener('dragleave', (e) => {
  if (!hasFiles(e)) return;
  dragDepth = Math.max(0, dragDepth - 1);
  if (dragDepth === 0) ui.dropHint.hidden = true;
});
window.addEventListener('dragover', (e) => {
  if (hasFiles(e)) e.preventDefault();
});
window.addEventListener('drop', (e) => {
  if (!hasFiles(e)) return;
  e.preventDefault();
  dragDepth = 0;
  ui.dropHint.hidden = true;
  const file = e.dataTransfer?.files[0];
  if (file !== undefined) void openFile(file, e.timeStamp, droppedHandle(e.dataTransfer));
});

// ---- Save and export ------------------------------------------------------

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

function baseName(): string {
  return session.fileName.replace(/\.[^.]*$/, '') || 'channels';
}

/** Saves over the opened file where the browser allows it, else as a download; asNew asks for a file. */
async function saveNow(asNew = false): Promise<void> {
  if (!session.isOpen) return;
  const { outcome: out, mark } = session.saveUnmarked();
  if (!out.ok) {
    alertText(`Not saved: ${out.reason}.`);
    return;
  }
  const done = await disk.save(out.bytes, session.fileName, asNew);
  if (done.kind === 'failed') {
    alertText(
      `Not saved: ${done.reason}. ` +
        (done.untouched ? 'The file on disk is as it was.' : 'What the file on disk holds now is not known: save again, or choose another file with Save as…'),
    );
  } else if (done.kind === 'cancelled') {
    say('Not saved: no file was chosen.');
  } else if (done.kind === 'written') {
    session.markSaved(mark, done.name);
    alertText(null);
    say(`Saved ${done.name} (${out.bytes.length} bytes).`);
  } else {
    download(out.bytes, session.fileName, 'application/octet-stream');
    session.markSaved(mark);
    say(`Saved ${session.fileName} (${out.bytes.length} bytes) as a download.`);
  }
  updateControls();
}

function exportNow(format: 'csv' | 'json'): void {
  const text = session.exportText(format);
  if (text === '') {
    alertText('Not exported: the library could not save the database.');
    return;
  }
  download(text, `${baseName()}.${format}`, format === 'csv' ? 'text/csv' : 'application/json');
  say(`Exported the programs as ${format.toUpperCase()}, as chanbase export writes them.`);
}

// ---- Wiring ---------------------------------------------------------------

function undoRedo(redo: boolean): void {
  const start = performance.now();
  if (!(redo ? session.redo() : session.undo())) return;
  alertText(null);
  renderAll();
  say(redo ? 'Redone.' : `Undone: ${session.steps === 0 ? 'the file is as opened' : `${plural(session.steps, 'edit', 'edits')} remain`}.`);
  timed(redo ? 'redo' : 'undo', start);
}

function bind(): void {
  ui.fileInput.addEventListener('change', (e) => {
    const file = ui.fileInput.files?.[0];
    if (file !== undefined) void openFile(file, e.timeStamp);
    ui.fileInput.value = '';
  });
  // The label, the keys and Ctrl+O all click the input: where the browser
  // has its own picker, that opens instead, and keeps the file for Save.
  ui.fileInput.addEventListener('click', (e) => {
    if (!DiskFile.canPick) return;
    e.preventDefault();
    void pickAndOpen();
  });
  ui.saveAs.hidden = !DiskFile.canSaveAs;
  ui.sample.addEventListener('click', () => {
    void (async () => {
      if (!(await mayReplace('sample.db'))) return;
      if (openBytes(session.library.sample(true), 'sample.db', performance.now())) disk.adopt(null);
    })();
  });
  ui.alertClose.addEventListener('click', () => alertText(null));
  ui.undo.addEventListener('click', () => undoRedo(false));
  ui.redo.addEventListener('click', () => undoRedo(true));
  ui.save.addEventListener('click', () => void saveNow());
  ui.saveAs.addEventListener('click', () => void saveNow(true));
  ui.exportCsv.addEventListener('click', () => exportNow('csv'));
  ui.exportJson.addEventListener('click', () => exportNow('json'));
  // With other filters the row the keys work on stays in view: a search,
  // a click on what it found, the search cleared, and that program is on
  // screen in its place in the whole list.
  const filtered = (): void => {
    applyFilters();
    scrollToActive();
  };
  ui.search.addEventListener('input', filtered);
  ui.typeFilter.addEventListener('change', filtered);
  ui.satList.addEventListener('change', () => {
    satFilter = ui.satList.value === 'all' ? null : Number(ui.satList.value);
    tpFilter = null;
    renderTps();
    filtered();
  });
  ui.tpList.addEventListener('change', () => {
    tpFilter = ui.tpList.value === 'all' ? null : Number(ui.tpList.value);
    filtered();
  });
  ui.deleteSat.addEventListener('click', () => void deleteSat());
  ui.deleteTp.addEventListener('click', () => void deleteTp());
  ui.selectAll.addEventListener('click', selectAll);
  ui.sort.addEventListener('click', sortNow);
  ui.moveTop.addEventListener('click', () => moveToGap(0, 'to the top'));
  ui.moveBottom.addEventListener('click', () => moveToGap(session.records.progs.length, 'to the bottom'));
  const moveToTyped = (): boolean => {
    const n = Number(ui.movePosition.value);
    if (ui.movePosition.value.trim() === '' || !Number.isInteger(n) || n < 1) {
      alertText('Not moved: the position is a whole number from 1.');
      return false;
    }
    // Beyond the end is the last place there is, and said so.
    const last = session.records.progs.length - selected.size + 1;
    return n > last ? moveToPosition(last, `to position ${last}, the last`) : moveToPosition(n, `to position ${n}`);
  };
  ui.moveTo.addEventListener('click', moveToTyped);
  ui.movePosition.addEventListener('keydown', (e) => {
    if (e.key === 'Enter') {
      e.preventDefault();
      // Ctrl+G, the number, Enter: back in the list, where the keys go on.
      if (moveToTyped()) ui.list.focus();
    }
  });
  ui.rename.addEventListener('click', startRename);
  ui.delete.addEventListener('click', () => void deleteSelected());

  window.addEventListener('keydown', (e) => {
    const ctrl = e.ctrlKey || e.metaKey;
    if (ctrl && e.key.toLowerCase() === 'o') {
      e.preventDefault();
      ui.fileInput.click();
      return;
    }
    if (!ctrl || !session.isOpen) return;
    const typing = e.target instanceof HTMLInputElement && e.target.type !== 'file';
    const k = e.key.toLowerCase();
    if (k === 's') {
      e.preventDefault();
      void saveNow(e.shiftKey && DiskFile.canSaveAs);
    } else if (typing) {
      return;
    } else if (k === 'z' && !e.shiftKey) {
      e.preventDefault();
      undoRedo(false);
    } else if ((k === 'z' && e.shiftKey) || k === 'y') {
      e.preventDefault();
      undoRedo(true);
    }
  });
  window.addEventListener('beforeunload', (e) => {
    if (session.isOpen && session.dirty) {
      e.preventDefault();
      e.returnValue = '';
    }
  });
}

async function start(): Promise<void> {
  session = new Session(await loadChanbase());
  // For the benchmark, which times the library in this page.
  (window as unknown as { chanbaseSession: Session }).chanbaseSession = session;
  bind();
  applyFilters();
  document.body.dataset['ready'] = 'true';
}

void start();

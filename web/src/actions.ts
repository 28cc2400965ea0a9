// One table of the page's actions: what each is called, what it does, its
// keys and when it can be done. The buttons (data-action="id") and the
// keys are wired from it, and the keys line under the list is written
// from it, so a key and its button never disagree.
import type { Editor } from './editor';
import { DiskFile } from './filehandle';
import { formatAlternatives, t, tNoop } from './i18n';

export interface Action {
  readonly id: string;
  /** The key chords, as "Ctrl+S", "Alt+ArrowUp", "F3", "Delete". */
  readonly keys: readonly string[];
  /** Where the keys work: anywhere on the page, or in the program list. */
  readonly scope: 'page' | 'list';
  /** The keys work in a text box too (Ctrl+S saves while renaming). */
  readonly whileTyping?: boolean;
  /** Words for the keys line; none keeps the action out of it. */
  readonly hint?: string;
  /** The action whose hint covers this one's key too (Alt+↑/↓). */
  readonly group?: string;
  enabled(): boolean;
  run(): void;
}

export function actionTable(ed: Editor): Action[] {
  const open = (): boolean => ed.isOpen;
  const some = (): boolean => ed.isOpen && ed.selectionSize > 0;
  const inList = (l: string): boolean => ed.isOpen && ed.listName === l;
  return [
    { id: 'open', keys: ['Ctrl+O'], scope: 'page', whileTyping: true, enabled: () => true, run: () => ed.pickFile() },
    { id: 'sample', keys: [], scope: 'page', enabled: () => true, run: () => void ed.openSample() },
    { id: 'undo', keys: ['Ctrl+Z'], scope: 'page', hint: tNoop('undo'), enabled: () => open() && ed.session.canUndo, run: () => ed.undoRedo(false) },
    { id: 'redo', keys: ['Ctrl+Shift+Z', 'Ctrl+Y'], scope: 'page', hint: tNoop('redo'), enabled: () => open() && ed.session.canRedo, run: () => ed.undoRedo(true) },
    { id: 'save', keys: ['Ctrl+S'], scope: 'page', whileTyping: true, hint: tNoop('save'), enabled: open, run: () => void ed.saveNow() },
    { id: 'saveAs', keys: DiskFile.canSaveAs ? ['Ctrl+Shift+S'] : [], scope: 'page', whileTyping: true, enabled: () => open() && DiskFile.canSaveAs, run: () => void ed.saveNow(true) },
    { id: 'exportCsv', keys: [], scope: 'page', enabled: open, run: () => ed.exportNow('csv') },
    { id: 'exportJson', keys: [], scope: 'page', enabled: open, run: () => ed.exportNow('json') },
    { id: 'backups', keys: [], scope: 'page', enabled: () => true, run: () => void ed.backups.show() },
    { id: 'print', keys: ['Ctrl+P'], scope: 'page', whileTyping: true, enabled: open, run: () => ed.print() },
    { id: 'findNext', keys: ['F3'], scope: 'page', whileTyping: true, hint: tNoop('find next'), enabled: () => open() && ed.hasQuery, run: () => ed.findNext(1) },
    { id: 'findPrevious', keys: ['Shift+F3'], scope: 'page', whileTyping: true, enabled: () => open() && ed.hasQuery, run: () => ed.findNext(-1) },
    { id: 'sort', keys: [], scope: 'page', enabled: open, run: () => ed.sortNow() },
    { id: 'selectAll', keys: ['Ctrl+A'], scope: 'list', hint: tNoop('select all'), enabled: open, run: () => ed.selectAll() },
    { id: 'moveUp', keys: ['Alt+ArrowUp'], scope: 'list', hint: tNoop('move up/down'), enabled: some, run: () => ed.moveBy(-1) },
    { id: 'moveDown', keys: ['Alt+ArrowDown'], scope: 'list', group: 'moveUp', enabled: some, run: () => ed.moveBy(1) },
    { id: 'moveTop', keys: ['Alt+Home'], scope: 'list', hint: tNoop('to top/bottom'), enabled: some, run: () => ed.moveToEnd('top') },
    { id: 'moveBottom', keys: ['Alt+End'], scope: 'list', group: 'moveTop', enabled: some, run: () => ed.moveToEnd('bottom') },
    { id: 'moveToField', keys: ['Ctrl+G'], scope: 'list', hint: tNoop('to number'), enabled: open, run: () => ed.focusMoveField() },
    { id: 'moveTo', keys: [], scope: 'page', enabled: some, run: () => void ed.moveToTyped() },
    { id: 'rename', keys: ['F2'], scope: 'list', hint: tNoop('rename'), enabled: () => open() && ed.activeId !== null, run: () => ed.startRename() },
    { id: 'delete', keys: ['Delete'], scope: 'list', hint: tNoop('delete'), enabled: some, run: () => void ed.deleteSelected() },
    { id: 'makeTv', keys: [], scope: 'list', enabled: () => some() && inList('other'), run: () => ed.setType('tv') },
    { id: 'makeRadio', keys: [], scope: 'list', enabled: () => some() && inList('other'), run: () => ed.setType('radio') },
    { id: 'progBytes', keys: ['Ctrl+I'], scope: 'list', hint: tNoop('bytes'), enabled: () => open() && ed.activeId !== null, run: () => ed.showProgBytes() },
    { id: 'deleteSat', keys: [], scope: 'page', enabled: () => open() && ed.satFilter !== null, run: () => void ed.deleteSat() },
    { id: 'deleteTp', keys: [], scope: 'page', enabled: () => open() && ed.tpFilter !== null, run: () => void ed.deleteTp() },
    { id: 'satBytes', keys: [], scope: 'page', enabled: () => open() && ed.satFilter !== null, run: () => ed.showSatBytes() },
    { id: 'openBeside', keys: ['Alt+B'], scope: 'page', hint: tNoop('open beside'), enabled: open, run: () => ed.workflows.pickBeside() },
    { id: 'orderLike', keys: ['Alt+L'], scope: 'page', enabled: () => open() && ed.workflows.beside.isOpen, run: () => ed.workflows.orderLikeOther() },
    { id: 'replace', keys: ['Ctrl+H'], scope: 'page', whileTyping: true, enabled: open, run: () => ed.replace.open() },
    { id: 'duplicates', keys: ['Alt+U'], scope: 'page', enabled: open, run: () => ed.workflows.duplicates() },
    { id: 'changes', keys: ['Alt+C'], scope: 'page', hint: tNoop('changes'), enabled: open, run: () => void ed.workflows.changes() },
    { id: 'applyTable', keys: ['Alt+T'], scope: 'page', enabled: open, run: () => ed.workflows.pickTable() },
    { id: 'tpBytes', keys: [], scope: 'page', enabled: () => open() && ed.tpFilter !== null, run: () => ed.showTpBytes() },
  ];
}

/** The chord of a key event, as the table writes it. */
export function chord(e: KeyboardEvent): string {
  const key = e.key.length === 1 ? e.key.toUpperCase() : e.key;
  // Shift with a letter alone is a capital being typed, not a chord.
  const shift = e.shiftKey && (key.length > 1 || e.ctrlKey || e.metaKey);
  return `${e.ctrlKey || e.metaKey ? 'Ctrl+' : ''}${e.altKey ? 'Alt+' : ''}${shift ? 'Shift+' : ''}${key}`;
}

// TRANSLATORS: the names of keys as the keyboards of your language label them.
const KEY_WORDS: Record<string, string> = { Ctrl: tNoop('Ctrl'), Shift: tNoop('Shift'), Delete: tNoop('Del'), Home: tNoop('Home'), End: tNoop('End') };
const ARROWS: Record<string, string> = { ArrowUp: '↑', ArrowDown: '↓' };

function spoken(c: string): string {
  return c.split('+').map((p) => ARROWS[p] ?? (p in KEY_WORDS ? t(KEY_WORDS[p]!) : p)).join('+');
}

export class Actions {
  private readonly byId = new Map<string, Action>();
  private readonly buttons: [HTMLButtonElement, Action][] = [];
  // The buttons whose tooltip is their keys, set again on a switch of language.
  private readonly keyTitles: [HTMLButtonElement, Action][] = [];

  constructor(private readonly table: readonly Action[], private readonly list: HTMLElement) {
    for (const a of table) this.byId.set(a.id, a);
    for (const b of document.querySelectorAll<HTMLButtonElement>('button[data-action]')) {
      const a = this.byId.get(b.dataset['action']!);
      if (a === undefined) throw new Error(`no action ${b.dataset['action']}`);
      if (a.keys.length > 0) b.setAttribute('aria-keyshortcuts', a.keys.map((k) => k.replace('Ctrl', 'Control')).join(' '));
      if (a.keys.length > 0 && b.title === '') this.keyTitles.push([b, a]);
      b.addEventListener('click', () => {
        if (a.enabled()) a.run();
      });
      this.buttons.push([b, a]);
    }
    window.addEventListener('keydown', (e) => this.key(e));
    this.relabel();
  }

  /** The buttons' key tooltips in the page's language. */
  relabel(): void {
    for (const [b, a] of this.keyTitles) b.title = formatAlternatives(a.keys.map(spoken));
  }

  run(id: string): void {
    const a = this.byId.get(id);
    if (a?.enabled()) a.run();
  }

  /** Buttons enabled as their actions are. */
  update(): void {
    for (const [b, a] of this.buttons) b.disabled = !a.enabled();
  }

  /** "Keys: F2 rename · Delete · ..." from the table. */
  keysLine(extra: string): string {
    const parts = this.table.filter((a) => a.hint !== undefined).map((a) => {
      const keys = [a, ...this.table.filter((b) => b.group === a.id)].map((b) => b.keys[0]);
      // TRANSLATORS: a key and what it does, in the keys line under the list ("F2 rename").
      return t('{keys} {action}', { keys: keys.filter((k): k is string => k !== undefined).map(spoken).join('/'), action: t(a.hint!) });
    });
    return t('Keys: {keys}', { keys: [extra, ...parts].join(' · ') });
  }

  private key(e: KeyboardEvent): void {
    if (e.defaultPrevented) return;
    const c = chord(e);
    const t = e.target as HTMLElement | null;
    const typing = t instanceof HTMLInputElement && t.type !== 'file' && t.type !== 'checkbox' || t instanceof HTMLSelectElement;
    const inList = t !== null && this.list.contains(t) && !(t instanceof HTMLInputElement);
    for (const a of this.table) {
      if (!a.keys.includes(c)) continue;
      if (typing && !a.whileTyping) continue;
      if (a.scope === 'list' && !inList) continue;
      if (document.querySelector('dialog[open]') !== null) return;
      e.preventDefault();
      if (a.enabled()) a.run();
      return;
    }
  }
}


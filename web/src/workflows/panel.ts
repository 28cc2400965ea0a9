// The workflows on the page: the second pane, and the views of their
// reports (the order taken, duplicates, changes, a table's changes before
// they are made). Each edit is one step of the first pane's session.
import type { Chanbase, Place } from '../chanbase';
import type { ListName } from '../lists';
import { loadChanbase } from '../load';
import type { Session } from '../session';
import { eventStart, timed } from '../timing';
import { t, tn } from '../i18n';
import { Beside } from './beside';
import './workflows.css';
import { Tool } from './tool';
import { applyTable, Comparer, copyFrom, orderLike, ownEdits, removeDuplicates, report, type DiffLine, type ListEdit, type Names, type Workflow } from './workflows';
import { make } from '../dom';
import { listTitle } from '../words';

export interface WorkflowHost {
  readonly session: Session;
  /** The edit is made: show the lists again and say what was done. */
  edited(done: string): void;
  /** The second pane opened, closed or chose other programs: the actions may do other things. */
  changed(): void;
  alert(text: string): void;
  /** Selects these programs (node IDs) in the list shown, where they are in it. */
  selectPrograms(ids: readonly number[]): void;
  /** Shows the program at this visible index of the file Save writes. */
  revealSaved(index: number): void;
  /** The bytes of the file as it was opened. */
  opened(): Uint8Array | null;
}


function button(text: string, run: () => void, id = ''): HTMLButtonElement {
  const b = make('button', text);
  b.type = 'button';
  if (id !== '') b.id = id;
  b.addEventListener('click', run);
  return b;
}


/** A file chooser out of sight: the actions click it. */
function chooser(id: string, label: string, accept: string, take: (f: File, e: Event) => void): HTMLInputElement {
  const input = make('input', '', 'visually-hidden');
  input.type = 'file';
  input.id = id;
  input.accept = accept;
  input.tabIndex = -1;
  input.setAttribute('aria-label', label);
  input.addEventListener('change', (e) => {
    const f = input.files?.[0];
    if (f !== undefined) take(f, e);
    input.value = '';
  });
  document.body.append(input);
  return input;
}

// Lines of a change list shown before "Show the other N".
const LINES_AT_ONCE = 100;

export class Workflows {
  readonly beside: Beside;
  private comparer: Comparer | null = null;
  private readonly dialog: HTMLDialogElement;
  private readonly heading: HTMLElement;
  private readonly content: HTMLElement;
  private readonly buttons: HTMLElement;
  private readonly besideInput: HTMLInputElement;
  private readonly tableInput: HTMLInputElement;

  constructor(private readonly host: WorkflowHost, besideRoot: HTMLElement) {
    this.beside = new Beside(besideRoot, {
      copy: (ids) => this.copy(ids),
      alert: (t) => host.alert(t),
      changed: () => host.changed(),
    });
    this.dialog = make('dialog', '', 'workflow');
    this.dialog.id = 'workflow-view';
    this.heading = make('h2');
    this.heading.id = 'workflow-title';
    this.dialog.setAttribute('aria-labelledby', 'workflow-title');
    this.content = make('div', '', 'workflow-content');
    this.buttons = make('div', '', 'dialog-buttons');
    this.dialog.append(this.heading, this.content, this.buttons);
    document.body.append(this.dialog);
    this.besideInput = chooser('beside-input', t('Open beside…'), '', (f, e) => void this.openBeside(f, e.timeStamp));
    this.tableInput = chooser('table-input', t('Apply table…'), '.csv,text/csv', (f) => void this.applyTableFile(f));
  }

  private get session(): Session {
    return this.host.session;
  }
  private get lib(): Chanbase {
    return this.session.library;
  }

  /** Asks for the file to open beside. */
  pickBeside(): void {
    this.besideInput.click();
  }
  /** Asks for a table to apply. */
  pickTable(): void {
    this.tableInput.click();
  }

  async openBeside(file: File, start = performance.now()): Promise<void> {
    const bytes = new Uint8Array(await file.arrayBuffer());
    if (!(await this.beside.open(bytes, file.name))) return;
    this.beside.focus();
    timed('openBeside', start);
  }

  /** Makes the workflow one step of the session; false after the tool's reason was shown. */
  private make(w: Workflow, label: string, action: string): boolean {
    const start = eventStart();
    const result = this.session.apply(w.edit, label);
    const said = report(w);
    if (result !== 0) {
      this.host.alert(t('Not done: {reason}', { reason: said }));
      return false;
    }
    this.host.edited(said.split('\n')[0]!);
    timed(action, start);
    return true;
  }

  /** How the tool's lines name the two lists: as the page names them. */
  private get names(): Names {
    return { held: t('your list'), other: this.beside.fileName };
  }

  /** Copies programs of the other list; with place, they go there in the list shown. */
  copy(ids: readonly number[], list?: ListName, place?: Place): boolean {
    const other = this.beside.held;
    if (other === null || ids.length === 0) return false;
    const w = copyFrom(other, ids, this.names, list, place);
    // A refused copy says, in the tool's words, how many programs fit.
    const ok = this.make(w, tn('Copied {n} program from {file}', 'Copied {n} programs from {file}', ids.length, { file: this.beside.fileName }), 'copy');
    return ok;
  }

  orderLikeOther(): void {
    const other = this.beside.held;
    if (other === null) return;
    const w = orderLike(other, this.names);
    if (!this.make(w, t('Ordered like {file}', { file: this.beside.fileName }), 'orderLike')) return;
    const r = w.answer()?.report;
    if (r === undefined) return;
    const followers = new Set(r.followers);
    const newcomers = this.session.records.progs.filter((p) => followers.has(p.id));
    const fresh = newcomers.map((p) => t('{name} (program {id})', { name: p.name || t('(no name)'), id: String(p.id) }));
    // Marked in the list: they stay selected there.
    this.host.selectPrograms(r.followers);
    this.view(t('Ordered like the other list'), [
      make('p', r.summary),
      ...this.section(t('New in your list, now at its end and selected there'), fresh),
      ...this.section(t('Matched by name alone'), r.nameOnly),
      ...this.section(t('{file} has, your list lacks', { file: this.beside.fileName }), r.lacking),
    ], [button(t('Close'), () => this.dialog.close())]);
  }

  private section(title: string, lines: readonly string[]): HTMLElement[] {
    if (lines.length === 0) return [];
    const ul = make('ul', '', 'workflow-lines');
    for (const l of lines) ul.append(make('li', l));
    return [make('h3', t('{title} ({count})', { title, count: String(lines.length) })), ul];
  }

  duplicates(): void {
    const groups = new Tool(this.lib).duplicates();
    const progs = this.session.records.progs;
    if (groups.length === 0) {
      this.view(t('Duplicates'), [make('p', t('No duplicates: no two programs have the same name on the same transponder.'))], [button(t('Close'), () => this.dialog.close())]);
      return;
    }
    const list = make('ol', '', 'workflow-groups');
    // Each by its number in the list the module places it in, as a person finds it on the receiver.
    const { lists, numbers } = this.session.saveEffects;
    const keep = (index: number, first: boolean): string => {
      for (const name of ['tv', 'radio'] as const) {
        if (!lists[name].includes(index)) continue;
        const which = { list: listTitle(name), number: String(numbers[index] ?? 0) };
        return first ? t('Keep number {number} in {list}, the first', which) : t('Keep number {number} in {list}', which);
      }
      return first ? t('Keep the one not saved, the first') : t('Keep the one not saved');
    };
    groups.forEach((g, k) => {
      const li = make('li');
      const fs = make('fieldset');
      fs.append(make('legend', tn('{name}: {n} program', '{name}: {n} programs', g.length, { name: progs[g[0]!]!.name || t('(no name)') })));
      g.forEach((index, m) => {
        const p = progs[index]!;
        const label = make('label', '', 'check');
        const radio = make('input');
        radio.type = 'radio';
        radio.name = `dup-${k}`;
        radio.value = String(p.id);
        radio.checked = m === 0;
        label.append(radio, ` ${keep(index, m === 0)}`);
        fs.append(label);
      });
      li.append(fs);
      list.append(li);
    });
    const gone = groups.reduce((n, g) => n + g.length - 1, 0);
    this.view(tn('Duplicates: {n} group', 'Duplicates: {n} groups', groups.length), [make('p', tn('Programs with the same name on the same transponder. Remove duplicates keeps the one chosen in each group (the first, unless you choose another) and deletes {n} program.', 'Programs with the same name on the same transponder. Remove duplicates keeps the one chosen in each group (the first, unless you choose another) and deletes {n} programs.', gone)), list], [
      button(t('Remove duplicates'), () => {
        const keep = [...list.querySelectorAll<HTMLInputElement>('input[type=radio]:checked')].map((r) => Number(r.value));
        const firsts = groups.map((g) => progs[g[0]!]!.id);
        const marked = keep.some((id, i) => id !== firsts[i]);
        this.dialog.close();
        this.make(removeDuplicates(marked ? keep : [], this.names), tn('Removed {n} duplicate', 'Removed {n} duplicates', gone), 'removeDuplicates');
      }, 'remove-duplicates'),
      button(t('Cancel'), () => this.dialog.close()),
    ]);
  }

  private async compare(): Promise<Comparer> {
    this.comparer ??= new Comparer(await loadChanbase());
    return this.comparer;
  }

  /** What Save writes against the file as opened, or against the other list. */
  async changes(against: 'opened' | 'other' = 'opened'): Promise<void> {
    const start = eventStart();
    const base = against === 'other' ? this.beside.fileBytes : this.host.opened();
    if (base === null) return;
    const choices = this.beside.isOpen
      ? [button(against === 'other' ? t('Against the file as opened') : t('Against {file}', { file: this.beside.fileName }), () => void this.changes(against === 'other' ? 'opened' : 'other'), 'changes-switch')]
      : [];
    const close = button(t('Close'), () => this.dialog.close());
    const refused = (reason: string): void => this.host.alert(t('No changes to show: {reason}', { reason }));
    if (against === 'other') {
      const saved = this.session.saveUnmarked().outcome;
      if (!saved.ok) {
        refused(saved.reason);
        return;
      }
      const compare = await this.compare();
      const edits = compare.editsOf(base, saved.bytes, this.lib.encoding);
      this.view(tn('Changes: {n} change', 'Changes: {n} changes', edits.length), [make('p', t('From {file} to your list as Save writes it:', { file: this.beside.fileName })), ...this.edits(edits)], [...choices, close]);
    } else {
      // The person's own edits: against the file as the save would write it
      // unedited, so the save's own order and what it leaves out, which an
      // unedited file shows too, are not among them but summed up apart.
      const edits = ownEdits(this.lib, base);
      if ('refused' in edits) {
        refused(edits.refused);
        return;
      }
      const { own, bySave } = edits;
      const body: HTMLElement[] = [make('p', own.length === 0 ? t('No edits: Save writes the file as opened.') : t('Your edits, from the file as opened to what Save writes:'))];
      if (own.length > 0) body.push(...this.edits(own));
      if (bySave.length > 0) {
        const apart = make('details', '', 'save-itself');
        apart.append(
          make('summary', tn('The save by itself changes {n} thing against the file as opened: the TV list first, the Radio list behind it, what neither holds left out.', 'The save by itself changes {n} things against the file as opened: the TV list first, the Radio list behind it, what neither holds left out.', bySave.length)),
          this.lines(bySave.map((l) => ({ ...l, program: -1 }))),
        );
        body.push(apart);
      }
      this.view(tn('Changes: {n} edit', 'Changes: {n} edits', own.length), body, [...choices, close]);
    }
    timed('changes', start);
  }

  /** Edits as sentences, and the same by visible index and node ID under Details, as the tool's diff says them. */
  private edits(edits: readonly ListEdit[]): HTMLElement[] {
    if (edits.length === 0) return [this.lines(edits)];
    const terms = make('details', '', 'edit-details');
    terms.append(make('summary', t('Details: the same edits by index and node ID')));
    // Drawn when first opened: a list wholly reordered has thousands.
    terms.addEventListener('toggle', () => {
      if (terms.open && terms.childElementCount === 1) terms.append(this.lines(edits.map((e) => ({ line: e.detail, program: -1 }))));
    });
    return [this.lines(edits, 'edit-lines'), terms];
  }

  /**
   * Diff lines, each naming a program of the file compared to a link to its
   * row. A list wholly reordered has thousands: the first come at once, the
   * rest on request.
   */
  private lines(lines: readonly DiffLine[], kind = ''): HTMLElement {
    const ul = make('ul', '', kind === '' ? 'workflow-lines' : `workflow-lines ${kind}`);
    if (lines.length === 0) ul.append(make('li', t('No changes.')));
    this.appendLines(ul, lines, 0);
    return ul;
  }

  private appendLines(ul: HTMLElement, lines: readonly DiffLine[], from: number): void {
    const to = Math.min(lines.length, from + LINES_AT_ONCE);
    for (const { line, program: at } of lines.slice(from, to)) {
      const li = make('li');
      if (at < 0) li.textContent = line;
      else {
        const a = make('a', line);
        a.href = '#';
        a.addEventListener('click', (e) => {
          e.preventDefault();
          this.dialog.close();
          this.host.revealSaved(at);
        });
        li.append(a);
      }
      ul.append(li);
    }
    if (to === lines.length) return;
    const li = make('li');
    const more = button(t('Show the other {count}', { count: lines.length - to }), () => {
      li.remove();
      this.appendLines(ul, lines, to);
      (ul.children[to] as HTMLElement | undefined)?.querySelector('a')?.focus();
    });
    li.append(more);
    ul.append(li);
  }

  /** Reads a table and shows what applying it changes before it is made. */
  async applyTableFile(file: File): Promise<void> {
    const table = new Uint8Array(await file.arrayBuffer());
    const saved = this.session.saveUnmarked().outcome;
    if (!saved.ok) {
      this.host.alert(t('The table was not applied: {reason}', { reason: saved.reason }));
      return;
    }
    const preview = (await this.compare()).previewApply(saved.bytes, table, file.name);
    if ('refused' in preview) {
      this.host.alert(t('The table was not applied: {reason}', { reason: preview.refused }));
      return;
    }
    this.view(tn('Apply {file}: {n} change', 'Apply {file}: {n} changes', preview.changes.length, { file: file.name }), [make('p', t('Applying the table changes what Save writes so:')), this.lines(preview.changes)], [
      button(t('Apply'), () => {
        this.dialog.close();
        this.make(applyTable(table, file.name, this.names), t('Applied {file}', { file: file.name }), 'applyTable');
      }, 'apply-confirm'),
      button(t('Cancel'), () => this.dialog.close()),
    ]);
  }

  private view(title: string, body: readonly HTMLElement[], buttons: readonly HTMLElement[]): void {
    this.heading.textContent = title;
    this.content.replaceChildren(...body);
    this.buttons.replaceChildren(...buttons);
    if (!this.dialog.open) this.dialog.showModal();
    (buttons[0] as HTMLElement | undefined)?.focus();
  }

  /** A drag of the other list's rows (what it carried) dropped at place of my list shown. */
  droppedFrom(data: string, list: ListName, place: Place): void {
    let ids: unknown;
    try {
      ids = JSON.parse(data);
    } catch {
      return;
    }
    if (Array.isArray(ids) && ids.every((x) => Number.isInteger(x))) this.copy(ids as number[], list, place);
  }
}

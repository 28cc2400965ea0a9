// Find and replace in names: a dialog over the programs of the list shown,
// the selection or the search's matches, with a preview of every name it
// changes and of those it would refuse, applied as one step of the session
// (one undo takes it back). The rule is the tool's (rename --replace,
// through the C face): this unit only asks, shows and hands it over.
import type { Chanbase, NameAsRead } from './chanbase';
import { make, markedName } from './dom';
import './replace.css';
import { onLanguageChange, t, tn } from './i18n';
import type { Session } from './session';
import { Tool, said, type ReplacePlan, type ReplaceRule } from './workflows/tool';
import { workflow, type Workflow } from './workflows/workflows';

export type ReplaceScope = 'shown' | 'selection' | 'matches';

export interface ReplaceHost {
  readonly session: Session;
  /** The node IDs of the programs of a scope, in the list's order. */
  programs(scope: ReplaceScope): readonly number[];
  /** The edit is made: show the lists again and say what was done. */
  edited(done: string): void;
}

/** The replace as an edit of the session, the same on every replay; its first answer kept for the page. */
function replaceEdit(rule: ReplaceRule, encoding: number, ids: readonly number[], skipRefused: boolean): Workflow {
  return workflow(null, (tool) => tool.replace(rule, encoding, ids, skipRefused));
}

/** What the replace would change, nothing changed; or the tool's reason (a malformed pattern). */
function planReplace(lib: Chanbase, rule: ReplaceRule, ids: readonly number[]): ReplacePlan | { refused: string } {
  return new Tool(lib).planReplace(rule, lib.encoding, ids);
}

/** A name of the preview in a cell (or in el), its marks set apart as in the list. */
function nameCell(name: NameAsRead, el: HTMLElement = make('td')): HTMLElement {
  if (typeof name === 'string') el.textContent = name;
  else el.replaceChildren(...markedName(name));
  return el;
}

// Rows of the preview drawn at once; the count says how many there are.
const PREVIEW_ROWS = 200;

function labelled(text: string, control: HTMLElement): HTMLLabelElement {
  const l = make('label', '', 'replace-field');
  l.append(make('span', text), control);
  return l;
}

function check(text: string): { label: HTMLLabelElement; box: HTMLInputElement } {
  const box = make('input');
  box.type = 'checkbox';
  const label = make('label', '', 'replace-check');
  label.append(box, ' ', text);
  return { label, box };
}

/** The dialog, made once and kept in the page. */
export class ReplaceDialog {
  private readonly dialog = make('dialog', '', 'replace-dialog');
  private readonly from = make('input');
  private readonly to = make('input');
  private readonly regex = check('');
  private readonly matchCase = check('');
  private readonly scope = make('select');
  private readonly summary = make('p', '', 'replace-summary');
  private readonly table = make('table', '', 'replace-preview');
  private readonly apply = make('button');
  private readonly cancel = make('button');
  private readonly heading = make('h2');
  private readonly words: (() => void)[] = [];
  private plan: ReplacePlan | null = null;
  private back: Element | null = null;

  constructor(private readonly host: ReplaceHost) {
    this.dialog.setAttribute('aria-labelledby', 'replace-heading');
    this.heading.id = 'replace-heading';
    this.from.id = 'replace-from';
    this.to.id = 'replace-to';
    this.from.spellcheck = this.to.spellcheck = false;
    this.summary.setAttribute('role', 'status');
    this.apply.type = this.cancel.type = 'button';
    this.apply.id = 'replace-apply';
    const findLabel = labelled('', this.from);
    const toLabel = labelled('', this.to);
    const scopeLabel = labelled('', this.scope);
    for (const value of ['shown', 'selection', 'matches'] as const) {
      const o = make('option');
      o.value = value;
      this.scope.append(o);
    }
    this.words.push(() => {
      this.heading.textContent = t('Find and replace in names');
      (findLabel.firstChild as HTMLElement).textContent = t('Find');
      (toLabel.firstChild as HTMLElement).textContent = t('Replace with');
      (scopeLabel.firstChild as HTMLElement).textContent = t('In');
      this.regex.label.lastChild!.textContent = t('Regular expression ($1 to $9 in the replacement)');
      this.matchCase.label.lastChild!.textContent = t('Match case');
      const [shown, selection, matches] = Array.from(this.scope.options);
      shown!.textContent = t('the list shown');
      selection!.textContent = t('the selected programs');
      matches!.textContent = t('the programs the search finds');
      this.cancel.textContent = t('Cancel');
      if (this.plan === null) this.apply.textContent = t('Replace');
    });
    const buttons = make('p', '', 'dialog-buttons');
    buttons.append(this.cancel, this.apply);
    const scroll = make('div', '', 'replace-scroll');
    scroll.append(this.table);
    this.dialog.append(this.heading, findLabel, toLabel, this.regex.label, this.matchCase.label, scopeLabel, this.summary, scroll, buttons);
    document.body.append(this.dialog);
    onLanguageChange(() => {
      for (const w of this.words) w();
    });
    for (const input of [this.from, this.to]) input.addEventListener('input', () => this.preview());
    for (const input of [this.regex.box, this.matchCase.box, this.scope]) input.addEventListener('change', () => this.preview());
    this.cancel.addEventListener('click', () => this.dialog.close());
    this.apply.addEventListener('click', () => this.make());
    this.from.addEventListener('keydown', (e) => {
      if (e.key === 'Enter' && !this.apply.disabled) this.make();
    });
    this.to.addEventListener('keydown', (e) => {
      if (e.key === 'Enter' && !this.apply.disabled) this.make();
    });
    this.dialog.addEventListener('close', () => {
      if (this.back instanceof HTMLElement) this.back.focus();
    });
  }

  /**
   * Opens the dialog over the scope given; by default the selection when
   * several are selected. One selected is only the row the keys are on,
   * which a person who asks to replace in names rarely means alone.
   */
  open(scope?: ReplaceScope): void {
    const options = Array.from(this.scope.options);
    const selected = this.host.programs('selection').length;
    options[1]!.disabled = selected === 0;
    options[2]!.disabled = this.host.programs('matches').length === 0;
    this.scope.value = scope ?? (selected > 1 ? 'selection' : 'shown');
    this.back = document.activeElement;
    this.dialog.showModal();
    this.from.focus();
    this.from.select();
    this.preview();
  }

  get isOpen(): boolean {
    return this.dialog.open;
  }

  private rule(): ReplaceRule {
    return { from: this.from.value, to: this.to.value, regex: this.regex.box.checked, ignoreCase: !this.matchCase.box.checked };
  }

  private ids(): readonly number[] {
    return this.host.programs(this.scope.value as ReplaceScope);
  }

  /** The preview of what the rule changes now. */
  private preview(): void {
    this.plan = null;
    this.table.replaceChildren();
    this.apply.textContent = t('Replace');
    this.apply.disabled = true;
    if (this.from.value === '') {
      this.summary.textContent = t('Type what to find.');
      return;
    }
    const plan = planReplace(this.host.session.library, this.rule(), this.ids());
    if ('refused' in plan && typeof plan.refused === 'string') {
      this.summary.textContent = plan.refused;
      return;
    }
    const p = plan as ReplacePlan;
    this.plan = p;
    const changes = p.changes.length;
    const refused = p.refused.length;
    this.summary.textContent =
      changes === 0 && refused === 0
        ? t('No name changes.')
        : refused === 0
          ? tn('{n} name changes.', '{n} names change.', changes)
          : `${tn('{n} name changes.', '{n} names change.', changes)} ${tn('{n} is refused and stays as it is.', '{n} are refused and stay as they are.', refused)}`;
    const head = make('tr');
    head.append(make('th', t('Name')), make('th', t('New name')));
    const rows: HTMLTableRowElement[] = [head];
    for (const c of p.changes.slice(0, PREVIEW_ROWS)) {
      const tr = make('tr');
      tr.append(nameCell(c.old), nameCell(c.new));
      rows.push(tr);
    }
    for (const r of p.refused.slice(0, PREVIEW_ROWS)) {
      const tr = make('tr', '', 'refused');
      const why = make('td');
      why.append(nameCell(r.new, make('s')), make('div', r.reason, 'replace-reason'));
      tr.append(nameCell(r.old), why);
      rows.push(tr);
    }
    if (changes > PREVIEW_ROWS || refused > PREVIEW_ROWS) {
      const tr = make('tr');
      const td = make('td', t('Only the first {n} of each are shown.', { n: String(PREVIEW_ROWS) }));
      td.colSpan = 2;
      tr.append(td);
      rows.push(tr);
    }
    this.table.replaceChildren(...rows);
    this.apply.textContent = tn('Rename {n} program', 'Rename {n} programs', changes);
    this.apply.disabled = changes === 0;
  }

  /** Applies what the preview shows as one step; refused names stay as they are. */
  private make(): void {
    if (this.plan === null || this.plan.changes.length === 0) return;
    const w = replaceEdit(this.rule(), this.host.session.library.encoding, this.ids(), true);
    const result = this.host.session.apply(w.edit, t('Find and replace'));
    const a = w.answer();
    if (result !== 0) {
      this.summary.textContent = a === null ? t('Not done.') : said(a);
      return;
    }
    this.dialog.close();
    this.host.edited(tn('Renamed {n} program.', 'Renamed {n} programs.', this.plan.changes.length));
  }
}

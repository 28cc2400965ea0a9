// The workflows' actions (name, key, when enabled, what they do), and the
// buttons and file choosers they need, put on the page beside the editor's
// own. Buttons and keys are wired from the one list.
import { Workflows, type WorkflowHost } from './panel';

export interface WorkflowAction {
  readonly id: string;
  readonly label: string;
  /** The key chord, as "Alt+Shift+O"; empty for none. */
  readonly key: string;
  enabled(): boolean;
  run(): void;
}

function chooser(id: string, label: string, accept: string, take: (f: File) => void): HTMLInputElement {
  const input = document.createElement('input');
  input.type = 'file';
  input.id = id;
  input.accept = accept;
  input.className = 'visually-hidden';
  input.tabIndex = -1;
  input.setAttribute('aria-label', label);
  input.addEventListener('change', () => {
    const f = input.files?.[0];
    if (f !== undefined) take(f);
    input.value = '';
  });
  document.body.append(input);
  return input;
}

/**
 * Puts the workflows on the page: a toolbar after `after`, the second pane
 * in `layout`, and drops of the other list's programs on `list`.
 */
export function wireWorkflows(host: WorkflowHost, opts: { after: HTMLElement; layout: HTMLElement; list: HTMLElement; isOpen(): boolean }): { workflows: Workflows; actions: WorkflowAction[]; update(): void } {
  const pane = document.createElement('section');
  pane.id = 'beside-pane';
  pane.setAttribute('aria-labelledby', 'beside-title');
  opts.layout.append(pane);
  const w = new Workflows(host, pane, opts.list);
  const other = chooser('beside-input', 'Open beside…', '', (f) => void w.openBeside(f));
  const table = chooser('table-input', 'Apply table…', '.csv,text/csv', (f) => void w.applyTableFile(f));
  const open = opts.isOpen;
  const beside = (): boolean => open() && w.beside.isOpen;
  const actions: WorkflowAction[] = [
    { id: 'openBeside', label: 'Open beside…', key: 'Alt+Shift+O', enabled: open, run: () => other.click() },
    { id: 'orderLike', label: 'Order like the other list', key: 'Alt+Shift+L', enabled: beside, run: () => w.orderLikeOther() },
    { id: 'copyToMine', label: 'Copy to my list', key: '', enabled: () => beside() && w.beside.selected.size > 0, run: () => void w.copy(w.beside.selection()) },
    { id: 'duplicates', label: 'Duplicates…', key: 'Alt+Shift+D', enabled: open, run: () => w.duplicates() },
    { id: 'changes', label: 'Changes…', key: 'Alt+Shift+C', enabled: open, run: () => void w.changes() },
    { id: 'applyTable', label: 'Apply table…', key: 'Alt+Shift+T', enabled: open, run: () => table.click() },
  ];
  const bar = document.createElement('div');
  bar.className = 'tools workflow-tools';
  bar.setAttribute('role', 'toolbar');
  bar.setAttribute('aria-label', 'Workflows');
  const buttons: [HTMLButtonElement, WorkflowAction][] = [];
  for (const a of actions) {
    // The second pane has its own "Copy to my list".
    if (a.id === 'copyToMine') continue;
    const b = document.createElement('button');
    b.type = 'button';
    b.dataset['workflow'] = a.id;
    b.textContent = a.label;
    if (a.key !== '') b.setAttribute('aria-keyshortcuts', a.key.replace('Ctrl', 'Control'));
    b.addEventListener('click', () => {
      if (a.enabled()) a.run();
    });
    bar.append(b);
    buttons.push([b, a]);
  }
  opts.after.after(bar);
  window.addEventListener('keydown', (e) => {
    if (e.defaultPrevented || document.querySelector('dialog[open]') !== null) return;
    // By the key's place, as Alt with a letter types another character on some systems.
    const key = e.code.startsWith('Key') ? e.code.slice(3) : e.key;
    const chord = `${e.ctrlKey || e.metaKey ? 'Ctrl+' : ''}${e.altKey ? 'Alt+' : ''}${e.shiftKey ? 'Shift+' : ''}${key}`;
    const a = actions.find((x) => x.key === chord);
    if (a === undefined) return;
    e.preventDefault();
    if (a.enabled()) a.run();
  });
  const update = (): void => {
    for (const [b, a] of buttons) b.disabled = !a.enabled();
  };
  return { workflows: w, actions, update };
}

// The printed channel list, for beside the receiver: the TV and the Radio
// list as the receiver numbers them (number, name, satellite, transponder),
// every row, where the screen holds only the rows in view. It is made when
// the browser prints, by Print or Ctrl+P or its own menu; the style sheet
// prints it alone, without the controls. Each list starts a page, its name
// heads every page it fills, and each page has its number at the foot.
import { t, tn } from './i18n';
import './print.css';

export interface PrintedList {
  readonly title: string;
  /** Number, name, satellite and transponder of each program, in order. */
  readonly rows: readonly (readonly [string, string, string, string])[];
}

function cell(tag: 'td' | 'th', text: string): HTMLTableCellElement {
  const c = document.createElement(tag);
  c.textContent = text;
  return c;
}

function table(list: PrintedList, file: string): HTMLTableElement {
  const tableEl = document.createElement('table');
  tableEl.className = 'print-list';
  const head = tableEl.createTHead();
  const title = head.insertRow();
  const th = cell('th', tn('{list} list of {file}: {n} program', '{list} list of {file}: {n} programs', list.rows.length, { list: list.title, file }));
  th.colSpan = 4;
  th.className = 'print-title';
  title.append(th);
  head.insertRow().append(cell('th', t('No.')), cell('th', t('Name')), cell('th', t('Satellite')), cell('th', t('Transponder')));
  const body = tableEl.createTBody();
  for (const r of list.rows) {
    const tr = document.createElement('tr');
    tr.append(cell('td', r[0]), cell('td', r[1]), cell('td', r[2]), cell('td', r[3]));
    body.append(tr);
  }
  return tableEl;
}

// The page's number is the browser's (a counter of the page box), and its
// word the page's language: a style sheet made here, since a static one
// cannot hold a translated word.
let pageWords: CSSStyleSheet | null = null;
function numberPages(): void {
  pageWords ??= new CSSStyleSheet();
  pageWords.replaceSync(`@page { @bottom-right { content: ${JSON.stringify(t('Page'))} " " counter(page); font: 10px system-ui, sans-serif; } }`);
  if (!document.adoptedStyleSheets.includes(pageWords)) document.adoptedStyleSheets = [...document.adoptedStyleSheets, pageWords];
}

/** The lists made ready to print, in place of any made before. */
export function preparePrint(lists: readonly PrintedList[], file: string): void {
  let out = document.getElementById('print');
  if (out === null) {
    out = document.createElement('section');
    out.id = 'print';
    out.className = 'print-only';
    document.body.append(out);
  }
  out.replaceChildren(...lists.map((l) => table(l, file)));
  numberPages();
}

/** Prints what source gives, whichever way the browser is asked to print. */
export function bindPrint(source: () => { lists: readonly PrintedList[]; file: string } | null): () => void {
  const prepare = (): boolean => {
    const s = source();
    if (s !== null) preparePrint(s.lists, s.file);
    return s !== null;
  };
  window.addEventListener('beforeprint', () => void prepare());
  return () => {
    if (prepare()) window.print();
  };
}

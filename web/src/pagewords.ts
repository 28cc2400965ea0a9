// The words of index.html, in the page's language. The page is written in
// English, which shows until the script runs; each word here replaces its
// element's text or attribute on every switch of the language. A word added
// to index.html gets its row here (the browser tests look for English left
// on the page in every language).
import { bcp47, language, languages, setLanguage, storeLanguage, t, tNoop } from './i18n';

type Where = 'text' | 'title' | 'aria-label' | 'placeholder';

// [selector, where, message]. 'text' sets the element's last text of its
// own, so a label keeps its check box.
const WORDS: readonly (readonly [string, Where, string])[] = [
  ['title', 'text', tNoop('Chanbase editor')],
  ['header.bar h1', 'text', tNoop('Chanbase editor')],
  ['#file-input', 'aria-label', tNoop('Open file…')],
  ['#open-label', 'text', tNoop('Open file…')],
  ['[data-action=sample]', 'text', tNoop('Try a sample')],
  ['[data-action=undo]', 'text', tNoop('Undo')],
  ['[data-action=redo]', 'text', tNoop('Redo')],
  ['[data-action=save]', 'text', tNoop('Save')],
  ['[data-action=saveAs]', 'text', tNoop('Save as…')],
  ['#more-menu summary', 'text', tNoop('More')],
  ['.menu-items [data-action=exportCsv]', 'text', tNoop('Export CSV')],
  ['[data-action=exportJson]', 'text', tNoop('Export JSON')],
  ['[data-action=print]', 'text', tNoop('Print…')],
  ['label:has(#advanced-switch)', 'text', tNoop("All programs in the file's own order (TV and Radio mixed)")],
  ['label:has(#encoding)', 'text', tNoop('Names are')],
  ['#encoding', 'aria-label', tNoop("Names' text encoding")],
  ['#encoding option:first-child', 'text', tNoop('Auto (DVB)')],
  ['#select-several', 'text', tNoop('Select several')],
  ['label:has(#language)', 'text', tNoop('Language')],
  ['#language', 'aria-label', tNoop('Language of the page')],
  ['.workflow-tools', 'aria-label', tNoop('Workflows')],
  ['[data-action=openBeside]', 'text', tNoop('Open beside…')],
  ['[data-action=orderLike]', 'text', tNoop('Order like the other list')],
  ['[data-action=duplicates]', 'text', tNoop('Duplicates…')],
  ['[data-action=changes]', 'text', tNoop('Changes…')],
  ['.workflow-tools [data-action=exportCsv]', 'text', tNoop('Export table')],
  ['[data-action=applyTable]', 'text', tNoop('Apply table…')],
  ['[data-action=replace]', 'text', tNoop('Find and replace…')],
  ['[data-action=backups]', 'text', tNoop('Backups…')],
  ['#alert-more summary', 'text', tNoop('Details')],
  ['#alert-close', 'text', tNoop('Dismiss')],
  ['#side', 'aria-label', tNoop('Side pane')],
  ['#side-close', 'text', tNoop('Done')],
  ['label[for=sat-list]', 'text', tNoop('Satellites')],
  ['[data-action=deleteSat]', 'text', tNoop('Delete satellite…')],
  ['[data-action=satBytes]', 'text', tNoop('Bytes…')],
  ['label[for=tp-list]', 'text', tNoop('Transponders')],
  ['[data-action=deleteTp]', 'text', tNoop('Delete transponder…')],
  ['[data-action=tpBytes]', 'text', tNoop('Bytes…')],
  ['#history-summary', 'text', tNoop('History')],
  ['#file-summary', 'text', tNoop('File')],
  ['#findings-summary', 'text', tNoop('Problems in the file')],
  ['#tab-tv', 'text', tNoop('TV')],
  ['#tab-radio', 'text', tNoop('Radio')],
  ['#tab-other', 'text', tNoop('Not saved')],
  ['#tab-all', 'text', tNoop('All, as stored')],
  ['#prog-heading', 'text', tNoop('Programs')],
  ['.programs [role=tablist]', 'aria-label', tNoop('Lists')],
  ['#side-toggle', 'text', tNoop('Satellites…')],
  ['.tools:has(#search)', 'aria-label', tNoop('Find')],
  ['#search', 'placeholder', tNoop('Find a name')],
  ['#search', 'aria-label', tNoop('Find programs by name')],
  ['[data-action=findNext]', 'text', tNoop('Find next')],
  ['label:has(#only-matches)', 'text', tNoop('Only matches')],
  ['label:has(#details-switch)', 'text', tNoop('Details')],
  ['label:has(#details-switch)', 'title', tNoop('Adds node ID, program number, service type and flag bit 6')],
  ['.group:has(#sort-key)', 'aria-label', tNoop('Sort')],
  ['#sort-scope', 'aria-label', tNoop('What to sort')],
  ['#sort-scope option[value=list]', 'text', tNoop('This list')],
  ['#sort-scope option[value=selection]', 'text', tNoop('Selected')],
  ['#sort-key', 'aria-label', tNoop('Sort key')],
  ['[data-action=sort]', 'text', tNoop('Sort')],
  ['.tools:has([data-action=moveTop])', 'aria-label', tNoop('Edit the selected programs')],
  ['[data-action=moveTop]', 'text', tNoop('Move to top')],
  ['[data-action=moveBottom]', 'text', tNoop('Move to bottom')],
  ['label[for=move-position]', 'text', tNoop('to number')],
  ['[data-action=moveTo]', 'text', tNoop('Move')],
  ['[data-action=rename]', 'text', tNoop('Rename…')],
  ['[data-action=delete]', 'text', tNoop('Delete…')],
  ['[data-action=makeTv]', 'text', tNoop('Make TV')],
  ['[data-action=makeRadio]', 'text', tNoop('Make Radio')],
  ['[data-action=progBytes]', 'text', tNoop('Bytes…')],
  ['#list', 'aria-label', tNoop('Programs')],
  ['#record-view th:nth-child(1)', 'text', tNoop('offset')],
  ['#record-view th:nth-child(2)', 'text', tNoop('field')],
  ['#record-view th:nth-child(3)', 'text', tNoop('bytes (hex)')],
  ['#record-view button[value=close]', 'text', tNoop('Close')],
  ['#drop-hint', 'text', tNoop('Drop the file to open it')],
];

// The sort menu names the keys by the library's numbers.
// TRANSLATORS: the sort menu's choices.
const SORT_KEYS: Readonly<Record<string, string>> = {
  '0': tNoop('by node ID'),
  '1': tNoop('by name'),
  '2': tNoop('by transponder'),
  '3': tNoop('by satellite'),
  '4': tNoop('by flag bit 6'),
};

function setText(e: Element, text: string): void {
  // The element's own last text, or the whole text when it has no child elements.
  if (e.children.length === 0) {
    e.textContent = text;
    return;
  }
  const own = [...e.childNodes].filter((n) => n.nodeType === Node.TEXT_NODE && n.textContent!.trim() !== '');
  const last = own[own.length - 1];
  // A text after the control keeps its space ("[x] Only matches"); one before it ("Names are [ ]") its own.
  if (last === undefined) e.append(` ${text}`);
  else last.textContent = /^\s/.test(last.textContent!) ? ` ${text}` : `${text} `;
}

/** Sets every word of index.html in the page's language. */
export function applyPageWords(): void {
  for (const [selector, where, msgid] of WORDS) {
    for (const e of document.querySelectorAll(selector)) {
      if (where === 'text') setText(e, t(msgid));
      else e.setAttribute(where, t(msgid));
    }
  }
  for (const o of document.querySelectorAll<HTMLOptionElement>('#sort-key option')) o.textContent = t(SORT_KEYS[o.value] ?? o.value);
  const empty = document.getElementById('file-name');
  if (empty !== null && empty.dataset['shown'] === undefined) empty.textContent = t('No file open: open one, drop one on the page, or try the sample.');
}

/** Fills the language switch and makes it switch; the choice is remembered in the browser. */
export function languageSwitch(): void {
  const select = document.getElementById('language') as HTMLSelectElement | null;
  if (select === null) return;
  const fill = (): void => {
    select.replaceChildren(...languages().map((l) => {
      const o = new Option(l.name, l.code, false, l.code === language());
      o.lang = bcp47(l.code);
      return o;
    }));
  };
  fill();
  select.addEventListener('change', () => {
    storeLanguage(select.value);
    setLanguage(select.value);
    fill();
  });
}

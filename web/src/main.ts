// The editor page: the module loaded, the editor made, its actions wired
// to the buttons and keys, and a file dropped anywhere on the page opened.
import { wireAbout } from './about';
import { Actions, actionTable } from './actions';
import { Editor } from './editor';
import { DiskFile } from './filehandle';
import { chooseLanguage, onLanguageChange, setLanguage, storedLanguage, t } from './i18n';
import { becomeInstallable } from './install';
import { applyPageWords, languageSwitch } from './pagewords';
import { loadChanbase } from './load';
import { Session } from './session';
import { themeSwitch } from './theme';
import { rovingToolbars } from './toolbar';
import { warmUp } from './warm';

function dropToOpen(ed: Editor): void {
  const hint = document.getElementById('drop-hint')!;
  let depth = 0;
  const hasFiles = (e: DragEvent): boolean => e.dataTransfer?.types.includes('Files') ?? false;
  window.addEventListener('dragenter', (e) => {
    if (!hasFiles(e)) return;
    depth++;
    hint.hidden = false;
  });
  window.addEventListener('dragleave', (e) => {
    if (!hasFiles(e)) return;
    depth = Math.max(0, depth - 1);
    if (depth === 0) hint.hidden = true;
  });
  window.addEventListener('dragover', (e) => {
    if (hasFiles(e)) e.preventDefault();
  });
  window.addEventListener('drop', (e) => {
    if (!hasFiles(e)) return;
    e.preventDefault();
    depth = 0;
    hint.hidden = true;
    ed.openDropped(e);
  });
}

async function start(): Promise<void> {
  setLanguage(chooseLanguage(storedLanguage(), navigator.languages));
  themeSwitch(document.querySelector<HTMLElement>('#more-menu .menu-items')!);
  const session = new Session(await loadChanbase());
  const editor = new Editor(session);
  const actions = new Actions(actionTable(editor), document.getElementById('list')!);
  editor.onChange = () => actions.update();
  // Every word again on a switch of language; the first call sets them.
  let first = true;
  onLanguageChange(() => {
    applyPageWords();
    actions.relabel();
    document.getElementById('keys')!.textContent = actions.keysLine(t('arrows, Shift/Ctrl+arrows and Space select; letters jump to a name'));
    if (!first) editor.relabel();
    first = false;
  });
  languageSwitch();
  actions.update();
  rovingToolbars();
  document.querySelector<HTMLElement>('[data-action=saveAs]')!.hidden = !DiskFile.canSaveAs;
  dropToOpen(editor);
  wireAbout();
  becomeInstallable((file, handle) => void editor.openFile(file, performance.now(), Promise.resolve(handle)));
  window.addEventListener('beforeunload', (e) => {
    if (session.isOpen && session.dirty) {
      e.preventDefault();
      e.returnValue = '';
    }
  });
  // For the benchmark and the tests, which time and measure this page.
  Object.assign(window, { chanbaseSession: session, chanbaseEditor: editor });
  document.body.dataset['ready'] = 'true';
  // The benchmark's fresh pages wait for this, as a person takes longer to choose a file.
  void warmUp(session.library, () => session.isOpen).then(() => (document.body.dataset['warm'] = 'true'));
}

void start();

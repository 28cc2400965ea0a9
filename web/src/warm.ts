// A page just loaded runs its code slowly at first: the browser compiles
// it, and the module's WebAssembly, to fast code only once it has run, and
// a person's first open would pay for that (about three times the second
// open of the same file). So while nobody waits, right after the page is
// ready, the page opens its built-in full sample in a session of its own
// that is never shown, on the page's own module, and goes through what an
// open and the common edits go through: the records and names read, the
// lists, the menus, rows in a list view out of the page, a move, a sort, a
// rename, a delete, their undos and the memory images. The file a person
// opens then replaces the sample in the library, as any open replaces the
// database before it; once one is open the warm-up does nothing more.
import { SortKey, type Chanbase } from './chanbase';
import { receiverLists } from './lists';
import { ListView } from './listview';
import { filtered, satOptions, tpOptions } from './narrow';
import { Session } from './session';
import { Places, shownName } from './words';

/**
 * Lets the page answer between the steps (a click during the warm-up waits
 * for one step at most), after a frame that paints the step's rows.
 */
const pause = (): Promise<void> => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));

/** Warms lib up unless, or until, busy() says the page has opened a file in it. */
export async function warmUp(lib: Chanbase, busy: () => boolean): Promise<void> {
  await pause();
  if (busy()) return;
  // Every image at once, so that taking and putting one back runs too.
  const session = new Session(lib, 1);
  session.open(lib.sample(true), 'sample.db');
  session.keepImages();
  // The rows are laid out as the list's are (the same classes, fonts and
  // shaping), out of sight and out of the way of a screen reader.
  const box = document.createElement('div');
  box.className = 'list warm-up';
  box.setAttribute('aria-hidden', 'true');
  const body = document.createElement('div');
  body.className = 'rows';
  box.append(body);
  document.body.append(box);
  let places = new Places(session.records, lib.places());
  const view = new ListView(
    { list: box, body, head: document.createElement('div'), dropLine: document.createElement('div'), rowId: 'warm-' },
    { describe: (p) => `${shownName(p)}, ${places.satellite(p.satId)}, ${places.transponder(p.tpId)}`, selectionChanged: () => {}, emptyText: () => '', prefixed: (text) => lib.search(text, true) },
  );
  view.setColumns([{ cls: 'c-num', title: '', text: (p) => String(p.index) }, { cls: 'c-name', title: '', text: shownName }]);
  const show = (): void => {
    const r = session.records;
    const lists = receiverLists(r.progs, session.saveEffects);
    places = new Places(r, lib.places());
    satOptions(r, places, null);
    tpOptions(r, places, r.sats[0]?.id ?? null, null);
    view.setRows(filtered(lists.tv, { sat: null, tp: null, only: lib.search('a') }));
    view.setRows(lists.tv);
  };
  show();
  lib.facts();
  lib.findings();
  await pause();
  if (busy()) {
    box.remove();
    return;
  }
  const ids = session.records.progs.slice(0, 500).map((p) => p.id);
  const first = session.records.progs[0]!;
  const named = lib.parseName('Warm', first.index);
  const edits = [
    () => session.apply({ kind: 'move', ids, target: session.records.progs.length }),
    () => session.apply({ kind: 'sort', ids: session.records.progs.map((p) => p.id), key: SortKey.NAME }),
    () => 'bytes' in named && session.apply({ kind: 'rename', id: first.id, name: named.bytes }),
    () => session.apply({ kind: 'deleteSat', id: session.records.sats[1]!.id }),
  ];
  const steps = [...edits, ...edits.map(() => () => session.undo())];
  try {
    for (const step of steps) {
      if (busy()) return;
      step();
      session.keepImages();
      show();
      await pause();
    }
  } finally {
    box.remove();
  }
}

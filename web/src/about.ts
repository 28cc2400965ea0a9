// The About box: the editor's version and its licence. The MIT notice must
// travel with every copy, and the single file is copied about as it is, so
// the build puts LICENSE's text into the page itself.
import { el } from './dom';

declare const __CHANBASE_VERSION__: string;
declare const __CHANBASE_LICENSE__: string;

/** The version of Chanbase.h the page was built from. */
export const VERSION: string = __CHANBASE_VERSION__;

export function wireAbout(): void {
  const dialog = el<HTMLDialogElement>('about');
  el('about-version').textContent = VERSION;
  el('about-licence').textContent = __CHANBASE_LICENSE__;
  const menu = el<HTMLDetailsElement>('more-menu');
  el('about-open').addEventListener('click', () => {
    menu.open = false;
    dialog.showModal();
    // The button was in the menu, now closed: the focus goes back to it.
    dialog.addEventListener('close', () => menu.querySelector('summary')?.focus(), { once: true });
  });
}

// The About box: the editor's version and its licence. The MIT notice must
// travel with every copy, and the single file is copied about as it is, so
// the build puts LICENSE's text into the page itself; the licence stays in
// English, the words around it are the page's language.
import { el } from './dom';
import { onLanguageChange, t } from './i18n';

declare const __CHANBASE_VERSION__: string;
declare const __CHANBASE_LICENSE__: string;

/** The version of Chanbase.h the page was built from. */
export const VERSION: string = __CHANBASE_VERSION__;

export function wireAbout(): void {
  const dialog = el<HTMLDialogElement>('about');
  el('about-licence').textContent = __CHANBASE_LICENSE__;
  onLanguageChange(() => {
    el('about-open').textContent = t('About…');
    el('about-title').textContent = t('Chanbase editor {version}', { version: VERSION });
    el('about-note').textContent = t('Free software under the MIT licence: use, copy, change and pass it on, with this notice.');
    el('about-close').textContent = t('Close');
  });
  const menu = el<HTMLDetailsElement>('more-menu');
  el('about-open').addEventListener('click', () => {
    menu.open = false;
    dialog.showModal();
    // The button was in the menu, now closed: the focus goes back to it.
    dialog.addEventListener('close', () => menu.querySelector('summary')?.focus(), { once: true });
  });
}

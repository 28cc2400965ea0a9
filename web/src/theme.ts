// The page's theme: the system's (prefers-color-scheme) until the person
// picks light or dark under More, a choice the browser keeps for the next
// visit. The colours are theme.css's; this only says which.
import './theme.css';
import { onLanguageChange, t, tNoop } from './i18n';

type Choice = 'system' | 'light' | 'dark';
const CHOICES: readonly [Choice, string][] = [
  ['system', tNoop('As the system')],
  ['light', tNoop('Light')],
  ['dark', tNoop('Dark')],
];
const KEY = 'chanbase-theme';

function stored(): Choice {
  try {
    const v = localStorage.getItem(KEY);
    return v === 'light' || v === 'dark' ? v : 'system';
  } catch {
    return 'system'; // storage refused (a private window, a file:// page in some browsers)
  }
}

/** Sets the theme: data-theme on the root, none for the system's. */
export function applyTheme(choice: Choice): void {
  if (choice === 'system') delete document.documentElement.dataset['theme'];
  else document.documentElement.dataset['theme'] = choice;
}

/** The switch, added to the menu given. */
export function themeSwitch(menu: HTMLElement): void {
  const label = document.createElement('label');
  label.className = 'setting';
  const words = document.createElement('span');
  const select = document.createElement('select');
  select.id = 'theme';
  label.append(words, select);
  // Among the settings, before About, which ends the menu.
  menu.insertBefore(label, menu.querySelector('#about-open'));
  const choice = stored();
  applyTheme(choice);
  onLanguageChange(() => {
    words.textContent = t('Theme');
    const value = select.value || choice;
    select.replaceChildren(...CHOICES.map(([v, name]) => new Option(t(name), v, false, v === value)));
  });
  select.addEventListener('change', () => {
    const c = select.value as Choice;
    applyTheme(c);
    try {
      if (c === 'system') localStorage.removeItem(KEY);
      else localStorage.setItem(KEY, c);
    } catch {
      // kept for this visit only
    }
  });
}

// A toolbar is one stop of Tab, as the platform's toolbars are: its buttons
// and check boxes are reached with the arrow keys, and Tab goes on past
// them. Text boxes and menus in it keep a stop of their own, since the
// arrows edit in them. The list is so a few Tabs from the search.

const ROVING = 'button, input[type=checkbox]';

function usable(e: HTMLElement): boolean {
  return !(e as HTMLButtonElement).disabled && !e.hidden && e.closest('[hidden]') === null;
}

function rove(bar: HTMLElement): void {
  const items = (): HTMLElement[] => [...bar.querySelectorAll<HTMLElement>(ROVING)];
  let current: HTMLElement | null = null;
  const settle = (): void => {
    const all = items();
    const live = all.filter(usable);
    if (current === null || !live.includes(current)) current = live[0] ?? null;
    for (const e of all) e.tabIndex = e === current ? 0 : -1;
  };
  bar.addEventListener('focusin', (e) => {
    const t = e.target as HTMLElement;
    if (!t.matches(ROVING)) return;
    current = t;
    settle();
  });
  bar.addEventListener('keydown', (e) => {
    const t = e.target as HTMLElement;
    if (!t.matches(ROVING) || e.altKey || e.ctrlKey || e.metaKey) return;
    const live = items().filter(usable);
    const i = live.indexOf(t);
    const next = e.key === 'ArrowRight' ? live[(i + 1) % live.length]
      : e.key === 'ArrowLeft' ? live[(i - 1 + live.length) % live.length]
      : e.key === 'Home' ? live[0]
      : e.key === 'End' ? live[live.length - 1]
      : undefined;
    if (next === undefined) return;
    e.preventDefault();
    next.focus();
  });
  // Buttons are enabled and hidden as the file and the selection change.
  new MutationObserver(settle).observe(bar, { subtree: true, attributes: true, attributeFilter: ['disabled', 'hidden'] });
  settle();
}

export function rovingToolbars(root: ParentNode = document): void {
  for (const bar of root.querySelectorAll<HTMLElement>('[role=toolbar]')) rove(bar);
}

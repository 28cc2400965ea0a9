// The two ways the page reaches its elements: one of index.html's by its
// id, or a new one.

/** The element of index.html with this id; a missing one is the page's own fault. */
export function el<T extends HTMLElement = HTMLElement>(id: string): T {
  const e = document.getElementById(id);
  if (e === null) throw new Error(`#${id} is missing`);
  return e as T;
}

/** A new element, with its text and class when given. */
export function make<K extends keyof HTMLElementTagNameMap>(tag: K, text = '', cls = ''): HTMLElementTagNameMap[K] {
  const e = document.createElement(tag);
  if (text !== '') e.textContent = text;
  if (cls !== '') e.className = cls;
  return e;
}

/**
 * A name's text and marks in turn, as the module reads it, for a cell: the
 * marks stand apart from the text, so that a byte that is no text cannot
 * pass for letters typed.
 */
export function markedName(parts: readonly string[]): Node[] {
  return parts.map((part, i) => (i % 2 === 0 ? document.createTextNode(part) : make('span', part, 'mark')));
}

// Moving programs by touch, as the lists of phones and tablets do: press a
// row's number, its handle, and drag it where it goes; the list scrolls
// while the finger is near its top or bottom edge. A tap on a row selects
// it, and with "Select several" on, adds it to the selection or takes it
// away. The handle alone drags, so that a swipe anywhere else scrolls.
import type { ListView } from './listview';
import './touch.css';

/** Pixels a finger may wander before a press is a drag. */
const SLOP = 8;
/** The band along the list's top and bottom edge that scrolls while dragging, and how fast (pixels a frame). */
const EDGE = 48;
const SPEED = 14;

export function touchDrag(view: ListView, list: HTMLElement): void {
  let pointer: number | null = null;
  let startY = 0;
  let lastY = 0;
  let moved = false;
  let frame = 0;
  const scroll = (): void => {
    if (pointer === null) return;
    const box = list.getBoundingClientRect();
    const by = lastY < box.top + EDGE ? -SPEED : lastY > box.bottom - EDGE ? SPEED : 0;
    if (by !== 0 && moved) {
      list.scrollTop += by;
      view.touchDragMove(lastY);
    }
    frame = requestAnimationFrame(scroll);
  };
  const end = (drop: boolean): void => {
    if (pointer === null) return;
    if (list.hasPointerCapture(pointer)) list.releasePointerCapture(pointer);
    pointer = null;
    cancelAnimationFrame(frame);
    view.touchDragEnd(drop && moved);
  };
  list.addEventListener('pointerdown', (e) => {
    if (e.pointerType === 'mouse' || pointer !== null) return;
    if ((e.target as HTMLElement).closest('.row .c-num') === null) return;
    const id = view.idAt(e.target);
    if (id === null || !view.touchDragStart(id)) return;
    e.preventDefault();
    // The list keeps the finger however its rows are drawn again.
    list.setPointerCapture(e.pointerId);
    pointer = e.pointerId;
    startY = lastY = e.clientY;
    moved = false;
    frame = requestAnimationFrame(scroll);
  });
  list.addEventListener('pointermove', (e) => {
    if (e.pointerId !== pointer) return;
    lastY = e.clientY;
    if (!moved && Math.abs(lastY - startY) < SLOP) return;
    moved = true;
    view.touchDragMove(lastY);
  });
  list.addEventListener('pointerup', (e) => {
    if (e.pointerId === pointer) end(true);
  });
  list.addEventListener('pointercancel', (e) => {
    if (e.pointerId === pointer) end(false);
  });
}

/** "Select several": on, it starts from no selection, and a tap adds a row to it or takes it away. */
export function selectSeveral(view: ListView, button: HTMLButtonElement, changed: () => void): void {
  button.setAttribute('aria-pressed', 'false');
  button.addEventListener('click', () => {
    view.selectingSeveral = !view.selectingSeveral;
    button.setAttribute('aria-pressed', String(view.selectingSeveral));
    if (view.selectingSeveral) {
      view.selectIds([]);
      changed();
    }
  });
}

// The page's dialogs: a question with its answers, and a record's bytes.
import type { RecordLayout } from './chanbase';
import { el } from './dom';
import { t } from './i18n';

export interface Answer<T extends string> {
  readonly value: T;
  readonly label: string;
  /** Styled as the one that changes or drops something. */
  readonly danger?: boolean;
}

/**
 * Asks text with the answers given; resolves to the answer chosen, or
 * 'cancel' (Escape, or the Cancel button the dialog always has first,
 * which takes the focus so that Enter changes nothing).
 */
export function ask<T extends string>(text: string, answers: readonly Answer<T>[]): Promise<T | 'cancel'> {
  const dialog = el<HTMLDialogElement>('confirm');
  const back = document.activeElement;
  el('confirm-text').textContent = text;
  const cancel = document.createElement('button');
  cancel.value = 'cancel';
  cancel.textContent = t('Cancel');
  const buttons = [cancel, ...answers.map((a) => {
    const b = document.createElement('button');
    b.value = a.value;
    b.textContent = a.label;
    if (a.danger) b.className = 'danger';
    return b;
  })];
  el('confirm-buttons').replaceChildren(...buttons);
  dialog.returnValue = '';
  dialog.showModal();
  cancel.focus();
  return new Promise((resolve) => {
    dialog.addEventListener(
      'close',
      () => {
        const chosen = answers.find((a) => a.value === dialog.returnValue);
        if (chosen === undefined && back instanceof HTMLElement) back.focus();
        resolve(chosen?.value ?? 'cancel');
      },
      { once: true },
    );
  });
}

export async function confirmed(text: string, ok = t('Delete')): Promise<boolean> {
  return (await ask(text, [{ value: 'ok', label: ok, danger: true }])) === 'ok';
}

/** A record's bytes in hex, row by field of the public header's layout. */
export function showRecord(title: string, bytes: Uint8Array, layout: RecordLayout): void {
  const dialog = el<HTMLDialogElement>('record-view');
  el('record-title').textContent = title;
  const rows: HTMLTableRowElement[] = [];
  for (const [name, offset, size] of layout.fields) {
    // Opaque runs are long: 16 bytes a row, each row with its own offset.
    for (let at = offset; at < offset + size; at += 16) {
      const tr = document.createElement('tr');
      const cells = [
        String(at),
        at === offset ? (offset >= layout.slot ? t('{field} (memory only)', { field: name }) : name) : '',
        Array.from(bytes.subarray(at, Math.min(offset + size, at + 16)), (b) => b.toString(16).padStart(2, '0')).join(' '),
      ];
      for (const c of cells) {
        const td = document.createElement('td');
        td.textContent = c;
        tr.append(td);
      }
      rows.push(tr);
    }
  }
  el('record-bytes').replaceChildren(...rows);
  const back = document.activeElement;
  dialog.showModal();
  dialog.addEventListener('close', () => back instanceof HTMLElement && back.focus(), { once: true });
}

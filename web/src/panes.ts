// The side pane: satellites and transponders (the room goes to them), the
// history of edits, and under disclosures the file's facts and the
// findings of chanbase check.
import type { FileFacts, Records } from './chanbase';
import type { Step } from './session';
import { satOptions, tpOptions } from './narrow';
import { Places, plural } from './words';
import { el } from './dom';

export class Panes {
  readonly satList = el<HTMLSelectElement>('sat-list');
  readonly tpList = el<HTMLSelectElement>('tp-list');
  private readonly facts = el('facts');
  private readonly fileSummary = el('file-summary');
  private readonly findings = el('findings');
  private readonly findingsSummary = el('findings-summary');
  private readonly history = el('history');
  private readonly historySummary = el('history-summary');

  /** Satellites with their counts; sat is the chosen one's node ID. */
  renderSats(r: Records, places: Places, sat: number | null): void {
    this.satList.replaceChildren(...satOptions(r, places, sat));
  }

  renderTps(r: Records, places: Places, sat: number | null, tp: number | null): void {
    this.tpList.replaceChildren(...tpOptions(r, places, sat, tp));
  }

  renderFacts(name: string, f: FileFacts, r: Records): void {
    const rows: [string, string][] = [
      ['file', name],
      ['length', plural(f.length, 'byte', 'bytes')],
      ['checksum', `0x${f.storedChecksum.toString(16).toUpperCase().padStart(4, '0')}, ${f.checksumMatches ? 'matches' : 'MISMATCH'}`],
      ['layout', `${f.longLayout ? 'long' : 'short'} program layout (trailer ${f.trailer === '' ? 'none' : f.trailer.replace(/(..)(?=.)/g, '$1 ')})`],
      ['satellites', `${r.sats.length} used of 200`],
      ['transponders', `${r.tps.length} used of 3000`],
      ['programs', `${r.progs.length} used of 4000`],
    ];
    this.fileSummary.textContent = `File: ${plural(r.sats.length, 'satellite', 'satellites')}, ${plural(r.tps.length, 'transponder', 'transponders')}, ${plural(r.progs.length, 'program', 'programs')}`;
    this.facts.replaceChildren(...rows.flatMap(([k, v]) => {
      const dt = document.createElement('dt');
      dt.textContent = k;
      const dd = document.createElement('dd');
      dd.textContent = v;
      return [dt, dd];
    }));
  }

  renderFindings(lines: readonly string[]): void {
    this.findingsSummary.textContent = lines.length === 0 ? 'Findings of chanbase check: none' : `Findings of chanbase check: ${lines.length}`;
    this.findings.replaceChildren(...lines.map((l) => {
      const li = document.createElement('li');
      li.textContent = l;
      return li;
    }));
  }

  /** The steps made, the ones in effect first; a click on one goes back to it. */
  renderHistory(steps: readonly Step[], cursor: number, goTo: (n: number) => void): void {
    this.historySummary.textContent = steps.length === 0 ? 'History: no edits' : `History: ${plural(cursor, 'edit', 'edits')}${steps.length > cursor ? `, ${steps.length - cursor} undone` : ''}`;
    const item = (n: number, label: string): HTMLLIElement => {
      const li = document.createElement('li');
      const b = document.createElement('button');
      b.type = 'button';
      b.textContent = label;
      b.className = n > cursor ? 'undone' : n === cursor ? 'current' : '';
      if (n === cursor) b.setAttribute('aria-current', 'step');
      b.addEventListener('click', () => goTo(n));
      li.append(b);
      return li;
    };
    // The newest 200: a history longer than that is reached by undo.
    const from = Math.max(0, steps.length - 200);
    const items = [item(0, 'As opened')];
    for (let i = from; i < steps.length; i++) items.push(item(i + 1, steps[i]!.label));
    this.history.replaceChildren(...items);
  }
}

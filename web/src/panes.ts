// The side pane: satellites and transponders (the room goes to them), the
// history of edits, and under disclosures the file's facts and the
// problems check finds in the file.
import type { FileFacts, Records } from './chanbase';
import type { Step } from './session';
import { satOptions, tpOptions } from './narrow';
import type { Places } from './words';
import { t, tc, tn } from './i18n';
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

  /** The file's facts; names: the setting its names are read by. */
  renderFacts(name: string, f: FileFacts, r: Records, names: string): void {
    const checksum = { checksum: `0x${f.storedChecksum.toString(16).toUpperCase().padStart(4, '0')}` };
    const rows: [string, string][] = [
      [tc('file fact', 'file'), name],
      [tc('file fact', 'length'), tn('{n} byte', '{n} bytes', f.length)],
      [tc('file fact', 'checksum'), f.checksumMatches ? t('{checksum}, matches', checksum) : t('{checksum}, MISMATCH', checksum)],
      // The bytes that tell the layout are the file's, shown by the record view.
      [tc('file fact', 'layout'), f.longLayout ? t('long program records') : t('short program records')],
      [tc('file fact', 'satellites'), tn('{n} used of {max}', '{n} used of {max}', r.sats.length, { max: 200 })],
      [tc('file fact', 'transponders'), tn('{n} used of {max}', '{n} used of {max}', r.tps.length, { max: 3000 })],
      [tc('file fact', 'programs'), tn('{n} used of {max}', '{n} used of {max}', r.progs.length, { max: 4000 })],
      [tc('file fact', 'names'), t('read as {encoding}', { encoding: names })],
      // TRANSLATORS: what channel editors offer elsewhere and this file format has no field for.
      [tc('file fact', 'flags'), t('none: the file has no favourites, no parental lock and no encryption flag, so there are none to set')],
    ];
    this.fileSummary.textContent = t('File: {satellites}, {transponders}, {programs}', {
      satellites: tn('{n} satellite', '{n} satellites', r.sats.length),
      transponders: tn('{n} transponder', '{n} transponders', r.tps.length),
      programs: tn('{n} program', '{n} programs', r.progs.length),
    });
    this.facts.replaceChildren(...rows.flatMap(([k, v]) => {
      const dt = document.createElement('dt');
      dt.textContent = k;
      const dd = document.createElement('dd');
      dd.textContent = v;
      return [dt, dd];
    }));
  }

  renderFindings(lines: readonly string[]): void {
    this.findingsSummary.textContent = lines.length === 0 ? t('Problems in the file: none') : tn('Problems in the file: {n}', 'Problems in the file: {n}', lines.length);
    this.findings.replaceChildren(...lines.map((l) => {
      const li = document.createElement('li');
      li.textContent = l;
      return li;
    }));
  }

  /** The steps made, the ones in effect first; a click on one goes back to it. */
  renderHistory(steps: readonly Step[], cursor: number, goTo: (n: number) => void): void {
    const edits = tn('{n} edit', '{n} edits', cursor);
    this.historySummary.textContent = steps.length === 0
      ? t('History: no edits')
      : steps.length > cursor
        ? t('History: {edits}, {undone} undone', { edits, undone: String(steps.length - cursor) })
        : t('History: {edits}', { edits });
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
    const items = [item(0, t('As opened'))];
    for (let i = from; i < steps.length; i++) items.push(item(i + 1, steps[i]!.label));
    this.history.replaceChildren(...items);
  }
}

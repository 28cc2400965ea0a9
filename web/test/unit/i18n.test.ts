// The page's lookup: every catalog's plural rule against the browser's own
// (CLDR), the placeholders, and the choice of language.
import { readdirSync, readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { chooseLanguage, compilePlural, fill, formatBytes, formatCount, formatDate, language, setLanguage, t, tc, tn } from '../../src/i18n';

// Catalogs made for the test, whatever po/ ships.
vi.mock('chanbase-catalogs', () => ({
  default: {
    de: {
      nplurals: 2,
      plural: '(n != 1)',
      messages: {
        Save: 'Speichern',
        'sort key\u0004name': 'nach Name',
        'Wrote {file}: {count} changes.': '{count} Änderungen in {file} geschrieben.',
        '{n} program': ['{n} Programm', '{n} Programme'],
      },
    },
    ru: { nplurals: 3, plural: '(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2)', messages: { '{n} program': ['{n} канал', '{n} канала', '{n} каналов'] } },
    fr: { nplurals: 2, plural: '(n > 1)', messages: {} },
    pt_BR: { nplurals: 2, plural: '(n > 1)', messages: { Save: 'Salvar' } },
  },
}));

const po = fileURLToPath(new URL('../../../po/', import.meta.url));
const pluralForms = readdirSync(po)
  .filter((f) => f.endsWith('.po'))
  .map((f) => {
    const text = readFileSync(po + f, 'utf8');
    const m = /"Plural-Forms: nplurals=(\d+); plural=(.*);\\n"/.exec(text);
    return { code: f.slice(0, -3), nplurals: Number(m?.[1]), plural: m?.[2] ?? '' };
  });
// The order in which gettext's forms name CLDR's categories.
const CATEGORIES: Record<number, readonly string[]> = { 2: ['one', 'other'], 3: ['one', 'few', 'many'] };

describe('plural rules', () => {
  it.each(pluralForms)('$code: Plural-Forms picks the form Intl.PluralRules names, for every count a list can hold', ({ code, nplurals, plural }) => {
    const rule = compilePlural(plural, nplurals);
    const cldr = new Intl.PluralRules(code);
    const order = CATEGORIES[nplurals]!;
    const wrong: string[] = [];
    // Above 100000 only counts of a million and more differ in French,
    // Italian and Spanish, which no channel list reaches.
    for (let n = 0; n <= 100000; n++) {
      const want = order.indexOf(cldr.select(n));
      if (rule(n) !== want) wrong.push(`${n}: form ${rule(n)}, CLDR ${cldr.select(n)}`);
      if (wrong.length > 5) break;
    }
    expect(wrong).toEqual([]);
  });

  it('reads C as C does, and refuses what is not a plural rule', () => {
    const cases: [string, number, number][] = [
      ['n%10==1 && n%100!=11 ? 0 : 1', 111, 1],
      ['!(n > 1) + 0', 0, 1],
      ['n / 2 * 2 == n', 3, 0],
      ['n<2 || n>=10 && n<=12 ? 1 : 0', 11, 1],
      ['n == 1 ? 0 : n == 2 ? 1 : 2', 2, 1],
      ['n + 7', 1, 2],
    ];
    for (const [expression, n, form] of cases) expect(compilePlural(expression, 3)(n), expression).toBe(form);
    for (const bad of ['n ; alert(1)', 'n ? 1', '(n', 'x == 1', 'n === 1']) expect(() => compilePlural(bad, 2), bad).toThrow();
  });
});

describe('words', () => {
  afterEach(() => setLanguage('en'));

  it('fills named placeholders, counts in the locale\'s digits', () => {
    expect(fill('{a} before {b}, {{literal}} and {missing}', { a: 'x', b: 'y' })).toBe('x before y, {literal} and {missing}');
    expect(tn('{n} program', '{n} programs', 1)).toBe('1 program');
    expect(tn('{n} program', '{n} programs', 3000)).toBe('3,000 programs');
    expect(t('{name} is number {number}', { name: 'Das Erste', number: '1234' })).toBe('Das Erste is number 1234');
    expect(formatCount(3000)).toBe('3,000');
  });

  it('writes sizes and dates in the language switched to, not the one before', () => {
    const when = new Date(2027, 0, 4, 14, 5);
    const en = [formatBytes(1536), formatBytes(3 * 1024 * 1024 + 1), formatDate(when)];
    setLanguage('de');
    const de = [formatBytes(1536), formatBytes(3 * 1024 * 1024 + 1), formatDate(when)];
    expect(de).toEqual([
      new Intl.NumberFormat('de', { style: 'unit', unit: 'kilobyte', maximumFractionDigits: 1 }).format(1.5),
      new Intl.NumberFormat('de', { style: 'unit', unit: 'megabyte', maximumFractionDigits: 1 }).format(3),
      new Intl.DateTimeFormat('de', { dateStyle: 'medium', timeStyle: 'short' }).format(when),
    ]);
    expect(de).not.toEqual(en);
    setLanguage('en');
    expect([formatBytes(1536), formatBytes(3 * 1024 * 1024 + 1), formatDate(when)]).toEqual(en);
  });

  it('translates by the catalog, English where it has no entry', () => {
    setLanguage('de-DE');
    expect(language()).toBe('de');
    expect(t('Save')).toBe('Speichern');
    expect(tc('sort key', 'name')).toBe('nach Name');
    expect(t('name')).toBe('name');
    expect(t('Wrote {file}: {count} changes.', { file: 'a.db', count: 3000 })).toBe('3.000 Änderungen in a.db geschrieben.');
    expect(t('Undo')).toBe('Undo');
    expect([1, 2].map((n) => tn('{n} program', '{n} programs', n))).toEqual(['1 Programm', '2 Programme']);
    setLanguage('ru');
    expect([1, 3, 5, 11, 21, 1000].map((n) => tn('{n} program', '{n} programs', n))).toEqual([
      '1 канал', '3 канала', '5 каналов', '11 каналов', '21 канал', '1\u00a0000 каналов',
    ]);
    setLanguage('pt-BR');
    expect([language(), t('Save')]).toEqual(['pt_BR', 'Salvar']);
    setLanguage('xx');
    expect([language(), t('Save')]).toEqual(['en', 'Save']);
  });

  it('chooses the stored language, then the browser\'s first spoken, then English', () => {
    const cases: [string | null, string[], string][] = [
      [null, [], 'en'],
      [null, ['xx-YY', 'en-GB', 'de'], 'en'],
      ['xx', ['en-US'], 'en'],
      [null, ['xx', 'de-AT', 'en'], 'de'],
      ['en', ['de-DE'], 'en'],
      [null, ['de_DE.UTF-8'], 'de'],
      ['fr', ['de'], 'fr'],
      ['xx', ['fr-CA', 'de'], 'fr'],
      [null, ['pt-BR'], 'pt_BR'],
      [null, ['pt-PT', 'pt'], 'en'],
    ];
    for (const [stored, preferred, want] of cases) expect(chooseLanguage(stored, preferred), `${stored} ${preferred.join(',')}`).toBe(want);
  });
});

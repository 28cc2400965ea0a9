// The page's words in the person's language. Every word is English in the
// source, marked with t(), tn() or tc() so po/update.sh finds it, and looked
// up in the catalog of po/ that the build compiled into the page
// (po/compile.py json). Words the tool's C++ writes come translated from the
// module itself (ChanbaseToolSetLanguage, set by load.ts): the page never
// translates text it got back.
//
// Placeholders are named, {file} or {n}, so a translation may order them as
// its language needs; "{{" and "}}" are literal braces. A number argument is
// a count and is written as the locale writes numbers ("3.000" in German);
// pass a TV number, a node ID or an offset as a string.
import catalogs from 'chanbase-catalogs';

type Entry = string | readonly string[];
interface Catalog {
  readonly nplurals: number;
  readonly plural: string;
  readonly messages: Readonly<Record<string, Entry>>;
}
type Value = string | number;
export type Args = Readonly<Record<string, Value>>;

const CATALOGS = catalogs as Readonly<Record<string, Catalog>>;
const STORAGE_KEY = 'chanbase-language';

let code = 'en';
let catalog: Catalog | undefined;
let pluralOf: (n: number) => number = (n) => (n === 1 ? 0 : 1);
let numbers = new Intl.NumberFormat('en');
// Made once per language: a formatter costs far more to make than to use,
// and a list of backups formats a date and a size on every row.
let dates: Intl.DateTimeFormat | undefined;
const sizes = new Map<string, Intl.NumberFormat>();
const listeners: ((language: string) => void)[] = [];

/** The message in the page's language. */
export function t(msgid: string, args?: Args): string {
  return fill(lookup(msgid)?.toString() ?? msgid, args);
}

/** A message whose English could mean two things, told apart by a context the translator sees. */
export function tc(context: string, msgid: string, args?: Args): string {
  return fill(lookup(`${context}\u0004${msgid}`)?.toString() ?? msgid, args);
}

/** A message about n things, in the form the language's plural rule picks; {n} is n as a count. */
export function tn(one: string, many: string, n: number, args?: Args): string {
  const entry = lookup(one);
  const forms = Array.isArray(entry) ? (entry as readonly string[]) : undefined;
  const pattern = forms?.[pluralOf(n)] ?? (n === 1 ? one : many);
  return fill(pattern, { ...args, n });
}

/** Marks a message where it is written (a table of labels); t() translates it where it is shown. */
export function tNoop(msgid: string): string {
  return msgid;
}

/** Placeholders filled, without a lookup. */
export function fill(pattern: string, args?: Args): string {
  return pattern.replace(/\{\{|\}\}|\{([A-Za-z_][A-Za-z0-9_]*)\}/g, (whole, name: string | undefined) => {
    if (name === undefined) return whole[0]!;
    const v = args?.[name];
    return v === undefined ? whole : typeof v === 'number' ? numbers.format(v) : v;
  });
}

function lookup(key: string): Entry | undefined {
  return catalog?.messages[key];
}

/** n as a count in the locale's digits and separators: "4,000", "4.000", "4 000". */
export function formatCount(n: number): string {
  return numbers.format(n);
}

/** Items as the locale lists them: "TV and Radio", "TV und Radio". */
export function formatList(items: readonly string[]): string {
  return new Intl.ListFormat(bcp47(code), { type: 'conjunction' }).format(items);
}

/** Alternatives as the locale lists them: "Ctrl+Y or Ctrl+Shift+Z". */
export function formatAlternatives(items: readonly string[]): string {
  return new Intl.ListFormat(bcp47(code), { type: 'disjunction' }).format(items);
}

/** A size in bytes as the locale writes it: "120 KB", "1,2 MB". */
export function formatBytes(bytes: number): string {
  const [value, unit] =
    bytes >= 1024 * 1024 ? [bytes / (1024 * 1024), 'megabyte'] : bytes >= 1024 ? [bytes / 1024, 'kilobyte'] : [bytes, 'byte'];
  let f = sizes.get(unit);
  if (f === undefined) {
    f = new Intl.NumberFormat(bcp47(code), { style: 'unit', unit, maximumFractionDigits: 1 });
    sizes.set(unit, f);
  }
  return f.format(value);
}

/** A date and time as the locale writes them. */
export function formatDate(date: Date): string {
  dates ??= new Intl.DateTimeFormat(bcp47(code), { dateStyle: 'medium', timeStyle: 'short' });
  return dates.format(date);
}

/** The language in use, as the catalogs name it ("en", "de", "pt_BR"). */
export function language(): string {
  return code;
}

/** The languages the page speaks, each in its own words, in the order of the current language. */
export function languages(): { code: string; name: string }[] {
  const all = ['en', ...Object.keys(CATALOGS)].map((c) => {
    const name = new Intl.DisplayNames([bcp47(c)], { type: 'language' }).of(bcp47(c)) ?? c;
    return { code: c, name: name.charAt(0).toLocaleUpperCase(bcp47(c)) + name.slice(1) };
  });
  const order = new Intl.Collator(bcp47(code));
  return all.sort((a, b) => order.compare(a.name, b.name));
}

/**
 * The catalog's code for a tag ("de-AT" -> "de"), "en" for English, or
 * undefined when the page has no catalog for it.
 */
export function supported(tag: string): string | undefined {
  const [lang = '', region] = tag.replace('-', '_').split(/[_.@]/);
  const base = lang.toLowerCase();
  if (base === 'en') return 'en';
  const full = region === undefined ? base : `${base}_${region.toUpperCase()}`;
  if (full in CATALOGS) return full;
  return base in CATALOGS ? base : undefined;
}

/** The language the page opens in: the one chosen before, else the browser's first that the page speaks, else English. */
export function chooseLanguage(stored: string | null, preferred: readonly string[]): string {
  for (const tag of stored === null ? preferred : [stored, ...preferred]) {
    const c = supported(tag);
    if (c !== undefined) return c;
  }
  return 'en';
}

/** Switches every word the page and the module write from now on; listeners redraw. */
export function setLanguage(tag: string): void {
  code = supported(tag) ?? 'en';
  catalog = CATALOGS[code];
  pluralOf = catalog === undefined ? (n) => (n === 1 ? 0 : 1) : compilePlural(catalog.plural, catalog.nplurals);
  numbers = new Intl.NumberFormat(bcp47(code));
  dates = undefined;
  sizes.clear();
  if (typeof document !== 'undefined') document.documentElement.lang = bcp47(code);
  for (const listen of listeners) listen(code);
}

/** Calls listen now and on every later switch. */
export function onLanguageChange(listen: (language: string) => void): void {
  listeners.push(listen);
  listen(code);
}

/** The language chosen in the browser before, if any. */
export function storedLanguage(): string | null {
  try {
    return localStorage.getItem(STORAGE_KEY);
  } catch {
    return null;
  }
}

/** Remembers the choice in the browser for the next visit. */
export function storeLanguage(tag: string): void {
  try {
    localStorage.setItem(STORAGE_KEY, tag);
  } catch {
    // a browser that keeps nothing: the choice lasts this visit
  }
}

/** "pt_BR" -> "pt-BR", the form lang attributes and Intl take. */
export function bcp47(c: string): string {
  return c.replace('_', '-');
}

/**
 * A catalog's Plural-Forms expression (C: n, integers, ! * / % + - < <= >
 * >= == != && || ?: and parentheses) as a function, without eval, which the
 * page's policy forbids. The form index is clamped to the forms there are.
 */
export function compilePlural(expression: string, nplurals: number): (n: number) => number {
  const tokens = expression.match(/\d+|n|&&|\|\||[<>=!]=|[-+*/%<>!?:()]/g) ?? [];
  if (tokens.join('') !== expression.replace(/\s+/g, '')) throw new Error(`Plural-Forms not understood: ${expression}`);
  let at = 0;
  type Node = (n: number) => number;
  const peek = (): string | undefined => tokens[at];
  const take = (want?: string): string => {
    const token = tokens[at++];
    if (token === undefined || (want !== undefined && token !== want)) throw new Error(`Plural-Forms not understood: ${expression}`);
    return token;
  };
  // C's binary operators, loosest first.
  const binary = [['||'], ['&&'], ['==', '!='], ['<', '<=', '>', '>='], ['+', '-'], ['*', '/', '%']];
  const apply = (op: string, a: number, b: number): number => {
    switch (op) {
      case '||': return +(a !== 0 || b !== 0);
      case '&&': return +(a !== 0 && b !== 0);
      case '==': return +(a === b);
      case '!=': return +(a !== b);
      case '<': return +(a < b);
      case '<=': return +(a <= b);
      case '>': return +(a > b);
      case '>=': return +(a >= b);
      case '+': return a + b;
      case '-': return a - b;
      case '*': return a * b;
      case '/': return Math.trunc(a / b);
      default: return a % b;
    }
  };
  const level = (i: number): Node => {
    if (i === binary.length) return unary();
    let left = level(i + 1);
    while (binary[i]!.includes(peek() ?? '')) {
      const op = take();
      const l = left;
      const r = level(i + 1);
      left = (n) => apply(op, l(n), r(n));
    }
    return left;
  };
  const unary = (): Node => {
    const token = take();
    if (token === '!') {
      const v = unary();
      return (n) => +(v(n) === 0);
    }
    if (token === '(') {
      const v = conditional();
      take(')');
      return v;
    }
    if (token === 'n') return (n) => n;
    if (/^\d+$/.test(token)) {
      const v = Number(token);
      return () => v;
    }
    throw new Error(`Plural-Forms not understood: ${expression}`);
  };
  const conditional = (): Node => {
    const test = level(0);
    if (peek() !== '?') return test;
    take('?');
    const yes = conditional();
    take(':');
    const no = conditional();
    return (n) => (test(n) !== 0 ? yes(n) : no(n));
  };
  const rule = conditional();
  if (at !== tokens.length) throw new Error(`Plural-Forms not understood: ${expression}`);
  return (n) => Math.min(Math.max(rule(Math.abs(Math.trunc(n))), 0), nplurals - 1);
}

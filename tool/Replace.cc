/*
 * Finds a text or a regular expression in program names and puts a replacement there. A name
 * becomes a row of units, characters or bytes; NameReplacer::Compile turns the rule into a needle
 * or, through Parser and a tree of Node, into a flat Program, and Replace runs that over one name
 * at a time. PlanReplace gathers the changes without touching the database, ApplyReplace writes
 * them, and ReplaceInNames joins the two, so refusals are known before the first write.
 * ReplaceStep wraps this as an edit step. Until Compile has succeeded, Replace reports no change.
 */
#include "Replace.h"

#include <utility>

#include <algorithm>

#include "Charsets.h"
#include "Glob.h"
#include "Reading.h"
#include "Console.h"
#include "EditSteps.h"
#include "Text.h"
#include "Translate.h"

namespace chanbase_cli {

using chanbase_i18n::Tr;
using chanbase_i18n::TrN;

namespace {

// A character of a name, or (from kByte up) a byte shown as \xNN.
using Unit = uint32_t;
// One past the last Unicode code point, 0x10FFFF, so a byte can't be taken for a character: byte
// 0xC4 is unit 0x1100C4.
constexpr Unit kByte = 0x110000;
constexpr int kMaxGroups = 9;
// A counted repeat is compiled as that many copies of its body, so this bounds how far a short
// pattern can grow.
constexpr int kMaxCount = 1000;

const Charset kUtf8Set{Charset::kUtf8, 0};

void AppendUtf8(uint32_t cp, std::string* out) { EncodeChar(kUtf8Set, cp, out); }

// Shown text (no quote escapes) as units: \\ one backslash, \xNN a byte.
std::vector<Unit> UnitsOfShown(const std::string& shown) {
  // Both escapes shrink to one unit, so a place in the result is a character place, not a byte
  // offset into shown.
  std::vector<Unit> units;
  const uint8_t* p = reinterpret_cast<const uint8_t*>(shown.data());
  for (std::size_t i = 0; i < shown.size();) {
    if (shown[i] == '\\' && i + 1 < shown.size()) {
      const int byte = MarkAt(shown, i);
      if (byte >= 0) {
        units.push_back(kByte + static_cast<Unit>(byte));
        // The backslash, the x and the two hex digits of the mark.
        i += 4;
        continue;
      }
      units.push_back(static_cast<Unit>(static_cast<unsigned char>(shown[i + 1])));
      i += 2;
      continue;
    }
    uint32_t cp;
    const std::size_t n = DecodeChar(kUtf8Set, p + i, shown.size() - i, &cp);
    if (n == 0) {  // not in shown text; kept as the byte it is
      units.push_back(kByte + p[i]);
      ++i;
      continue;
    }
    units.push_back(cp);
    i += n;
  }
  return units;
}

// Units as typed text, which the grammar reads back to them.
void AppendTyped(const Unit* units, std::size_t count, std::string* out) {
  static const char kDigits[] = "0123456789abcdef";
  for (std::size_t k = 0; k < count; ++k) {
    const Unit u = units[k];
    // A byte goes back as its mark, 0x1100C4 as \xc4, and a backslash is doubled; left bare, it
    // would start an escape when the text is parsed as a typed name.
    if (u >= kByte) {
      *out += "\\x";
      *out += kDigits[(u - kByte) >> 4];
      *out += kDigits[(u - kByte) & 15];
    } else if (u == '\\') {
      *out += "\\\\";
    } else {
      AppendUtf8(u, out);
    }
  }
}

Unit FoldUnit(Unit u) {
  // Bytes have no case, and neither has any character below 'A'; they skip the string work further
  // down.
  if (u >= kByte || u < 'A') return u;
  if (u < 0x80) return (u >= 'A' && u <= 'Z') ? u + 32 : u;
  std::string s;
  AppendUtf8(u, &s);
  const std::string f = FoldForSearch(s);
  uint32_t cp;
  // The fold counts when it is exactly one character. Anything longer leaves u as it is, since one
  // unit must stay one unit for keys and text to line up.
  return DecodeChar(kUtf8Set, reinterpret_cast<const uint8_t*>(f.data()),
                    f.size(), &cp) == f.size()
             ? cp
             : u;
}

// Every character unit folded, in one pass of FoldForSearch.
std::vector<Unit> Folded(const std::vector<Unit>& units) {
  // Bytes are left out of the folded text and keep their places in out. For A, \xC4, B the string
  // folded is "AB", and its two characters go back to places 0 and 2.
  std::string text;
  for (Unit u : units)
    if (u < kByte) AppendUtf8(u, &text);
  const std::string f = FoldForSearch(text);
  std::vector<Unit> out = units;
  const uint8_t* p = reinterpret_cast<const uint8_t*>(f.data());
  std::size_t at = 0;
  for (Unit& u : out) {
    if (u >= kByte) continue;
    uint32_t cp;
    const std::size_t n = DecodeChar(kUtf8Set, p + at, f.size() - at, &cp);
    // The folded text ran out or didn't decode, so its characters can't be paired with the units.
    // Starting again from units, not from out, discards what was already written.
    if (n == 0) {  // no one-for-one fold: each on its own
      for (std::size_t k = 0; k < out.size(); ++k) out[k] = FoldUnit(units[k]);
      return out;
    }
    u = cp;
    at += n;
  }
  return out;
}

}  // namespace

namespace {

// ASCII only, like \w. In "Café" the é is no word unit, so \b matches between the f and the é.
bool IsWordUnit(Unit u) {
  return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') ||
         (u >= '0' && u <= '9') || u == '_';
}

struct Range {
  Unit lo, hi;
};

struct CharClass {
  std::vector<Range> ranges;
  bool negated = false;
  // Looks at the ranges alone and ignores negated; InClass applies that after it has also tried
  // the other case.
  bool Has(Unit u) const {
    for (const Range& r : ranges)
      if (u >= r.lo && u <= r.hi) return true;
    return false;
  }
};

enum class Op { kChar, kAny, kClass, kSplit, kJmp, kSave, kMatch, kBol, kEol,
                kWordEdge, kNotWordEdge };

// One step of the compiled pattern. A kSplit goes on at both x and y and prefers x; a kJmp uses x
// alone.
struct Inst {
  Op op;
  Unit c = 0;  // kChar: the unit; kClass: the class's index; kSave: slot
  int x = 0, y = 0;
};

// A piece of the parsed pattern. kCat and kAlt hold their parts in kids; kGroup and kRepeat hold
// exactly one kid. For kClass, c is an index into the class list that parser and program share,
// not a character.
struct Node {
  enum Kind { kEmpty, kLit, kAny, kClass, kBol, kEol, kWordEdge, kNotWordEdge,
              kCat, kAlt, kGroup, kRepeat } kind = kEmpty;
  Unit c = 0;
  int group = -1;      // kGroup: the capture's number, -1 for (?:)
  int min = 0, max = 0;  // kRepeat; max -1 for no bound
  bool greedy = true;
  std::vector<Node> kids;
};

// The pattern's parser: recursive descent, as deep as its groups nest, which
// kMaxPattern bounds.
class Parser {
 public:
  Parser(const std::vector<uint32_t>& cps, bool ignoreCase,
         std::vector<CharClass>* classes)
      : p_(cps), icase_(ignoreCase), classes_(classes) {}

  bool Parse(Node* out) {
    if (!Alternation(out, 0)) return false;
    if (at_ < p_.size()) return Fail(Tr("the pattern has a ) without its ("));
    return true;
  }
  int groups() const { return groups_; }
  const std::string& problem() const { return problem_; }

 private:
  // Keeps the first reason, the one nearest the mistake, and returns false so that a caller can
  // fail and leave in one statement.
  bool Fail(const std::string& why) {
    if (problem_.empty()) problem_ = why;
    return false;
  }
  bool More() const { return at_ < p_.size(); }
  uint32_t Peek() const { return p_[at_]; }

  // Reads branches up to a ) or the end and leaves the ) unread: Atom takes it for a group, while
  // Parse reports it as one too many. A single branch is handed up without a kAlt around it.
  bool Alternation(Node* out, int depth) {
    if (depth > 100) return Fail(Tr("the pattern nests its groups too deep"));
    Node first;
    if (!Sequence(&first, depth)) return false;
    if (!More() || Peek() != '|') {
      *out = std::move(first);
      return true;
    }
    out->kind = Node::kAlt;
    out->kids.push_back(std::move(first));
    while (More() && Peek() == '|') {
      ++at_;
      Node next;
      if (!Sequence(&next, depth)) return false;
      out->kids.push_back(std::move(next));
    }
    return true;
  }

  // May come out empty, which matches the empty text: "a|" is a or nothing, and "()" is a group
  // that captures nothing.
  bool Sequence(Node* out, int depth) {
    out->kind = Node::kCat;
    while (More() && Peek() != '|' && Peek() != ')') {
      Node atom;
      if (!Atom(&atom, depth)) return false;
      if (!Quantifier(&atom)) return false;
      out->kids.push_back(std::move(atom));
    }
    return true;
  }

  // A {n}, {n,} or {n,m} at at_; false (at_ unmoved) for a brace that is
  // none, which then stands for itself.
  bool Counted(int* min, int* max) {
    // Works on k, a copy of at_, so a brace that is no count is left unread. "{2,}" gives 2 and
    // -1, "{2}" gives 2 and 2; "{,3}" has no least number and fails.
    std::size_t k = at_ + 1;
    auto number = [&](int* v) {
      const std::size_t start = k;
      long n = 0;
      while (k < p_.size() && p_[k] >= '0' && p_[k] <= '9') {
        n = n * 10 + static_cast<long>(p_[k] - '0');
        // Held at a million, so a long row of digits can't overflow; that is still above
        // kMaxCount, and Quantifier refuses it.
        if (n > 1000000) n = 1000000;
        ++k;
      }
      *v = static_cast<int>(n);
      return k > start;
    };
    if (!number(min)) return false;
    *max = *min;
    if (k < p_.size() && p_[k] == ',') {
      ++k;
      if (!number(max)) *max = -1;
    }
    if (k >= p_.size() || p_[k] != '}') return false;
    at_ = k + 1;
    return true;
  }

  bool Quantifier(Node* atom) {
    if (!More()) return true;
    int min = 0, max = 0;
    const uint32_t q = Peek();
    // Each accepted form moves at_ past itself. When Counted says no, the atom stays unrepeated
    // and the next call of Atom reads the { as a literal.
    if (q == '*') { min = 0; max = -1; ++at_; }
    else if (q == '+') { min = 1; max = -1; ++at_; }
    else if (q == '?') { min = 0; max = 1; ++at_; }
    else if (q == '{') { if (!Counted(&min, &max)) return true; }
    else return true;
    if (atom->kind == Node::kBol || atom->kind == Node::kEol ||
        atom->kind == Node::kWordEdge || atom->kind == Node::kNotWordEdge)
      return Fail(Tr("the pattern repeats an anchor, which matches no character"));
    if (max >= 0 && max < min)
      return Fail(Tr("the pattern has a count whose most is below its least"));
    if (min > kMaxCount || max > kMaxCount)
      return Fail(Tr("the pattern counts a repeat above 1000"));
    Node rep;
    rep.kind = Node::kRepeat;
    rep.min = min;
    rep.max = max;
    if (More() && Peek() == '?') {
      rep.greedy = false;
      ++at_;
    }
    // The atom must move into rep before rep takes its place. "a{2,5}?" ends as a kRepeat with min
    // 2, max 5 and greedy false over the literal a.
    rep.kids.push_back(std::move(*atom));
    *atom = std::move(rep);
    if (More() && (Peek() == '*' || Peek() == '+' || Peek() == '?'))
      return Fail(Tr("the pattern has a quantifier on a quantifier"));
    return true;
  }

  // Under ignoreCase the literal is folded here once, because Search compares it with the folded
  // keys; an unfolded capital would never match.
  Node Lit(Unit u) const {
    Node n;
    n.kind = Node::kLit;
    n.c = icase_ ? FoldUnit(u) : u;
    return n;
  }

  // An escape behind a backslash at at_ - 1: a unit, or a class of \d \w \s
  // and their negations (*cls set, *negated for the capitals).
  bool Escape(Unit* unit, CharClass* cls, bool* isClass) {
    *isClass = false;
    if (!More()) return Fail(Tr("the pattern ends with a backslash"));
    const uint32_t e = p_[at_++];
    switch (e) {
      case 'd': case 'D':
        cls->ranges = {{'0', '9'}};
        break;
      case 'w': case 'W':
        cls->ranges = {{'0', '9'}, {'A', 'Z'}, {'_', '_'}, {'a', 'z'}};
        break;
      case 's': case 'S':
        cls->ranges = {{9, 13}, {' ', ' '}, {0xA0, 0xA0}, {0x1680, 0x1680},
                       {0x2000, 0x200A}, {0x2028, 0x2029}, {0x202F, 0x202F},
                       {0x205F, 0x205F}, {0x3000, 0x3000}, {0xFEFF, 0xFEFF}};
        break;
      case 'x': {
        // The test against 0x80 comes before the cast to char, which would cut a larger code point
        // down: U+0130 would become 0x30 and pass as the digit 0.
        const int hi = at_ < p_.size() && p_[at_] < 0x80 ? HexDigit(static_cast<char>(p_[at_])) : -1;
        const int lo = at_ + 1 < p_.size() && p_[at_ + 1] < 0x80
                           ? HexDigit(static_cast<char>(p_[at_ + 1]))
                           : -1;
        if (hi < 0 || lo < 0)
          return Fail(Tr("the pattern has a \\x without two hex digits behind it"));
        at_ += 2;
        *unit = kByte + static_cast<Unit>(hi * 16 + lo);
        return true;
      }
      case 't': *unit = '\t'; return true;
      case 'n': *unit = '\n'; return true;
      case 'r': *unit = '\r'; return true;
      case 'f': *unit = '\f'; return true;
      case 'v': *unit = '\v'; return true;
      default:
        // Letters and digits stay reserved, so an unknown one is refused and not quietly taken as
        // itself.
        if (e < 0x80 && !((e >= '0' && e <= '9') || (e >= 'A' && e <= 'Z') ||
                          (e >= 'a' && e <= 'z'))) {
          *unit = e;  // \\ \. \( ... the punctuation itself
          return true;
        }
        if (e >= '1' && e <= '9')
          return Fail(Tr("the pattern has a backreference, which is not "
                         "supported; use $1 to $9 in the replacement"));
        return Fail(Tr("the pattern has an escape that is not supported: \\{c}",
                       {{"c", std::string(1, static_cast<char>(e < 0x80 ? e : '?'))}}));
    }
    *isClass = true;
    cls->negated = e == 'D' || e == 'W' || e == 'S';
    return true;
  }

  // A single member is stored folded as well, so [É] also takes é under ignoreCase. A range is
  // stored as written; InClass tries both cases of the text against it.
  void AddMember(CharClass* cls, Unit lo, Unit hi) const {
    cls->ranges.push_back({lo, hi});
    if (icase_ && lo == hi) {
      const Unit f = FoldUnit(lo);
      if (f != lo) cls->ranges.push_back({f, f});
    }
  }

  bool Bracket(Node* out) {
    CharClass cls;
    if (More() && Peek() == '^') {
      cls.negated = true;
      ++at_;
    }
    bool first = true;
    while (true) {
      if (!More()) return Fail(Tr("the pattern has a [ without its ]"));
      uint32_t c = p_[at_++];
      // A ] right behind [ or [^ is a member and not the end: "[]a]" holds ] and a.
      if (c == ']' && !first) break;
      first = false;
      Unit lo = c;
      if (c == '\\') {
        CharClass inner;
        bool isClass;
        if (!Escape(&lo, &inner, &isClass)) return false;
        if (isClass) {
          if (inner.negated)
            return Fail(Tr("the pattern has \\D, \\W or \\S inside [ ], "
                           "which is not supported"));
          cls.ranges.insert(cls.ranges.end(), inner.ranges.begin(),
                            inner.ranges.end());
          continue;
        }
      }
      // A - makes a range only with a member behind it. In "[a-]" it is followed by the closing ],
      // so it stands for itself.
      if (More() && Peek() == '-' && at_ + 1 < p_.size() && p_[at_ + 1] != ']') {
        ++at_;
        Unit hi = p_[at_++];
        if (hi == '\\') {
          CharClass inner;
          bool isClass;
          if (!Escape(&hi, &inner, &isClass)) return false;
          if (isClass)
            return Fail(Tr("the pattern has a range in [ ] that ends in a class"));
        }
        if (hi < lo) return Fail(Tr("the pattern has a range in [ ] out of order"));
        cls.ranges.push_back({lo, hi});
        continue;
      }
      AddMember(&cls, lo, lo);
    }
    out->kind = Node::kClass;
    // The class is appended right after its index is taken, so c is its place in the list.
    out->c = static_cast<Unit>(classes_->size());
    classes_->push_back(std::move(cls));
    return true;
  }

  // Needs a character at at_ that is neither | nor ), which Sequence checks before the call. A ],
  // { or } that reaches the default case is a literal.
  bool Atom(Node* out, int depth) {
    const uint32_t c = p_[at_++];
    switch (c) {
      case '.': out->kind = Node::kAny; return true;
      case '^': out->kind = Node::kBol; return true;
      case '$': out->kind = Node::kEol; return true;
      case '*': case '+': case '?':
        return Fail(Tr("the pattern has a quantifier with nothing to repeat"));
      case '[': return Bracket(out);
      case '(': {
        int group = -1;
        if (More() && Peek() == '?') {
          if (at_ + 1 < p_.size() && p_[at_ + 1] == ':') {
            at_ += 2;
          } else {
            return Fail(Tr("the pattern has a lookaround or another (? "
                           "group, which is not supported"));
          }
        } else {
          // Counted at the opening parenthesis, before the inside is parsed, so the outer group
          // gets the lower number: in "((a)b)" group 1 is ab and group 2 is a.
          if (++groups_ > kMaxGroups)
            return Fail(Tr("the pattern has more than 9 groups"));
          group = groups_;
        }
        Node inner;
        if (!Alternation(&inner, depth + 1)) return false;
        if (!More() || Peek() != ')')
          return Fail(Tr("the pattern has a ( without its )"));
        ++at_;
        out->kind = Node::kGroup;
        out->group = group;
        out->kids.push_back(std::move(inner));
        return true;
      }
      case '\\': {
        // Taken before Escape, which knows no b or B. Inside brackets, where Escape is asked
        // directly, \b is therefore refused.
        if (More() && (Peek() == 'b' || Peek() == 'B')) {
          out->kind = Peek() == 'b' ? Node::kWordEdge : Node::kNotWordEdge;
          ++at_;
          return true;
        }
        Unit u;
        CharClass cls;
        bool isClass;
        if (!Escape(&u, &cls, &isClass)) return false;
        if (!isClass) {
          *out = Lit(u);
          return true;
        }
        out->kind = Node::kClass;
        out->c = static_cast<Unit>(classes_->size());
        classes_->push_back(std::move(cls));
        return true;
      }
      default:
        *out = Lit(c);
        return true;
    }
  }

  const std::vector<uint32_t>& p_;
  bool icase_;
  std::vector<CharClass>* classes_;
  std::size_t at_ = 0;
  int groups_ = 0;
  std::string problem_;
};

}  // namespace

struct NameReplacer::Program {
  std::vector<Inst> code;
  std::vector<CharClass> classes;
  // Two per group, start and end, with the whole match as group 0: a pattern with two groups has 6
  // slots, and group 2 uses slots 4 and 5.
  int slots = 2;
  std::vector<Unit> needle;  // plain text
  bool regex = false;
  bool icase = false;
  std::string to;
  bool tooLarge = false;

  // At the limit nothing is added and the index returned lies past the end; Patch and PatchX
  // ignore such an index. So Compile can run on to its end, and tooLarge is looked at once,
  // afterwards.
  int Emit(Op op, Unit c = 0, int x = 0, int y = 0) {
    if (code.size() >= kMaxProgram) {
      tooLarge = true;
      return static_cast<int>(code.size());
    }
    code.push_back({op, c, x, y});
    return static_cast<int>(code.size()) - 1;
  }
  int Here() const { return static_cast<int>(code.size()); }
  void Patch(int at, int x, int y) {
    if (at < static_cast<int>(code.size())) {
      code[static_cast<std::size_t>(at)].x = x;
      code[static_cast<std::size_t>(at)].y = y;
    }
  }
  void PatchX(int at, int x) {
    if (at < static_cast<int>(code.size())) code[static_cast<std::size_t>(at)].x = x;
  }

  void Compile(const Node& n) {
    if (tooLarge) return;
    switch (n.kind) {
      case Node::kEmpty: return;
      case Node::kLit: Emit(Op::kChar, n.c); return;
      case Node::kAny: Emit(Op::kAny); return;
      case Node::kClass: Emit(Op::kClass, n.c); return;
      case Node::kBol: Emit(Op::kBol); return;
      case Node::kEol: Emit(Op::kEol); return;
      case Node::kWordEdge: Emit(Op::kWordEdge); return;
      case Node::kNotWordEdge: Emit(Op::kNotWordEdge); return;
      case Node::kCat:
        for (const Node& k : n.kids) Compile(k);
        return;
      // Each branch but the last gets a split before it and a jump to the end behind it. With the
      // opening kSave at step 0, "a|b" becomes 1 split to 2 or 4, 2 a, 3 jump to 5, 4 b. The split
      // prefers its own branch, so earlier branches win.
      case Node::kAlt: {
        std::vector<int> jumps;
        for (std::size_t k = 0; k + 1 < n.kids.size(); ++k) {
          const int split = Emit(Op::kSplit);
          PatchX(split, Here());
          Compile(n.kids[k]);
          jumps.push_back(Emit(Op::kJmp));
          Patch(split, split + 1, Here());
        }
        Compile(n.kids.back());
        for (int j : jumps) PatchX(j, Here());
        return;
      }
      case Node::kGroup:
        if (n.group < 0) {
          Compile(n.kids[0]);
          return;
        }
        Emit(Op::kSave, static_cast<Unit>(2 * n.group));
        Compile(n.kids[0]);
        Emit(Op::kSave, static_cast<Unit>(2 * n.group + 1));
        return;
      // The least count is written out as copies, then comes either a loop or the optional copies.
      // Copies of a group share its slots, so the last round taken decides what it captured. "a+"
      // is a, then split, a, and a jump back to the split.
      case Node::kRepeat: {
        const Node& body = n.kids[0];
        // Testing tooLarge here ends the loop early; nested counts such as "(a{1000}){1000}" would
        // otherwise keep calling after the limit is reached.
        for (int k = 0; k < n.min && !tooLarge; ++k) Compile(body);
        if (n.max < 0) {
          const int split = Emit(Op::kSplit);
          Compile(body);
          const int jmp = Emit(Op::kJmp);
          PatchX(jmp, split);
          if (n.greedy) Patch(split, split + 1, Here());
          else Patch(split, Here(), split + 1);
          return;
        }
        std::vector<int> splits;
        for (int k = n.min; k < n.max && !tooLarge; ++k) {
          splits.push_back(Emit(Op::kSplit));
          Compile(body);
        }
        // The end is known only now that all copies are written. Each split leaves straight to it:
        // in "a{1,3}", with the first a at step 1, the splits at 2 and 4 both leave to 6.
        for (int s : splits)
          if (n.greedy) Patch(s, s + 1, Here());
          else Patch(s, Here(), s + 1);
        return;
      }
    }
  }

  // Negation comes last, after both cases were tried, so [^a] under ignoreCase refuses A too. For
  // the range [A-Z] a text q fails as it is and folded, then fits as Q. A byte is in no range
  // here, so a negated class takes it.
  bool InClass(Unit u, Unit index) const {
    const CharClass& cls = classes[index];
    bool in = false;
    if (u < kByte) {
      in = cls.Has(u);
      if (!in && icase) {
        in = cls.Has(FoldUnit(u));
        if (!in && u >= 'a' && u <= 'z') in = cls.Has(u - 32);
      }
    }
    return in != cls.negated;
  }

  // The threads of one step: each program step at most once, in priority
  // order, each with its captures.
  struct Threads {
    std::vector<int> order;
    std::vector<int> seen;  // generation stamp per step of the program
    std::vector<int> caps;  // slots per step
  };

  // The leftmost-first match at or behind start: true with caps[0..slots).
  bool Search(const std::vector<Unit>& text, const std::vector<Unit>& keys,
              std::size_t start, std::vector<int>* found) const {
    // Runs all ways through the pattern side by side, one text unit at a time, so the work grows
    // with text length times program size and not with the number of ways to match. text and keys
    // must have the same length.
    const std::size_t n = text.size();
    const std::size_t size = code.size();
    Threads a, b;
    for (Threads* t : {&a, &b}) {
      t->seen.assign(size, -1);
      t->caps.assign(size * static_cast<std::size_t>(slots), -1);
    }
    Threads* now = &a;
    Threads* next = &b;
    int stamp = 0;
    std::vector<int> caps(static_cast<std::size_t>(slots), -1);
    struct Entry {
      int pc, slot, value;
    };
    std::vector<Entry> stack;
    bool matched = false;
    // Follows the steps that take no character from pc0 and lists the ones that do, or kMatch, in
    // order of preference. The stack is explicit, so a long program doesn't deepen the call stack.
    // An entry with a slot of 0 or more is no step but an old capture value to put back.
    auto add = [&](Threads* list, int pc0, std::vector<int>& c, std::size_t pos,
                   int gen) {
      stack.push_back({pc0, -1, 0});
      while (!stack.empty()) {
        const Entry e = stack.back();
        stack.pop_back();
        if (e.slot >= 0) {
          c[static_cast<std::size_t>(e.slot)] = e.value;
          continue;
        }
        const std::size_t pc = static_cast<std::size_t>(e.pc);
        // The first thread to reach a step is the preferred one, so later arrivals are dropped.
        // This also ends loops whose body can match nothing, as in "(a*)*".
        if (list->seen[pc] == gen) continue;
        list->seen[pc] = gen;
        const Inst& in = code[pc];
        switch (in.op) {
          case Op::kJmp: stack.push_back({in.x, -1, 0}); break;
          case Op::kSplit:
            // The stack gives back the last entry first, so y is pushed before x to have x
            // explored first.
            stack.push_back({in.y, -1, 0});
            stack.push_back({in.x, -1, 0});
            break;
          case Op::kSave:
            // The old value is pushed below the next step, so it is restored once everything
            // reached through this save is done and before the other side of an earlier split is
            // tried.
            stack.push_back({-1, static_cast<int>(in.c), c[in.c]});
            c[in.c] = static_cast<int>(pos);
            stack.push_back({e.pc + 1, -1, 0});
            break;
          case Op::kBol:
            // Measured from the start of the whole name, not from start, so a repeated search
            // further on doesn't match ^ again. \b likewise sees the unit before start.
            if (pos == 0) stack.push_back({e.pc + 1, -1, 0});
            break;
          case Op::kEol:
            if (pos == n) stack.push_back({e.pc + 1, -1, 0});
            break;
          case Op::kWordEdge:
          case Op::kNotWordEdge: {
            const bool edge = (pos > 0 && IsWordUnit(text[pos - 1])) !=
                              (pos < n && IsWordUnit(text[pos]));
            if (edge == (in.op == Op::kWordEdge))
              stack.push_back({e.pc + 1, -1, 0});
            break;
          }
          default:
            list->order.push_back(e.pc);
            std::copy(c.begin(), c.end(),
                      list->caps.begin() +
                          static_cast<std::ptrdiff_t>(pc * static_cast<std::size_t>(slots)));
        }
      }
    };
    for (std::size_t pos = start;; ++pos) {
      // A new attempt begins at each place until something matched. It joins behind the threads
      // already running, which started further left and so win. stamp is still the one now was
      // filled under, so steps already held by those threads are not added twice.
      if (!matched) {
        std::fill(caps.begin(), caps.end(), -1);
        add(now, 0, caps, pos, stamp);
      }
      // A fresh generation for next, which makes its old marks stale without clearing them.
      ++stamp;
      if (now->order.empty()) {
        // No thread here: a later start may still match.
        if (matched || pos >= n) break;
        continue;
      }
      for (int pc : now->order) {
        const Inst& in = code[static_cast<std::size_t>(pc)];
        const auto from = now->caps.begin() +
                          static_cast<std::ptrdiff_t>(static_cast<std::size_t>(pc) *
                                                      static_cast<std::size_t>(slots));
        // Threads ranked above this one have already been stepped into next and run on; if one of
        // them matches later, it overwrites found. That is how a greedy a* on "aaa" ends at 3 and
        // not at 0.
        if (in.op == Op::kMatch) {
          matched = true;
          found->assign(from, from + slots);
          break;  // the threads behind it rank lower
        }
        // No unit is left to take; at the end of the text only a thread at kMatch still counts.
        if (pos >= n) continue;
        const Unit u = keys[pos];
        // Literals are compared with the folded keys, classes with the text as shown, since
        // InClass does its own trying of cases.
        const bool step = in.op == Op::kAny ||
                          (in.op == Op::kChar && u == in.c) ||
                          (in.op == Op::kClass && InClass(text[pos], in.c));
        if (step) {
          caps.assign(from, from + slots);
          add(next, pc + 1, caps, pos + 1, stamp);
        }
      }
      now->order.clear();
      std::swap(now, next);
      if (pos >= n) {
        // A thread may still stand at Match after the last character.
        if (now->order.empty()) break;
        for (int pc : now->order)
          if (code[static_cast<std::size_t>(pc)].op == Op::kMatch) {
            matched = true;
            const auto from = now->caps.begin() +
                              static_cast<std::ptrdiff_t>(static_cast<std::size_t>(pc) *
                                                          static_cast<std::size_t>(slots));
            found->assign(from, from + slots);
            break;
          }
        break;
      }
    }
    return matched;
  }
};

NameReplacer::NameReplacer() = default;
NameReplacer::~NameReplacer() = default;

// Returns an empty string on success, else the reason for the user. The old program is dropped
// before the first check, so after a failure Replace changes nothing and doesn't go on with an
// earlier rule.
std::string NameReplacer::Compile(const ReplaceRule& given) {
  ReplaceRule rule = given;
  // The page's text says the same as the escapes'; its names are as the
  // page shows them (form stays kAsRead for Replace).
  if (rule.form == TypedForm::kAsRead) {
    // A regular expression keeps its own backslash grammar; only plain text and the replacement
    // are turned into typed escapes.
    if (!rule.regex) rule.from = EscapedOfAsRead(rule.from);
    rule.to = EscapedOfAsRead(rule.to);
  }
  rule_ = rule;
  program_.reset();
  auto program = std::make_unique<Program>();
  program->regex = rule.regex;
  program->icase = rule.ignoreCase;
  program->to = rule.to;
  if (rule.from.empty()) return Tr("give the text to find: it is empty");
  if (rule.from.size() > kMaxPattern)
    return Tr("the text to find is longer than {n} bytes", {{"n", kMaxPattern}});
  if (!rule.regex) {
    // Typed as a name is typed, so \\ and \xNN find what they stand for.
    for (std::size_t i = 0; i < rule.from.size();) {
      if (rule.from[i] == '\\') {
        const char e = i + 1 < rule.from.size() ? rule.from[i + 1] : '\0';
        if (e == '\\' || e == '"') {
          program->needle.push_back(static_cast<Unit>(e));
          i += 2;
          continue;
        }
        const int byte = MarkAt(rule.from, i);
        if (byte >= 0) {
          program->needle.push_back(kByte + static_cast<Unit>(byte));
          i += 4;
          continue;
        }
        return Tr("the text to find has a backslash at byte {at} that starts "
                  "none of \\\\, \\\" and \\xNN; type \\\\ for a backslash",
                  {{"at", i + 1}});
      }
      uint32_t cp;
      const std::size_t n =
          DecodeChar(kUtf8Set, reinterpret_cast<const uint8_t*>(rule.from.data()) + i,
                     rule.from.size() - i, &cp);
      if (n == 0) return Tr("the text to find is not UTF-8");
      // Folded like the keys it is compared with. A backslash, a quote or a byte, handled above,
      // has no case to fold.
      program->needle.push_back(rule.ignoreCase ? FoldUnit(cp) : cp);
      i += n;
    }
  } else {
    std::vector<uint32_t> cps;
    for (std::size_t i = 0; i < rule.from.size();) {
      uint32_t cp;
      const std::size_t n =
          DecodeChar(kUtf8Set, reinterpret_cast<const uint8_t*>(rule.from.data()) + i,
                     rule.from.size() - i, &cp);
      if (n == 0) return Tr("the pattern is not UTF-8");
      cps.push_back(cp);
      i += n;
    }
    // The parser keeps a reference to cps and writes the classes straight into the program, so the
    // class indexes in the tree hold for the compiled steps too.
    Parser parser(cps, rule.ignoreCase, &program->classes);
    Node root;
    if (!parser.Parse(&root)) return parser.problem();
    program->slots = 2 * (parser.groups() + 1);
    // Slots 0 and 1 bracket the whole pattern, which gives Replace the start and end of each
    // match.
    program->Emit(Op::kSave, 0);
    program->Compile(root);
    program->Emit(Op::kSave, 1);
    program->Emit(Op::kMatch);
    if (program->tooLarge)
      return Tr("the pattern is too large: it makes more than {n} steps",
                {{"n", kMaxProgram}});
    // $n of a group the pattern lacks is a mistake, not text.
    for (std::size_t i = 0; i + 1 < rule.to.size(); ++i)
      if (rule.to[i] == '$') {
        const char d = rule.to[i + 1];
        if (d >= '1' && d <= '9' && d - '0' > parser.groups())
          return Tr("the replacement names group ${n}, which the pattern "
                    "does not have",
                    {{"n", d - '0'}});
        // Steps over the second character, so "$$1" is read as a dollar sign and the digit 1, not
        // as group 1. Replace reads the pairs in the same way.
        if (d == '$' || (d >= '0' && d <= '9') || d == '&') ++i;
      }
  }
  // Set only once every check has passed; Replace takes a null program_ as nothing to do.
  program_ = std::move(program);
  return std::string();
}

// Builds the new name as typed text: untouched stretches go through AppendTyped, the replacement
// is already typed, and ParseTypedName turns the whole into bytes at the end. Returns true also
// for a new name that is refused, with the reason in change->problem; the id is left to the
// caller.
bool NameReplacer::Replace(const std::string& bytes, NameChange* change) const {
  if (!program_) return false;
  const Program& p = *program_;
  // As the page shows a name, a hidden selector is no text to match: ^
  // is where its first letter is. Typed back, the name keeps the selector
  // as a rename of the same text does.
  const std::vector<Unit> text = UnitsOfShown(
      rule_.form == TypedForm::kAsRead ? ReadableName(bytes, rule_.encoding)
                                       : ShowName(bytes, rule_.encoding, false));
  // Used for comparing only. What is copied comes from text, so letters outside the matches keep
  // their case.
  const std::vector<Unit> keys = p.icase ? Folded(text) : text;
  std::string out;
  std::size_t pos = 0;
  bool any = false;
  const std::size_t n = text.size();
  if (!p.regex) {
    const std::size_t m = p.needle.size();
    // i is where the needle is tried, pos the first unit not yet copied. Matches don't overlap:
    // replacing "aa" by "b" in "aaa" matches at 0, goes on at 2 and gives "ba".
    std::size_t i = 0;
    while (m <= n && i + m <= n) {
      if (std::equal(p.needle.begin(), p.needle.end(),
                     keys.begin() + static_cast<std::ptrdiff_t>(i))) {
        AppendTyped(text.data() + pos, i - pos, &out);
        out += p.to;
        any = true;
        i += m;
        pos = i;
      } else {
        ++i;
      }
    }
  } else {
    std::vector<int> caps;
    // pos may equal n, so that $ or an empty pattern can still match behind the last unit.
    while (pos <= n && p.Search(text, keys, pos, &caps)) {
      const std::size_t s = static_cast<std::size_t>(caps[0]);
      const std::size_t e = static_cast<std::size_t>(caps[1]);
      AppendTyped(text.data() + pos, s - pos, &out);
      any = true;
      // $& is the whole match, $1 to $9 a group and $$ a dollar sign. Any other $, as in "$0" or
      // at the end, stays as text.
      for (std::size_t k = 0; k < p.to.size(); ++k) {
        const char c = p.to[k];
        if (c == '$' && k + 1 < p.to.size()) {
          const char d = p.to[k + 1];
          int group = -1;
          if (d == '&') group = 0;
          else if (d >= '1' && d <= '9') group = d - '0';
          if (d == '$') {
            out += '$';
            ++k;
            continue;
          }
          if (group >= 0) {
            const int gs = caps[static_cast<std::size_t>(2 * group)];
            const int ge = caps[static_cast<std::size_t>(2 * group + 1)];
            // A group that took no part has -1 here and adds nothing: "(a)|b" matching b leaves $1
            // empty.
            if (gs >= 0 && ge >= gs)
              AppendTyped(text.data() + gs, static_cast<std::size_t>(ge - gs), &out);
            ++k;
            continue;
          }
        }
        out += c;
      }
      // Without this step the same empty match would be found forever. Replacing "x*" by "-" in
      // "ab" gives "-a-b-": pos goes 0, 1, 2 and then 3, which ends the loop.
      if (e == s) {
        // An empty match moves on by one character, which stays.
        if (s < n) AppendTyped(text.data() + s, 1, &out);
        pos = s + 1;
      } else {
        pos = e;
      }
    }
  }
  if (!any) return false;
  if (pos < n) AppendTyped(text.data() + pos, n - pos, &out);
  const TypedName typed = ParseTypedName(out, rule_.encoding, bytes);
  // A match whose replacement yields the same bytes is no change, so it is neither listed nor
  // counted.
  if (typed.ok() && typed.bytes == bytes) return false;
  change->oldBytes = bytes;
  change->newText = out;
  change->newBytes = typed.ok() ? typed.bytes : std::string();
  change->problem = typed.problem;
  return true;
}

// Compiles the rule once for all names and only reads db. A bad rule returns kExitUnreadable, an
// unknown ID kExitFailed; changes found before that ID stay in the list, so a caller must look at
// the status first.
int PlanReplace(const Database& db, const std::vector<int32_t>& ids,
                const ReplaceRule& rule, std::vector<NameChange>* changes) {
  NameReplacer replacer;
  const std::string problem = replacer.Compile(rule);
  if (!problem.empty()) {
    PrintError(problem);
    return kExitUnreadable;
  }
  for (int32_t id : ids) {
    const int index = db.ProgIndex(id);
    if (index < 0) {
      PrintError(Tr("no program has ID {id}", {{"id", std::to_string(id)}}));
      return kExitFailed;
    }
    NameChange change;
    if (replacer.Replace(NameBytes(db.progs()[static_cast<std::size_t>(index)]),
                         &change)) {
      change.id = id;
      changes->push_back(std::move(change));
    }
  }
  return kExitOk;
}

// Writes the planned names that were accepted. Each record is copied out, renamed and handed back,
// so its other fields stay as they are in db now. An ID that is gone is skipped; a failure of
// SetName ends the loop at that record with its status.
int ApplyReplace(Database& db, const std::vector<NameChange>& changes) {
  for (const NameChange& c : changes) {
    if (!c.ok()) continue;
    ProgNodeParam rec;
    if (!db.ProgByID(c.id, &rec)) continue;
    const int rc = SetName(&rec, c.newBytes);
    if (rc != kExitOk) return rc;
    db.ProgReplaced(rec);
  }
  return kExitOk;
}

namespace {

std::string QuotedBytes(const std::string& bytes, NameEncoding encoding) {
  return "\"" + ShowName(bytes, encoding) + "\"";
}

}  // namespace

// Plans, reports and only then writes. Without skipRefused a single refused name stops everything
// before db is touched; with it, 5 changes of which 2 are refused rename 3.
int ReplaceInNames(Database& db, const ReplaceRule& rule,
                   const std::vector<int32_t>& ids, bool skipRefused,
                   std::string* done) {
  int rc;
  std::vector<NameChange> changes;
  if ((rc = PlanReplace(db, ids, rule, &changes)) != kExitOk) return rc;
  std::size_t refused = 0;
  // All refusals are printed before the decision below, so the user sees every reason in one run.
  for (const NameChange& c : changes)
    if (!c.ok()) {
      ++refused;
      PrintError(Tr("program {id} {old} is left as it is: {reason}",
                    {{"id", std::to_string(c.id)},
                     {"old", QuotedBytes(c.oldBytes, rule.encoding)},
                     {"reason", c.problem}}));
    }
  if (refused > 0 && !skipRefused) {
    PrintError(TrN("{n} new name is refused; nothing was written (with "
                   "--skip-refused the others are renamed)",
                   "{n} new names are refused; nothing was written (with "
                   "--skip-refused the others are renamed)",
                   refused));
    return kExitFailed;
  }
  // Holds when nothing matched (0 and 0) and also when skipRefused left nothing to rename.
  if (changes.size() == refused) {
    PrintError(Tr("no name changes; nothing to rename"));
    return kExitFailed;
  }
  if ((rc = ApplyReplace(db, changes)) != kExitOk) return rc;
  std::string lines;
  for (const NameChange& c : changes)
    if (c.ok())
      lines += Tr("renamed program {id} {old} to {new}",
                  {{"id", std::to_string(c.id)},
                   {"old", QuotedBytes(c.oldBytes, rule.encoding)},
                   {"new", QuotedBytes(c.newBytes, rule.encoding)}}) +
               "\n";
  lines += TrN("renamed {n} program", "renamed {n} programs",
               changes.size() - refused);
  *done = lines;
  return kExitOk;
}

// The arguments are captured by copy, so the step may run after the caller's are gone. They are
// checked when the step runs, not when it is made.
EditStep ReplaceStep(const EditArgs& a) {
  return [a](Database& db, std::string* done) -> int {
    if (a.replace.size() != 2 || !a.name.empty()) {
      PrintError(Tr("--replace takes two texts, FROM and TO, and no NAME"));
      return kExitUnreadable;
    }
    ReplaceRule rule;
    rule.from = a.replace[0];
    rule.to = a.replace[1];
    rule.regex = a.regex;
    rule.ignoreCase = a.ignoreCase;
    rule.encoding = a.encoding;
    int rc;
    int type = -1;
    // -1 stands for a filter that wasn't given, and the loop below lets every program pass it.
    int32_t satId = -1, tpId = -1, progId = -1;
    if (!a.type.empty()) {
      int64_t v;
      if (!ParseNumber(a.type, &v) || v > 255) {
        PrintError("bad service type '" + Shown(a.type) +
                   "': not a number from 0 to 255");
        return kExitUnreadable;
      }
      type = static_cast<int>(v);
    }
    // The reference is resolved against the database the step is run on; a failure there ends the
    // step with ResolveId's status.
    if (!a.sat.empty() && (rc = ResolveId(db, LIST_SAT, a.sat, &satId)) != kExitOk)
      return rc;
    if (!a.tp.empty() && (rc = ResolveId(db, LIST_TP, a.tp, &tpId)) != kExitOk)
      return rc;
    if (!a.prog.empty() && (rc = ResolveId(db, LIST_PROG, a.prog, &progId)) != kExitOk)
      return rc;
    std::vector<int32_t> ids;
    // A program must pass every filter given; with none, all are taken. The IDs are collected
    // before any rename, so the glob is tested against the old names.
    for (const ProgNodeParam& p : db.progs())
      if ((satId < 0 || p.SatNodeID == satId) && (tpId < 0 || p.TPNodeID == tpId) &&
          (progId < 0 || p.NodeID == progId) &&
          (type < 0 || p.ServiceType == type) &&
          (a.glob.empty() || GlobMatch(a.glob, ProgName(p, nullptr, a.encoding))))
        ids.push_back(p.NodeID);
    return ReplaceInNames(db, rule, ids, a.skipRefused, done);
  };
}

}  // namespace chanbase_cli

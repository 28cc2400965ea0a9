// Find and replace in program names: plain text or a regular expression,
// over the names as a setting shows them, each result typed back by the
// one grammar of Names.h, so what a replace writes is what a rename of the
// same text would write.
//
// A name is read as a row of characters: its shown text (ShowName without
// quote escapes) with \\ standing for one backslash character and each \xNN
// for the byte NN, a unit of its own that only \xNN in a pattern, a negated
// class or . matches. So a replace never splits an escape, and every part
// of a name it leaves alone types back to the bytes it was.
//
// Plain text: FROM is read by the typing grammar (\\, \", \xNN) and every
// place it occurs is replaced by TO, left to right, none overlapping.
// A regular expression: the common ECMAScript subset, over characters:
// literals, ., [...] and [^...] with ranges, \d \D \w \W \s \S, \b \B, ^ $,
// (...) groups, (?:...), |, the quantifiers * + ? {n} {n,} {n,m} and their
// lazy forms with ?, \\ and the escapes of the punctuation, \xNN the byte.
// Matches are leftmost-first, as a backtracking engine finds them, every
// match of the name replaced; in TO, $1 to $9 stand for a group's text, $&
// for the match's and $$ for a dollar sign. No lookaround and no
// backreference in a pattern: they are refused.
// Cost: patterns are at most kMaxPattern bytes and compile to at most
// kMaxProgram steps (a counted repeat copies its body), and the matcher runs
// all ways at once (Thompson's construction, Pike's captures), so a name
// takes time in proportion to its length times the program's size whatever
// the pattern: nothing backtracks.
//
// Ignoring case folds the letters FoldForSearch folds (Latin, Greek,
// Cyrillic) in the pattern's literals and the names; a class's ranges match
// a letter in either of its ASCII cases, and its single letters in any case.
#ifndef CHANBASE_CLI_REPLACE_H_
#define CHANBASE_CLI_REPLACE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Database.h"
#include "EditSteps.h"
#include "Names.h"

namespace chanbase_cli {

constexpr std::size_t kMaxPattern = 1000;
constexpr std::size_t kMaxProgram = 10000;

struct ReplaceRule {
  std::string from, to;
  bool regex = false;
  bool ignoreCase = false;
  NameEncoding encoding = NameEncoding::kBytes;
  // The grammar of plain FROM and of TO (a pattern is the same in both),
  // and, with kAsRead, the names as the page reads them (ReadableName:
  // under Auto no hidden selector before the text).
  TypedForm form = TypedForm::kEscaped;
};

// One name the rule changes: the bytes before and after, or, when the new
// text is refused (too long, a character the setting has no byte for), why.
struct NameChange {
  int32_t id = 0;
  std::string oldBytes;
  std::string newText;   // the new name typed, as a rename would take it
  std::string newBytes;  // empty when refused
  std::string problem;   // empty when taken
  bool ok() const { return problem.empty(); }
};

class NameReplacer {
 public:
  NameReplacer();
  ~NameReplacer();
  NameReplacer(const NameReplacer&) = delete;
  NameReplacer& operator=(const NameReplacer&) = delete;

  // Empty, or why the rule cannot be used (a malformed pattern).
  std::string Compile(const ReplaceRule& rule);
  // Whether the compiled rule changes the name; if so *change is filled
  // (id left alone). A result of the same bytes is no change.
  bool Replace(const std::string& bytes, NameChange* change) const;

 private:
  struct Program;
  std::unique_ptr<Program> program_;
  ReplaceRule rule_;
};

// The changes of the rule over the programs with these node IDs, in
// their order; kExitOk, or an exit status after the reason was printed
// (a malformed pattern, an ID that names no program).
int PlanReplace(const Database& db, const std::vector<int32_t>& ids,
                const ReplaceRule& rule, std::vector<NameChange>* changes);

// Writes the changes that were taken, as one edit; kExitOk, or kExitFailed
// after the library's refusal was printed (then the names before the one
// refused are written, as in any step that fails: the session writes
// nothing).
int ApplyReplace(Database& db, const std::vector<NameChange>& changes);

// Plans and applies the rule over the programs with these node IDs: a line
// per name it renames and one of the count into *done; each refused name
// printed with its reason, and then kExitFailed with nothing changed
// unless skipRefused; kExitFailed when no name changes.
int ReplaceInNames(Database& db, const ReplaceRule& rule,
                   const std::vector<int32_t>& ids, bool skipRefused,
                   std::string* done);

// rename --replace FROM TO: the step of the command and of an edit script.
// Over the programs --prog, --sat, --tp, --type and --name (a glob, as
// delete's) pick; a name whose result is refused fails the step unless
// skipRefused, which leaves it as it is.
EditStep ReplaceStep(const EditArgs& a);

}  // namespace chanbase_cli

#endif  // CHANBASE_CLI_REPLACE_H_

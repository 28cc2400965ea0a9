// The script's lines that skip the parser: for every line the plain reading
// takes, the parser must take it too and leave every argument the same;
// the lines it leaves to the parser are those whose reading or refusal only
// the parser knows.
#include <gtest/gtest.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "Verbs.h"

namespace chanbase_cli {
namespace {

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w == "''" ? "" : w);
  return words;
}

std::string Shown(const EditArgs& a) {
  std::ostringstream out;
  for (const std::string* s : {&a.key, &a.sat, &a.tp, &a.toId, &a.toIndex,
                               &a.name, &a.prog, &a.type, &a.glob,
                               &a.toNumber, &a.list})
    out << '[' << *s << ']';
  for (const std::vector<std::string>* v : {&a.progs, &a.replace}) {
    out << '{';
    for (const std::string& s : *v) out << s << ',';
    out << '}';
  }
  out << a.duplicates << a.regex << a.ignoreCase << a.skipRefused
      << static_cast<int>(a.encoding);
  return out.str();
}

TEST(PlainWords, ReadAsTheParserReadsThemOrLeftToIt) {
  struct Case {
    const char* line;  // '' stands for an empty word
    bool plain;
  };
  const Case cases[] = {
      {"move --prog 7 --to-index 0", true},
      {"move --to-index 0 --prog 7", true},
      {"move --prog 7 8 9 --to 100", true},
      {"move --prog 7 --to 100 --to-index 3", true},  // the step refuses it
      {"move --prog 7 --to-number top --list tv", true},
      {"move --prog 7", true},
      {"sort --by name --sat 1", true},
      {"delete --prog 1 2 3", true},
      {"delete --duplicates --type 2", true},
      {"rename --prog 7 Bergblick", true},
      {"rename Bergblick --prog 7", true},
      {"rename --replace a b --regex --ignore-case", true},
      {"rename --replace a b c", true},  // the values take c, as the parser's
      {"rename --prog 7", true},
      // Left to the parser: its refusals, and what only it reads.
      {"move --to-index 3", false},             // --prog is required
      {"move --prog --to-index 3", false},      // no value
      {"move --prog 7 --to-index", false},
      {"move --prog 7 --prog 8 --to-index 1", false},
      {"move --prog=7 --to-index 1", false},
      {"move --prog 7 --to-index 1 extra", false},
      {"move --prog 7 sort --to-index 1", false},
      {"move --prog 7 ++ --to-index 1", false},
      {"move --prog 7 -- --to-index 1", false},
      {"move --prog 7 --to-index -1", false},
      {"move --prog 7 --to-index 1 --help", false},
      {"move -h", false},
      {"move --Prog 7", false},
      {"move --pro 7", false},
      {"move --prog '' --to-index 1", false},
      {"sort --by nam", false},
      {"sort --by tp --by sat", false},
      {"sort --sat 1", false},
      {"delete --duplicates --duplicates", false},
      {"delete --duplicates=true", false},
      {"rename --prog 7 a b", false},
      {"rename --prog 7 -x", false},
  };
  CLI::App app;
  app.require_subcommand(1);
  EditArgs args;
  args.encoding = NameEncoding::kAuto;
  const EditVerbs verbs = AddEditVerbs(&app, &args);
  const EditArgs defaults = args;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<std::string> words = Words(c.line);
    args = defaults;
    const bool plain = static_cast<bool>(PlainStep(verbs, words, args));
    EXPECT_EQ(c.plain, plain);
    const std::string read = Shown(args);
    if (!plain) {
      EXPECT_EQ(Shown(defaults), read) << "touched though left";
    }
    args = defaults;
    std::reverse(words.begin(), words.end());
    bool parsed = true;
    try {
      app.parse(words);
    } catch (const CLI::Error&) {
      parsed = false;
    }
    if (plain) {
      EXPECT_TRUE(parsed);
      EXPECT_EQ(Shown(args), read);
    }
  }
}

}  // namespace
}  // namespace chanbase_cli

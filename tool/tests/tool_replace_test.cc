// Find and replace in names: the matcher's choices as a backtracking
// engine makes them, escapes kept whole, results typed back or refused, and
// patterns refused or bounded.
#include <string>

#include <gtest/gtest.h>

#include "Replace.h"

namespace chanbase_cli {
namespace {

using E = NameEncoding;

// One rule, one name and the outcome wanted. An empty newText stands for no change, so a row
// cannot expect a name to become empty. With refused set, newText is still compared: it is the
// text the change would have given.
struct Case {
  const char* what;
  std::string from, to;
  bool regex, icase;
  E encoding;
  std::string name;     // bytes
  std::string newText;  // as typed; empty: no change
  bool refused;
};

// from, to and newText are typed text while name is raw bytes, so a byte E9 under kBytes reads
// back as the four characters \xe9. Worked rows: \d{2,3} on "1 22 4444" takes 22, then 444, and
// leaves one 4, too short to match; $$$& is a dollar sign followed by the match, giving $24; the
// too long row makes 8 times 11 = 88 letters.
const Case kCases[] = {
    {"suffix to prefix", "^(.*) (HD|TV)$", "$2 $1", true, false, E::kBytes,
     "Alpenblick HD", "HD Alpenblick", false},
    {"every match, left to right", "a", "4", false, false, E::kBytes,
     "banana", "b4n4n4", false},
    {"no overlap", "aa", "b", false, false, E::kBytes, "aaa", "ba", false},
    {"case kept when asked", "radio", "FM", false, false, E::kBytes,
     "Radio Kompass", "", false},
    {"case ignored", "radio", "FM", false, true, E::kBytes,
     "Jazz RADIO radio", "Jazz FM FM", false},
    {"case ignored beyond ASCII", "ärzte", "Docs", false, true, E::kUtf8,
     "\xc3\x84rzte TV", "Docs TV", false},
    {"a class's range in either case", "[a-z]+", "x", true, true, E::kBytes,
     "ABC 12", "x 12", false},
    {"leftmost, then first alternative", "ab|abc", "X", true, false,
     E::kBytes, "abcd", "Xcd", false},
    {"a later alternative that starts earlier wins", "cd|abcd", "X", true,
     false, E::kBytes, "abcd", "X", false},
    {"greedy and lazy", "<(.+?)>", "[$1]", true, false, E::kBytes,
     "<a><b>", "[a][b]", false},
    {"empty matches between characters", "x*", "-", true, false, E::kBytes,
     "ab", "-a-b-", false},
    {"an unmatched group is empty", "(a)|(b)", "<$1$2>", true, false,
     E::kBytes, "b", "<b>", false},
    {"$& and $$", "\\d+", "$$$&", true, false, E::kBytes, "TV 24", "TV $24",
     false},
    {"word edges", "\\bTV\\b", "", true, false, E::kBytes, "TVX TV",
     "TVX ", false},
    {"counted repeat", "\\d{2,3}", "#", true, false, E::kBytes, "1 22 4444",
     "1 # #4", false},
    {"a backslash is one character", "\\\\", "/", false, false, E::kBytes,
     "AC\\DC", "AC/DC", false},
    {"an escape is never split", "e9", "XX", false, false, E::kBytes,
     "Caf\xe9 e9", "Caf\\xe9 XX", false},
    {"a byte found by \\xNN", "\\xe9", "e", false, false, E::kBytes,
     "Caf\xe9", "Cafe", false},
    {"the dot takes a byte", "f.$", "fe", true, false, E::kBytes, "Caf\xe9",
     "Cafe", false},
    {"the selector stays", "Istanbul", "Ankara", false, false, E::kAuto,
     "\x05Istanbul", "\\x05Ankara", false},
    {"the same bytes are no change", "a", "a", false, false, E::kBytes, "a",
     "", false},
    {"too long", "^(.*)$", "$1$1$1$1$1$1$1$1", true, false, E::kBytes,
     "Sternstunde", "SternstundeSternstundeSternstundeSternstunde"
                    "SternstundeSternstundeSternstundeSternstunde", true},
    {"not encodable", "Musik", "Muzyka \xc5\x82", false, false, E::kLatin1,
     "Caf\xe9 Musik", "Café Muzyka \xc5\x82", true},
};

TEST(Replace, MatchesReplacesAndTypesBack) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    NameReplacer r;
    // Compile answers with a message, empty when it accepts the rule. The ASSERT ends the whole
    // test, so rows after a failing one do not run.
    ASSERT_EQ(r.Compile({c.from, c.to, c.regex, c.icase, c.encoding}), "");
    NameChange change;
    const bool changed = r.Replace(c.name, &change);
    if (c.newText.empty()) {
      EXPECT_FALSE(changed);
      continue;
    }
    ASSERT_TRUE(changed);
    EXPECT_EQ(change.newText, c.newText);
    // Replace returns true for a refused change too, so its result alone does not tell that
    // newBytes can be used; ok() does.
    EXPECT_EQ(change.ok(), !c.refused) << change.problem;
    if (!c.refused) {
      // The expected bytes come from typing newText back with the old name beside it: a
      // replacement and the same edit made by hand must agree.
      EXPECT_EQ(change.newBytes, ParseTypedName(c.newText, c.encoding, c.name).bytes);
    }
  }
}

// The page's form: its text typed as names show, its names as the page
// shows them, a hidden selector no text to match but kept.
TEST(Replace, InThePagesForm) {
  const struct {
    std::string from, to;
    bool regex;
    E encoding;
    std::string name, bytes;
  } kAsRead[] = {
      {"\\", "/", false, E::kUtf8, "AC\\DC", "AC/DC"},
      {"\\xe9", "\\x5c\\", false, E::kUtf8, "Caf\xe9", "Caf\\\\"},
      {"^\xc4\xb0", "Yeni \xc4\xb0", true, E::kAuto, "\x05\xdd" "stanbul",
       "\x05Yeni \xdd" "stanbul"},
  };
  for (const auto& c : kAsRead) {
    NameReplacer r;
    ReplaceRule rule{c.from, c.to, c.regex, false, c.encoding};
    // The five braced values leave form at its default, where a backslash in plain text has to be
    // doubled, as a row of kCases does.
    rule.form = TypedForm::kAsRead;
    ASSERT_EQ(r.Compile(rule), "");
    NameChange change;
    ASSERT_TRUE(r.Replace(c.name, &change)) << c.from;
    EXPECT_EQ(change.newBytes, c.bytes) << c.from << ": " << change.problem;
  }
}

TEST(Replace, RefusesWhatItCannotRun) {
  // Each entry must fail in Compile, before a name is seen; just a message is asked for, not its
  // wording. Among them are a repeat with nothing to repeat, look-ahead, a back-reference, ranges
  // and counts that run backwards, and an \x with one digit. Nested counts multiply:
  // (a{1000}){1000} stands for 1,000,000 letters.
  const char* const kBad[] = {
      "",       "(a",   "a)",     "[ab",  "*a",    "a**",      "(?=a)",
      "\\1",    "\\q",  "[z-a]",  "a{5,2}", "a{1001}", "(a{1000}){1000}",
      "\\x4",   "^*",
  };
  for (const char* bad : kBad) {
    NameReplacer r;
    EXPECT_NE(r.Compile({bad, "x", true, false, E::kBytes}), "") << bad;
  }
  NameReplacer r;
  // The pattern has one group, so $2 names none and the rule is refused. A group that exists but
  // took no part in the match is different: it gives empty text.
  EXPECT_NE(r.Compile({"(a)", "$2", true, false, E::kBytes}), "");
  // Plain text knows escapes too, and \b is not one of them; it is a word edge in a regex.
  EXPECT_NE(r.Compile({"a\\b", "x", false, false, E::kBytes}), "");
}

// Patterns that take a backtracking engine exponential time finish here
// at once, as the matcher tries every way together.
TEST(Replace, HostilePatternsStayBounded) {
  // The name holds nothing but a, and each pattern needs a b, x, c or z as well, so no match
  // exists and the matcher has to rule out every way of splitting the 63 letters. No time is
  // measured: a slow matcher would show as a test that does not end.
  const std::string name(63, 'a');
  for (const char* hostile : {"(a*)*b", "(a|aa)+$x", "(a+)+(b+)+c",
                              "(.*a){20}z"}) {
    NameReplacer r;
    ASSERT_EQ(r.Compile({hostile, "x", true, false, E::kBytes}), "") << hostile;
    NameChange change;
    EXPECT_FALSE(r.Replace(name, &change)) << hostile;
  }
}

}  // namespace
}  // namespace chanbase_cli

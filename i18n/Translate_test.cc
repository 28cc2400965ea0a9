// The lookup against the catalogs of i18n/testdata/ (German, Russian and
// Brazilian Portuguese), compiled as the build compiles po/.
#include "Translate.h"

#include <gtest/gtest.h>

namespace chanbase_i18n {
namespace {

// Checks how a chosen language changes the text the lookup functions return, and how a language is
// chosen from a tag or from environment values. SetLanguage sets state shared by the whole
// process, which Tr, TrC, TrN and Language then read, so a test calls it before it looks anything
// up. TearDown puts English back, which keeps one test's language from reaching the next. The
// expected translations come from the test catalogs, so a change there has to be matched here.
class TranslateTest : public ::testing::Test {
 protected:
  void TearDown() override { SetLanguage("en"); }
};

TEST_F(TranslateTest, EnglishIsTheSourceText) {
  ASSERT_TRUE(SetLanguage("en_GB.UTF-8"));
  EXPECT_STREQ(Language(), "en");
  EXPECT_STREQ(Tr("Save"), "Save");
  EXPECT_EQ(TrN("{n} program", "{n} programs", 1), "1 program");
  EXPECT_EQ(TrN("{n} program", "{n} programs", 0), "0 programs");
  EXPECT_STREQ(TrC("sort key", "name"), "name");
}

TEST_F(TranslateTest, MessagesContextsAndReorderedPlaceholders) {
  ASSERT_TRUE(SetLanguage("de"));
  EXPECT_STREQ(Tr("Save"), "Speichern");
  EXPECT_STREQ(TrC("sort key", "name"), "nach Name");
  // The same words in another context, or none, are another message.
  EXPECT_STREQ(Tr("name"), "name");
  // An unknown context yields the bare message; the context itself never shows in the result.
  EXPECT_STREQ(TrC("list", "name"), "name");
  EXPECT_EQ(Tr("Wrote {file}: {count} changes.", {{"file", "a.db"}, {"count", 3}}),
            "3 Änderungen in a.db geschrieben.");
  // Fuzzy and empty entries, and the page's own, are English.
  EXPECT_STREQ(Tr("Undo"), "Undo");
  EXPECT_STREQ(Tr("Redo"), "Redo");
  EXPECT_STREQ(Tr("Only the page's"), "Only the page's");
  EXPECT_STREQ(Tr("not in the catalog"), "not in the catalog");
}

// Russian picks its form by the last digits: 21 takes the form of 1 and 22 that of 2, but 11, 12
// and 111 take the form of 5, because the last two digits are looked at first.
TEST_F(TranslateTest, PluralFormsByTheLanguagesRule) {
  const struct {
    const char* language;
    unsigned long n;
    const char* expected;
  } cases[] = {
      {"de", 0, "0 Programme"},   {"de", 1, "1 Programm"},
      {"de", 2, "2 Programme"},   {"ru", 1, "1 канал"},
      {"ru", 2, "2 канала"},      {"ru", 4, "4 канала"},
      {"ru", 5, "5 каналов"},     {"ru", 11, "11 каналов"},
      {"ru", 12, "12 каналов"},   {"ru", 21, "21 канал"},
      {"ru", 22, "22 канала"},    {"ru", 111, "111 каналов"},
      {"ru", 1001, "1001 канал"}, {"ru", 0, "0 каналов"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(SetLanguage(c.language));
    EXPECT_EQ(TrN("{n} program", "{n} programs", c.n), c.expected)
        << c.language << " " << c.n;
  }
}

TEST_F(TranslateTest, FillsNamedPlaceholdersOnly) {
  EXPECT_EQ(Fill("{a} and {b}, {a}", {{"a", "x"}, {"b", 2}}), "x and 2, x");
  // Doubled braces stand for literal ones, so {{a}} gives {a} and not x; an unknown name and a
  // lone brace stay as written.
  EXPECT_EQ(Fill("{{a}} {unknown} {", {{"a", "x"}}), "{a} {unknown} {");
  // A value is not read again for placeholders.
  EXPECT_EQ(Fill("{a}{b}", {{"a", "{b}"}, {"b", "y"}}), "{b}y");
  // TrN supplies {n} from the count itself, and the list adds the other values.
  EXPECT_EQ(TrN("{n} of {total}", "{n} of {total}", 3, {{"total", 7}}), "3 of 7");
}

// A region without its own catalog falls back to the bare language, as de-AT does to de, but never
// to another region: neither pt nor pt_PT reaches pt_BR.
TEST_F(TranslateTest, SetLanguageTakesLocalesAndTags) {
  const struct {
    const char* tag;
    bool found;
    const char* language;
  } cases[] = {
      {"de", true, "de"},          {"de_DE.UTF-8", true, "de"},
      {"de-AT", true, "de"},       {"DE_de@euro", true, "de"},
      {"pt_BR.UTF-8", true, "pt_BR"}, {"pt-br", true, "pt_BR"},
      {"pt_PT", false, "en"},      {"pt", false, "en"},
      {"C", true, "en"},           {"POSIX", true, "en"},
      {"", true, "en"},            {"xx", false, "en"},
  };
  for (const auto& c : cases) {
    // Starting each row from German shows that a failed call switches to English instead of
    // keeping the language set before.
    SetLanguage("de");
    EXPECT_EQ(SetLanguage(c.tag), c.found) << c.tag;
    EXPECT_STREQ(Language(), c.language) << c.tag;
  }
}

TEST_F(TranslateTest, EnvironmentAsDebiansProgramsRead) {
  const char* unset = nullptr;
  // The locale is the first non-empty value of lcAll, lcMessages and lang; the language list
  // overrides it unless that locale is C, POSIX or unset. C.UTF-8 does not count as plain C.
  const struct {
    const char *language, *lcAll, *lcMessages, *lang, *expected;
  } cases[] = {
      {unset, unset, unset, "de_DE.UTF-8", "de"},
      {unset, unset, unset, unset, "en"},
      {unset, unset, unset, "fr_FR.UTF-8", "en"},  // no catalog
      {unset, "ru_RU.UTF-8", "de_DE.UTF-8", "de_DE.UTF-8", "ru"},
      {unset, "", "ru_RU.UTF-8", "de_DE.UTF-8", "ru"},
      {"de", unset, unset, "en_US.UTF-8", "de"},
      {"de", unset, unset, "C.UTF-8", "de"},
      // LANGUAGE is passed over under the plain C locale.
      {"de", unset, unset, "C", "en"},
      {"de", "POSIX", unset, "de_DE.UTF-8", "en"},
      {"de", unset, unset, unset, "en"},
      // The first of LANGUAGE's list with a catalog, English counted.
      {"fr:xx:ru:de", unset, unset, "de_DE.UTF-8", "ru"},
      {"en_GB:de", unset, unset, "de_DE.UTF-8", "en"},
      {"fr:xx", unset, unset, "de_DE.UTF-8", "de"},
      {"", unset, unset, "de_DE.UTF-8", "de"},
  };
  // A null pointer must not be streamed as text, so unset values print as a dash.
  for (const auto& c : cases)
    EXPECT_EQ(LanguageFor(c.language, c.lcAll, c.lcMessages, c.lang), c.expected)
        << (c.language ? c.language : "-") << " " << (c.lcAll ? c.lcAll : "-")
        << " " << (c.lcMessages ? c.lcMessages : "-") << " "
        << (c.lang ? c.lang : "-");
}

}  // namespace
}  // namespace chanbase_i18n

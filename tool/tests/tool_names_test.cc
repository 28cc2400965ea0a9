// The one rule for names: shown by an encoding setting, typed back by the
// same grammar, searched as typed.
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Console.h"
#include "Names.h"

namespace chanbase_cli {
namespace {

using E = NameEncoding;

struct Shown {
  std::string bytes;
  E encoding;
  std::string text;
};

// Bytes, the setting, and the text they are shown as; each text types back
// to the bytes under the same setting.
const Shown kShown[] = {
    {"Das Erste", E::kBytes, "Das Erste"},
    {"say \"hi\"", E::kBytes, "say \\\"hi\\\""},
    {"AC\\DC", E::kBytes, "AC\\\\DC"},
    {"\x05ZDF\x7f", E::kBytes, "\\x05ZDF\\x7f"},
    {"Caf\xc3\xa9", E::kBytes, "Caf\\xc3\\xa9"},

    {"Caf\xc3\xa9 \xe6\x97\xa5", E::kUtf8, "Café 日"},
    {"say \"hi\" \\", E::kUtf8, "say \\\"hi\\\" \\\\"},
    {"cut \xc3", E::kUtf8, "cut \\xc3"},
    {"\xc0\xaf over", E::kUtf8, "\\xc0\\xaf over"},
    {"\xed\xa0\x80", E::kUtf8, "\\xed\\xa0\\x80"},           // a surrogate
    {"a\xe2\x80\xae" "b", E::kUtf8, "a\\xe2\\x80\\xaeb"},    // right-to-left
    {"\xc2\x85" "x\xc2\xa0y", E::kUtf8, "\\xc2\\x85x\\xc2\\xa0y"},
    {"\xef\xbf\xbd", E::kUtf8, "\\xef\\xbf\\xbd"},
    // Invisible: a variation selector, the blank braille pattern, a
    // noncharacter of plane 0 and of plane 1.
    {"\xe2\x9d\xa4\xef\xb8\x8f", E::kUtf8, "❤\\xef\\xb8\\x8f"},
    {"a\xe2\xa0\x80" "b", E::kUtf8, "a\\xe2\\xa0\\x80b"},
    {"\xef\xb7\x90\xf0\x9f\xbf\xbf", E::kUtf8,
     "\\xef\\xb7\\x90\\xf0\\x9f\\xbf\\xbf"},

    {"Caf\xe9 \xff", E::kLatin1, "Café ÿ"},
    {"\xa0\xad\x85\x09", E::kLatin1, "\\xa0\\xad\\x85\\x09"},

    // DVB: a selector, shown escaped, picks the table of the rest.
    {"\x01\xb0\xd2\xd5", E::kAuto, "\\x01Аве"},
    {"\x05" "Ba\xfe\xdd", E::kAuto, "\\x05Başİ"},
    {"\x0b\xa4", E::kAuto, "\\x0b€"},
    {"\x08\xe9", E::kAuto, "\\x08\\xe9"},  // part 12 was never published
    {"\x15" "Caf\xc3\xa9", E::kAuto, "\\x15Café"},
    {"\x11\x04\x16\x30", E::kAuto, "\\x11Ж\\x30"},
    // A surrogate unit is escaped whole: the units behind it stay aligned.
    {"\x11\xd8\x3d\xde\x04\x04\x1f\x04\x40", E::kAuto,
     "\\x11\\xd8\\x3d\\xde\\x04Пр"},
    {"\x13\xb1\xb1 TV", E::kAuto, "\\x13\\xb1\\xb1 TV"},
    {"\x1f" "abc", E::kAuto, "\\x1f" "abc"},
    // Without one: valid UTF-8, else the default table.
    {"Caf\xc3\xa9", E::kAuto, "Café"},
    {"Caf\xc2" "e", E::kAuto, "Café"},
    {"M\xc8unchen \xcfSkoda", E::kAuto, "München Škoda"},
    {"\xc2g \xcb" "c \xcbG \xc8Y", E::kAuto, "ģ ç Ģ Ÿ"},
    {"\xe0\xe1\xfb\xa8\xd5", E::kAuto, "ΩÆß¤♪"},
    {"A\xc1", E::kAuto, "A\\xc1"},            // an accent on nothing
    {"\xc1 x \xc1" "b \xcbg", E::kAuto, "\\xc1 x \\xc1" "b \\xcbg"},  // on what it lacks
    {"\xc2 x\xcf ", E::kAuto, "´xˇ"},  // before a space: the accent alone
    {"\xc1\xc1" "a", E::kAuto, "\\xc1à"},
    {"\xa4\xa6\xc9" "a\xff", E::kAuto, "€\\xa6\\xc9" "a\\xff"},
    {"\x86ZDF\x87", E::kAuto, "\\x86ZDF\\x87"},
    {"\xff\xfe", E::kAuto, "\\xffŋ"},
};

TEST(Names, ShownTextTypesBackToTheBytes) {
  for (const Shown& c : kShown) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ShowName(c.bytes, c.encoding), c.text);
    const TypedName back = ParseTypedName(c.text, c.encoding, c.bytes);
    EXPECT_EQ(back.problem, "");
    EXPECT_EQ(back.bytes, c.bytes);
  }
}

// Any bytes at all, under each setting: shown, then typed back.
TEST(Names, EveryNameTypesBack) {
  std::mt19937 random(7);
  std::vector<std::string> names;
  for (int b = 1; b < 256; ++b) names.push_back(std::string(1, char(b)));
  for (int b = 0xC1; b <= 0xCF; ++b)
    for (int l = 0x20; l < 0x7F; ++l)
      names.push_back({char(b), char(l)});
  for (int n = 0; n < 3000; ++n) {
    std::string s(1 + random() % 63, ' ');
    // Mostly high bytes, with letters for the accents to sit on.
    for (char& c : s) c = char(random() % 3 ? 1 + random() % 255 : 'a' + random() % 26);
    names.push_back(s);
  }
  for (E e : {E::kBytes, E::kAuto, E::kUtf8, E::kLatin1})
    for (const std::string& name : names) {
      const std::string text = ShowName(name, e);
      const TypedName back = ParseTypedName(text, e, name);
      ASSERT_EQ(back.bytes, name) << NameEncodingName(e) << ": " << text
                                  << ": " << back.problem;
      // Shown text never carries a raw control byte.
      for (unsigned char c : text) ASSERT_TRUE(c >= 0x20 && c != 0x7F) << text;
      // And an error line shows it as it is.
      ASSERT_EQ(TerminalSafe(text), text);
      // The page's form types back too, and says the same name in the
      // escapes' grammar.
      const std::string read = AsReadText(ShowName(name, e, false));
      const TypedName asRead = ParseTypedName(read, e, name, TypedForm::kAsRead);
      ASSERT_EQ(asRead.bytes, name) << NameEncodingName(e) << ": " << read
                                    << ": " << asRead.problem;
      ASSERT_EQ(ParseTypedName(EscapedOfAsRead(read), e, name).bytes, name) << read;
    }
}

// The page's form: a backslash is itself, a byte that does not decode is a
// mark, and a backslash that would read as a mark is the mark \x5c.
TEST(Names, ThePagesFormShowsMarksApartAndTypesBack) {
  using Parts = std::vector<std::string>;
  const struct {
    std::string bytes;
    E encoding;
    Parts parts;
  } kCases[] = {
      {"AC\\DC", E::kUtf8, {"AC\\DC"}},
      {"say \"hi\" \\", E::kLatin1, {"say \"hi\" \\"}},
      {"Caf\xe9 Musik", E::kUtf8, {"Caf", "\\xe9", " Musik"}},
      {"\xe9\xe9", E::kUtf8, {"", "\\xe9", "", "\\xe9"}},
      {"a\\x41", E::kUtf8, {"a", "\\x5c", "x41"}},      // text that reads as a mark
      {"\\x5C", E::kBytes, {"", "\\x5c", "x5C"}},
      {"\\\xe9", E::kUtf8, {"\\", "\\xe9"}},          // a backslash before a mark
      {"\\x4g \\", E::kLatin1, {"\\x4g \\"}},
      {std::string("\x11\x00\\\x00x\x00" "4\x00" "1", 9), E::kAuto,
       {"", "\\x11", "", "\\x5c", "x41"}},
  };
  for (const auto& c : kCases) {
    const Parts parts = AsReadParts(ShowName(c.bytes, c.encoding, false));
    EXPECT_EQ(parts, c.parts) << c.parts[0];
    std::string typed;
    for (const std::string& p : parts) typed += p;
    // The grammar alone: a name of UCS-2 cannot be written whole.
    EXPECT_EQ(ReadTypedText(typed, c.encoding, c.bytes, TypedForm::kAsRead).bytes,
              c.bytes) << typed;
  }
  // Typed by a person: what is not a mark is itself.
  const struct {
    std::string text;
    std::string bytes;
  } kTypedAsRead[] = {
      {"AC\\DC", "AC\\DC"},
      {"end\\", "end\\"},
      {"\\\\", "\\\\"},
      {"a\\\"b", "a\\\"b"},
      {"\\X41 \\x4g", "\\X41 \\x4g"},
      {"\\x5C\\x41\\xe9", "\\A\xe9"},
  };
  for (const auto& c : kTypedAsRead) {
    const TypedName typed = ParseTypedName(c.text, E::kUtf8, "", TypedForm::kAsRead);
    EXPECT_EQ(typed.bytes, c.bytes) << c.text << ": " << typed.problem;
    EXPECT_EQ(ParseTypedName(EscapedOfAsRead(c.text), E::kUtf8).bytes, c.bytes) << c.text;
  }
  EXPECT_NE(ParseTypedName("Tab\there", E::kUtf8, "", TypedForm::kAsRead)
                .problem.find("control character"),
            std::string::npos);
}

struct Typed {
  std::string text;
  E encoding;
  std::string like;
  std::string bytes;    // when accepted
  std::string problem;  // a part of the reason, when refused
};

const Typed kTyped[] = {
    // The grammar.
    {"a\\\"b\"c\\\\", E::kBytes, "", "a\"b\"c\\", ""},
    {"\\xC3\\xa9", E::kUtf8, "", "\xc3\xa9", ""},
    {"\\x05Ba\\xfe", E::kBytes, "", "\x05" "Ba\xfe", ""},  // a selector
    {"Caf\xc3\xa9", E::kBytes, "", "Caf\xc3\xa9", ""},    // byte for byte
    {"AC\\DC", E::kBytes, "", "", "backslash at character 3"},
    {"end\\", E::kUtf8, "", "", "backslash at character 4"},
    {"\\x4g", E::kLatin1, "", "", "backslash at character 1"},
    {"Tab\there", E::kBytes, "", "", "holds a control character"},
    {"C1 \xc2\x85", E::kUtf8, "", "", "holds a control character"},
    {"\xff", E::kUtf8, "", "", "not UTF-8 text at character 1"},
    {"a\xe2\x80\xae" "b", E::kUtf8, "", "", "reorders the text"},
    {"\xe2\x81\xa6x", E::kAuto, "", "", "reorders the text"},
    {"a\\xe2\\x80\\xae" "b", E::kUtf8, "", "a\xe2\x80\xae" "b", ""},
    // The field.
    {"", E::kBytes, "", "", "the new name is empty"},
    {"a\\x00b", E::kBytes, "", "", "zero byte"},
    {std::string(63, 'x'), E::kBytes, "", std::string(63, 'x'), ""},
    {std::string(64, 'x'), E::kBytes, "", "",
     "the new name is 64 bytes long; the field holds 63 bytes and its NUL"},
    {"ééééééééééééééééééééééééééééééééé", E::kUtf8, "", "", "66 bytes long"},
    // The settings.
    {"Café", E::kLatin1, "", "Caf\xe9", ""},
    {"Жук", E::kLatin1, "", "", "holds \"Ж\", which latin-1 cannot write"},
    {"Café", E::kAuto, "", "Caf\xc2" "e", ""},
    {"Café", E::kAuto, "Bar\xc3\xa4", "Caf\xc3\xa9", ""},  // like a UTF-8 name
    {"Жук", E::kAuto, "", "\xd0\x96\xd1\x83\xd0\xba", ""},
    {"Жук \\xff", E::kAuto, "", "", "auto reads it back the same"},
    {"\\x05Baş", E::kAuto, "", "\x05" "Ba\xfe", ""},
    {"\\x05Ж", E::kAuto, "", "", "which the table that its first byte selects"},
    {"\\x11Ж", E::kAuto, "", "\x11\x04\x16", ""},
    {"\\x11A", E::kAuto, "", "", "zero byte"},
    // Text without a selector keeps the table of the name it replaces:
    // behind its selector when the text needs more than ASCII and the
    // table has it, as typed otherwise.
    {"Yeni Baş", E::kAuto, "\x05" "Ba\xfe", "\x05Yeni Ba\xfe", ""},
    {"Yeni", E::kAuto, "\x05" "Ba\xfe", "Yeni", ""},
    {"Жук", E::kAuto, "\x05" "Ba\xfe", "\xd0\x96\xd1\x83\xd0\xba", ""},
    {"Café", E::kAuto, "\x15" "x", "\x15" "Caf\xc3\xa9", ""},
    {"Жук", E::kAuto, "\x11\x04\x16", "\x11\x04\x16\x04\x43\x04\x3a", ""},
    {"Café", E::kAuto, "\x13\xb1", "Caf\xc2" "e", ""},  // a table not read
};

TEST(Names, TypedText) {
  for (const Typed& c : kTyped) {
    SCOPED_TRACE(c.text);
    const TypedName name = ParseTypedName(c.text, c.encoding, c.like);
    EXPECT_EQ(name.bytes, c.bytes);
    if (c.problem.empty())
      EXPECT_EQ(name.problem, "");
    else
      EXPECT_NE(name.problem.find(c.problem), std::string::npos)
          << name.problem;
  }
  // A name looked up may be anything the grammar reads, a zero byte too:
  // so the selector 0x10 with the two bytes naming its part.
  const std::string part2("\x10\x00\x02\xa1", 4);
  EXPECT_EQ(ShowName(part2, E::kAuto), "\\x10\\x00\\x02Ą");
  EXPECT_EQ(ReadTypedText("\\x10\\x00\\x02Ą", E::kAuto).bytes, part2);
  EXPECT_EQ(ReadTypedText("", E::kBytes).bytes, "");
  EXPECT_TRUE(ReadTypedText(std::string(70, 'x'), E::kBytes).ok());
  EXPECT_EQ(NewNameProblem("a\tb"), "");
}

// An error line shows a name as stdout does: the characters that show as
// themselves, every other byte escaped once.
TEST(Names, ErrorLinesShowNamesAsShown) {
  const struct {
    std::string message, line;
  } cases[] = {
      {"renamed \"" + ShowName("Caf\xe9 M\xfcsik", E::kLatin1) + "\"",
       "renamed \"Café Müsik\""},
      // 63 times ÿ: the characters, not 126 escapes of their bytes.
      {ShowName(std::string(63, '\xff'), E::kLatin1),
       ShowName(std::string(63, '\xff'), E::kLatin1)},
      {"raw \x1b[2J \x07", "raw \\x1b[2J \\x07"},
      {"C1 \xc2\x85 nbsp \xc2\xa0", "C1 \\xc2\\x85 nbsp \\xc2\\xa0"},
      {"rtl a\xe2\x80\xae" "b", "rtl a\\xe2\\x80\\xaeb"},
      {"broken \xff\xc3", "broken \\xff\\xc3"},
      {"lines\nkept", "lines\nkept"},
  };
  for (const auto& c : cases) {
    std::string sink;
    SetErrorSink(&sink);
    PrintError(c.message);
    SetErrorSink(nullptr);
    EXPECT_EQ(sink, c.line + "\n") << c.message;
  }
}

TEST(Names, EncodingSpellings) {
  E e = E::kBytes;
  for (const char* s : {"auto", "AUTO", "utf-8", "utf8", "latin-1", "Latin1"})
    EXPECT_TRUE(ParseNameEncoding(s, &e)) << s;
  EXPECT_EQ(e, E::kLatin1);
  EXPECT_FALSE(ParseNameEncoding("koi8-r", &e));
  EXPECT_FALSE(ParseNameEncoding("", &e));
}

TEST(Names, SearchFindsWhatIsTyped) {
  const struct {
    std::string bytes;
    E encoding;
    std::string query;
    bool found;
  } kCases[] = {
      {"\"quoted\" TV", E::kAuto, "\"quoted\"", true},
      {"\"quoted\" TV", E::kAuto, "\\\"QUOTED\\\"", true},
      {"Caf\xff", E::kLatin1, "cafÿ", true},
      {"Caf\xff", E::kLatin1, "CAFŸ", true},
      {"Caf\xff", E::kLatin1, "\\xFF", true},
      {"Caf\xff", E::kAuto, "ÿ", false},  // a soft hyphen in DVB's table
      {"Caf\xc3\xa9", E::kUtf8, "CAFÉ", true},
      {"Caf\xc3\xa9", E::kUtf8, "cafe", true},  // accents dropped
      {"Cafe", E::kUtf8, "caf\xc3\xa9", true},
      {"Z\xfcrich", E::kLatin1, "zurich", true},
      {"\xc3\x84rzte", E::kAuto, "arzte", true},
      {"\xc8" "Arzte", E::kAuto, "ARZTE", true},  // DVB's table: the accent first
      {"Cafe\xcc\x81", E::kUtf8, "café", true},   // a combining acute
      {"\xce\x86\xce\xb8\xce\xae\xce\xbd\xce\xb1", E::kUtf8, "αθηνα", true},
      {"\xc5\x81\xc3\xb3" "d\xc5\xba", E::kUtf8, "lodz", false},  // ł has no decomposition
      {"Caf\xc3\xa9", E::kUtf8, "\\xc3\\xa9", true},
      {"AC\\DC", E::kUtf8, "ac\\dc", true},            // as the page shows it
      {"AC\\DC", E::kUtf8, "ac\\\\dc", true},        // as the tool does
      {"Caf\xe9", E::kUtf8, "f\\xe9", true},
      {"\x05\xdd" "STANBUL", E::kAuto, "İSTANBUL", true},
      {"\xd0\x96\xd0\xa3\xd0\x9a \xce\xa9", E::kAuto, "жук ω", true},
      {"M\xc8unchen", E::kAuto, "MÜN", true},
      {"anything", E::kBytes, "", true},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(NameMatchesSearch(c.bytes, c.query, c.encoding), c.found)
        << c.query;
  EXPECT_TRUE(NameStartsWith("\"Quoted\"", "\"q", E::kAuto));
  EXPECT_TRUE(NameStartsWith("\xc8Ubung", "üb", E::kAuto));
  EXPECT_FALSE(NameStartsWith("Die \xc8Ubung", "üb", E::kAuto));
}

}  // namespace
}  // namespace chanbase_cli

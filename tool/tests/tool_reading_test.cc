// Names as the page shows them under Auto: no selector where the name
// types back to its bytes without it, and the table said in words.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Reading.h"

namespace chanbase_cli {
namespace {

TEST(Reading, HidesTheSelectorWhereItTypesBack) {
  const struct {
    std::string bytes, shown, table;
  } kCases[] = {
      {"\x05\xdd" "stanbul", "\xc4\xb0stanbul", "ISO/IEC 8859-9"},
      {"\x15\xce\x95\xce\xbb", "\xce\x95\xce\xbb", "UTF-8"},
      {std::string("\x11\x04\x1c\x04\x3e", 5), "\xd0\x9c\xd0\xbe", "UCS-2"},
      // Without the selector these would type back otherwise: it stays.
      {"\x05Istanbul", "\\x05Istanbul", "ISO/IEC 8859-9"},
      {"\x12\xb0\xa1", "\\x12\\xb0\\xa1", ""},
      {"AC\\DC", "AC\\\\DC", "ISO/IEC 6937"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(ReadableName(c.bytes, NameEncoding::kAuto), c.shown) << c.shown;
    EXPECT_EQ(AutoTableName(c.bytes), c.table) << c.shown;
    EXPECT_EQ(ParseTypedName(c.shown, NameEncoding::kAuto, c.bytes).bytes, c.bytes)
        << c.shown;
  }
  EXPECT_EQ(ReadableName("\x05\xdd", NameEncoding::kBytes), "\\x05\\xdd");
}

TEST(Reading, SaysTheTableInWords) {
  const struct {
    std::string bytes;
    NameEncoding encoding;
    std::string words;
  } kCases[] = {
      {"\x05\xdd", NameEncoding::kAuto, "Turkish (ISO/IEC 8859-9)"},
      {std::string("\x10\x00\x02" "abc", 6), NameEncoding::kAuto, "Central European (ISO/IEC 8859-2)"},
      {"\x15" "abc", NameEncoding::kAuto, "Unicode (UTF-8)"},
      {"Caf\xe9", NameEncoding::kAuto, "DVB's default table (ISO/IEC 6937)"},
      {"\x12\xb0\xa1", NameEncoding::kAuto, "a table that is not read: its letters show as \\xNN"},
      {"\x05\xdd", NameEncoding::kLatin1, "Western European (ISO/IEC 8859-1)"},
      {"\x05\xdd", NameEncoding::kUtf8, "Unicode (UTF-8)"},
  };
  for (const auto& c : kCases) EXPECT_EQ(TableWords(c.bytes, c.encoding), c.words);
  // The page's form of a name behind a selector it hides.
  EXPECT_EQ(ReadingParts("\x05\xdd\\\x85", NameEncoding::kAuto),
            (std::vector<std::string>{"\xc4\xb0\\", "\\x85"}));
}

TEST(Reading, WeighsTheFilesNamesForItsSetting) {
  using E = NameEncoding;
  const struct {
    std::vector<std::string> names;
    E encoding;
  } kCases[] = {
      {{"Nordlicht TV", "Caf\xe9 Musik"}, E::kLatin1},           // the tool's sample
      {{"M\xc8unchen", "Z\xc8urich", "Caf\xe9"}, E::kAuto},      // accents before letters
      {{"Caf\xe9", "\x05" "Ankara \xdd"}, E::kAuto},                 // a selector
      {{"Caf\xe9", "Z\xc3\xbcrich"}, E::kAuto},                   // UTF-8 beside it
      {{"ASCII", "only"}, E::kAuto},
      {{"\xc4rzte", "Gr\xfc\xdf" "e"}, E::kLatin1},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(WeighedEncoding(c.names), c.encoding) << c.names.back();
}

}  // namespace
}  // namespace chanbase_cli

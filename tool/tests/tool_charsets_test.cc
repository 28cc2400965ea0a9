// The tables auto reads names in, compared with another implementation of
// the same tables, glibc's iconv: every character either decodes alike or
// is one of the choices that docs/tool.md tells.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <iconv.h>
#endif

#include "Charsets.h"

namespace chanbase_cli {
namespace {

#ifndef _WIN32

constexpr uint32_t kNone = 0xFFFFFFFF;

// What iconv reads the bytes as, when they are exactly one character.
uint32_t Iconv(const std::string& table, const std::string& bytes) {
  iconv_t cd = iconv_open("UTF-32LE", table.c_str());
  char in[8], out[16];
  std::memcpy(in, bytes.data(), bytes.size());
  char* ip = in;
  char* op = out;
  std::size_t il = bytes.size(), ol = sizeof out;
  const std::size_t rc = iconv(cd, &ip, &il, &op, &ol);
  iconv_close(cd);
  if (rc == static_cast<std::size_t>(-1) || il != 0 || sizeof out - ol != 4)
    return kNone;
  uint32_t cp;
  std::memcpy(&cp, out, 4);
  return cp;
}

// Ours: the character that the bytes are exactly, or none.
uint32_t Ours(const Charset& c, const std::string& bytes) {
  uint32_t cp = 0;
  const std::size_t n = DecodeChar(
      c, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &cp);
  return n == bytes.size() ? cp : kNone;
}

struct Table {
  std::string name;  // iconv's
  Charset charset;
  std::vector<std::string> sequences;
  // The differences docs/tool.md tells: bytes -> our character (kNone:
  // none), whatever iconv reads.
  std::map<std::string, uint32_t> chosen;
};

std::vector<std::string> SingleBytes() {
  std::vector<std::string> out;
  for (int b = 0; b < 256; ++b) out.push_back(std::string(1, char(b)));
  return out;
}

std::string Hex(const std::string& bytes) {
  std::ostringstream s;
  for (unsigned char c : bytes) s << std::hex << (c < 16 ? "0" : "") << int(c);
  return s.str();
}

std::vector<Table> Tables() {
  std::vector<Table> tables;
  for (int part : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 15, 16}) {
    tables.push_back({"ISO-8859-" + std::to_string(part),
                      Charset{Charset::kIso8859, part},
                      SingleBytes(), {}});
  }
  // DVB's default table: single bytes and every accent on every ASCII
  // character.
  Table t6937{"ISO_6937", Charset{Charset::kIso6937, 0}, {}, {}};
  for (int b = 0; b < 256; ++b)
    if (b < 0xC1 || b > 0xCF) t6937.sequences.push_back(std::string(1, char(b)));
  for (int a = 0xC1; a <= 0xCF; ++a)
    for (int l = 0x20; l < 0x7F; ++l) t6937.sequences.push_back({char(a), char(l)});
  // The euro sign at 0xA4, as DVB's table has it, where ISO/IEC 6937 has
  // none; 0xE0, the ohm sign, as the capital omega it normalizes to; small
  // g with its cedilla after the acute (it is drawn above), not after the
  // cedilla.
  t6937.chosen = {{"\xa4", 0x20AC},
                  {"\xe0", 0x03A9},
                  {"\xc2g", 0x0123},
                  {"\xcbg", kNone}};
  tables.push_back(t6937);
  // UCS-2: every unit; a surrogate is none (escaped whole, not paired).
  Table ucs2{"UCS-2BE", Charset{Charset::kUcs2, 0}, {}, {}};
  for (uint32_t u = 0; u < 0x10000; ++u)
    ucs2.sequences.push_back({char(u >> 8), char(u & 0xFF)});
  tables.push_back(ucs2);
  // UTF-8: every sequence of one and two bytes, the edges of three and four.
  Table utf8{"UTF-8", Charset{Charset::kUtf8, 0}, SingleBytes(), {}};
  for (int a = 0xC0; a < 0x100; ++a)
    for (int b = 0; b < 256; ++b) utf8.sequences.push_back({char(a), char(b)});
  for (const char* s : {"\xe0\x80\x80", "\xe0\xa0\x80", "\xed\x9f\xbf",
                        "\xed\xa0\x80", "\xed\xbf\xbf", "\xee\x80\x80",
                        "\xef\xbf\xbf", "\xf0\x8f\xbf\xbf", "\xf0\x90\x80\x80",
                        "\xf4\x8f\xbf\xbf", "\xf4\x90\x80\x80",
                        "\xf5\x80\x80\x80"})
    utf8.sequences.push_back(s);
  tables.push_back(utf8);
  return tables;
}

TEST(Charsets, DecodeAsIconvDoesButForTheChoicesTold) {
  for (const Table& t : Tables()) {
    const iconv_t probe = iconv_open("UTF-32LE", t.name.c_str());
    if (probe == reinterpret_cast<iconv_t>(-1)) {
      ADD_FAILURE() << "iconv has no table " << t.name;
      continue;
    }
    iconv_close(probe);
    std::string differences;
    int count = 0;
    for (const std::string& bytes : t.sequences) {
      // A single byte of the 8859 parts below 0xA0 is the control it is in
      // both; what shows of it is the names' rule, not the table's.
      const uint32_t ours = Ours(t.charset, bytes);
      const auto chosen = t.chosen.find(bytes);
      if (chosen != t.chosen.end()) {
        EXPECT_EQ(ours, chosen->second) << t.name << " " << Hex(bytes);
        continue;
      }
      const uint32_t theirs = Iconv(t.name, bytes);
      if (ours == theirs) continue;
      if (++count <= 40)
        differences += " " + Hex(bytes) + ": ours " +
                       (ours == kNone ? "none" : std::to_string(ours)) +
                       ", iconv's " +
                       (theirs == kNone ? "none" : std::to_string(theirs)) +
                       "\n";
    }
    EXPECT_EQ(count, 0) << t.name << " differs in " << count
                        << " sequences:\n"
                        << differences;
  }
}

#endif  // !_WIN32

}  // namespace
}  // namespace chanbase_cli

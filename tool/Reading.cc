/*
 * Turns the stored bytes of names into text for a person, puts the table they are read in into
 * words, and picks one encoding for a set of names. ReadableName decides whether the selector is
 * hidden; ReadingParts and ReadingText only reshape its result, so both follow the same decision.
 * Under kAuto the table comes from DvbCharset throughout, which also tells how many leading bytes
 * are the selector. WeighedEncoding works apart from these, on the raw bytes alone. Nothing is
 * kept between calls.
 */
#include "Reading.h"

#include <cstdint>

#include "Charsets.h"
#include "Translate.h"

namespace chanbase_cli {

std::string ReadableName(const std::string& bytes, NameEncoding encoding) {
  std::string shown = ShowName(bytes, encoding, false);
  if (encoding != NameEncoding::kAuto) return shown;
  const uint8_t* p = reinterpret_cast<const uint8_t*>(bytes.data());
  std::size_t selector = 0;
  const Charset table = DvbCharset(p, bytes.size(), &selector);
  // With no selector there is nothing to hide; with a table that is not read, the selector has to
  // stay in sight.
  if (selector == 0 || table.kind == Charset::kAscii) return shown;
  // The selector shows as its bytes escaped, first.
  const std::string prefix = Escape(p, selector, false);
  // The cut below counts characters of the escaped form, so it may only be made where the text
  // really begins with that form; otherwise it would eat letters of the name.
  if (shown.compare(0, prefix.size(), prefix) != 0) return shown;
  // Hidden only where the text types back to the same bytes without it:
  // a person who keeps the text keeps the name.
  std::string readable = shown.substr(prefix.size());
  const TypedName back = ParseTypedName(readable, encoding, bytes);
  return back.ok() && back.bytes == bytes ? readable : shown;
}

std::string AutoTableName(const std::string& bytes) {
  std::size_t selector = 0;
  const Charset table = DvbCharset(
      reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &selector);
  switch (table.kind) {
    case Charset::kIso8859: return "ISO/IEC 8859-" + std::to_string(table.part);
    case Charset::kIso6937: return "ISO/IEC 6937";
    case Charset::kUtf8: return "UTF-8";
    case Charset::kUcs2: return "UCS-2";
    case Charset::kAscii: break;
  }
  return std::string();
}

std::vector<std::string> ReadingParts(const std::string& bytes,
                                      NameEncoding encoding) {
  return AsReadParts(ReadableName(bytes, encoding));
}

std::string ReadingText(const std::string& bytes, NameEncoding encoding) {
  return AsReadText(ReadableName(bytes, encoding));
}

namespace {

// TRANSLATORS: the scripts or regions of ISO/IEC 8859's parts, by part
// (1 to 15; there is no part 12), as in "Turkish (ISO/IEC 8859-9)".
const char* const kParts[] = {
    chanbase_i18n::TrNoop("Western European"),
    chanbase_i18n::TrNoop("Central European"),
    chanbase_i18n::TrNoop("South European"),
    chanbase_i18n::TrNoop("North European"),
    chanbase_i18n::TrNoop("Cyrillic"),
    chanbase_i18n::TrNoop("Arabic"),
    chanbase_i18n::TrNoop("Greek"),
    chanbase_i18n::TrNoop("Hebrew"),
    chanbase_i18n::TrNoop("Turkish"),
    chanbase_i18n::TrNoop("Nordic"),
    chanbase_i18n::TrNoop("Thai"),
    "",
    chanbase_i18n::TrNoop("Baltic"),
    chanbase_i18n::TrNoop("Celtic"),
    chanbase_i18n::TrNoop("Western European with the euro sign"),
};

}  // namespace

std::string TableWords(const std::string& bytes, NameEncoding encoding) {
  // Part 1 stands for any setting not handled below; only kAuto looks at the bytes.
  Charset table{Charset::kIso8859, 1};
  if (encoding == NameEncoding::kBytes)
    return chanbase_i18n::Tr("bytes as they are, ASCII as text");
  if (encoding == NameEncoding::kUtf8) table = Charset{Charset::kUtf8, 0};
  if (encoding == NameEncoding::kAuto) {
    std::size_t selector = 0;
    table = DvbCharset(reinterpret_cast<const uint8_t*>(bytes.data()),
                       bytes.size(), &selector);
  }
  switch (table.kind) {
    case Charset::kIso8859:
      // Parts count from 1 and the array from 0: part 9 takes kParts[8], "Turkish". A part outside
      // 1 to 15 would read past the array. The entries are only marked for translation there, so
      // they are translated here.
      return chanbase_i18n::Tr(
          "{script} (ISO/IEC 8859-{part})",
          {{"script", chanbase_i18n::Tr(kParts[table.part - 1])},
           {"part", table.part}});
    case Charset::kIso6937:
      return chanbase_i18n::Tr("DVB's default table (ISO/IEC 6937)");
    case Charset::kUtf8: return chanbase_i18n::Tr("Unicode (UTF-8)");
    case Charset::kUcs2: return chanbase_i18n::Tr("Unicode (UCS-2)");
    case Charset::kAscii: break;
  }
  return chanbase_i18n::Tr(
      "a table that is not read: its letters show as \\xNN");
}

NameEncoding WeighedEncoding(const std::vector<std::string>& names) {
  std::size_t latin1 = 0, dvb = 0;
  for (const std::string& name : names) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(name.data());
    if (name.empty()) continue;
    if (p[0] < 0x20) return NameEncoding::kAuto;  // a selector: DVB's rules
    bool high = false;
    for (std::size_t i = 0; i < name.size(); ++i) high = high || p[i] >= 0x80;
    if (!high) continue;
    // Asked only of names with a high byte: plain ASCII is valid UTF-8 as well and would settle
    // the matter for every name.
    if (IsUtf8(p, name.size())) return NameEncoding::kAuto;
    for (std::size_t i = 0; i < name.size(); ++i) {
      if (p[i] < 0xC0) continue;
      // OR with 0x20 folds capitals, so 0x45 'E' tests as 0x65 'e'. The bytes C8 75 count once for
      // DVB; FC 6C counts once for Latin-1, as does a C8 that ends the name.
      const bool accent = p[i] <= 0xCF && p[i] != 0xC0 && i + 1 < name.size() &&
                          ((p[i + 1] | 0x20) >= 'a' && (p[i + 1] | 0x20) <= 'z');
      if (accent) {
        ++dvb;
        ++i;
      } else {
        ++latin1;
      }
    }
  }
  // A tie stays with kAuto, and so does a list that is empty or all ASCII, where both counts are
  // 0.
  return latin1 > dvb ? NameEncoding::kLatin1 : NameEncoding::kAuto;
}

}  // namespace chanbase_cli

#include "Refusal.h"

#include <cstddef>
#include <fstream>

#include "Check.h"
#include "FileFacts.h"
#include "Text.h"
#include "Translate.h"
#include "chanbase/ChanbaseFormat.h"

namespace chanbase_cli {
namespace {

// 1,234,567: the sentences give file lengths as people read them, in their
// language's digit groups.
std::string Grouped(int64_t n) {
  // TRANSLATORS: what separates groups of three digits in 1,234,567 (a
  // point in German, a no-break space in French).
  const std::string separator = chanbase_i18n::TrC("digit groups", ",");
  std::string digits = std::to_string(n < 0 ? -n : n);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
    digits.insert(static_cast<std::size_t>(at), separator);
  return (n < 0 ? "-" : "") + digits;
}

std::string Bytes(int64_t n) {
  return chanbase_i18n::TrN("{count} byte", "{count} bytes",
                            static_cast<unsigned long>(n < 0 ? -n : n),
                            {{"count", Grouped(n)}});
}

// Whether every byte of the file is zero: a blank image (a dump of an
// erased flash, a file made with dd) is empty, not damaged.
bool AllZero(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char buffer[1 << 16];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    for (std::streamsize i = 0; i < in.gcount(); ++i)
      if (buffer[i] != 0) return false;
  }
  return true;
}

std::string Verdict(const std::string& path, const FileFacts& f) {
  // Saved files are the regions, their header and at most two trailer
  // bytes; a few more may follow in files other programs wrote. Ten times
  // that is no channel database at all.
  const int64_t saved = CHANBASE_MIN_FILE_LENGTH + 2;
  if (f.fileLength < CHANBASE_MIN_FILE_LENGTH)
    return chanbase_i18n::Tr(
        "not a channel database: it is {length} long; a channel database is "
        "at least {min}",
        {{"length", Bytes(f.fileLength)},
         {"min", Bytes(CHANBASE_MIN_FILE_LENGTH)}});
  if (AllZero(path))
    return chanbase_i18n::Tr(
        "not a channel database: all its {length} are zero, as in a blank or "
        "erased file",
        {{"length", Bytes(f.fileLength)}});
  if (f.fileLength > 10 * saved)
    return chanbase_i18n::Tr(
        "not a channel database: it is {length} long, far more than the "
        "{saved} of a channel database",
        {{"length", Bytes(f.fileLength)}, {"saved", Bytes(saved)}});
  if (!f.payloadInside)
    return chanbase_i18n::Tr(
        "not a channel database: its header gives a length beyond the file's "
        "end");
  if (!f.ChecksumMatches())
    return chanbase_i18n::Tr(
        "damaged: its checksum does not match its contents");
  return chanbase_i18n::Tr("it cannot be read");
}

}  // namespace

Refusal WhyRefused(const std::string& path, int32_t result) {
  Refusal r;
  r.details.push_back(ExplainLoad(result));
  FileFacts facts;
  std::string error;
  if (ReadFileFacts(path, &facts, &error)) {
    r.sentence = Verdict(path, facts);
    for (std::string& p : FileProblems(facts)) r.details.push_back(std::move(p));
  } else {
    r.sentence = chanbase_i18n::Tr("it cannot be read");
    r.details.push_back(error);
  }
  return r;
}

}  // namespace chanbase_cli

/*
 * Reduces UTF-8 text to a key for searching: DropAccents decodes it one character at a time,
 * leaves out combining marks and writes the Base of the others, and SearchKey hands the result to
 * FoldForSearch.
 */
#include "Fold.h"

#include <algorithm>
#include <cstdint>

#include "Charsets.h"
#include "Names.h"

namespace chanbase_cli {

namespace {

struct Decomposition {
  uint32_t cp, base;
};

// Must stay sorted by ascending cp, since Base finds entries by binary search; a code point
// without an entry is its own base.
const Decomposition kBases[] = {
#include "Fold.inc"
};

bool IsMark(uint32_t cp) {
  return (cp >= 0x300 && cp <= 0x36F) || (cp >= 0x1AB0 && cp <= 0x1AFF) ||
         (cp >= 0x1DC0 && cp <= 0x1DFF) || (cp >= 0x20D0 && cp <= 0x20FF) ||
         (cp >= 0xFE20 && cp <= 0xFE2F);
}

uint32_t Base(uint32_t cp) {
  const Decomposition* end = kBases + sizeof kBases / sizeof kBases[0];
  const Decomposition* at = std::lower_bound(
      kBases, end, cp,
      [](const Decomposition& d, uint32_t c) { return d.cp < c; });
  return at != end && at->cp == cp ? at->base : cp;
}

}  // namespace

std::string DropAccents(const std::string& text) {
  const Charset utf8{Charset::kUtf8, 0};
  const uint8_t* p = reinterpret_cast<const uint8_t*>(text.data());
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    uint32_t cp;
    const std::size_t n = DecodeChar(utf8, p + i, text.size() - i, &cp);
    if (n == 0) {
      // A byte that does not decode is kept as it is, and stepping over it keeps the loop moving.
      out += text[i++];
      continue;
    }
    i += n;
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (!IsMark(cp)) {
      EncodeChar(utf8, Base(cp), &out);
    }
  }
  return out;
}

std::string SearchKey(const std::string& text) {
  return FoldForSearch(DropAccents(text));
}

}  // namespace chanbase_cli

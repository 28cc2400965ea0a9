#include "Glob.h"

#include <cstdint>
#include <vector>

#include "Charsets.h"

namespace chanbase_cli {

namespace {

// The characters of UTF-8 text; a byte that starts none stands for itself,
// apart from every character.
std::vector<uint32_t> Chars(const std::string& text) {
  const Charset utf8{Charset::kUtf8, 0};
  std::vector<uint32_t> out;
  for (std::size_t i = 0; i < text.size();) {
    uint32_t cp;
    std::size_t n = DecodeChar(
        utf8, reinterpret_cast<const uint8_t*>(text.data()) + i,
        text.size() - i, &cp);
    if (n == 0 || cp == 0) {
      cp = 0x110000u + static_cast<uint8_t>(text[i]);
      n = 1;
    }
    out.push_back(cp);
    i += n;
  }
  return out;
}

// Whether the one-character element of the pattern at `at` (a character,
// ? or a set) matches c; *next is where the element after it starts.
bool ElementMatches(const std::vector<uint32_t>& g, std::size_t at,
                    uint32_t c, std::size_t* next) {
  const std::size_t n = g.size();
  *next = at + 1;
  if (g[at] == '?') return true;
  if (g[at] == '[') {
    std::size_t p = at + 1;
    const bool negate = p < n && (g[p] == '!' || g[p] == '^');
    if (negate) ++p;
    bool hit = false;
    for (bool first = true; p < n && (g[p] != ']' || first); first = false) {
      if (p + 2 < n && g[p + 1] == '-' && g[p + 2] != ']') {
        hit |= c >= g[p] && c <= g[p + 2];
        p += 3;
      } else {
        hit |= c == g[p];
        ++p;
      }
    }
    if (p < n) {  // at the closing ]
      *next = p + 1;
      return hit != negate;
    }
  }
  return g[at] == c;
}

}  // namespace

// Each element but * matches exactly one character, so the last star seen
// is the only one that ever needs another try: on a mismatch it takes one
// character more and the pattern goes on behind it. Whatever an earlier
// star could take instead, this one can take as well.
bool GlobMatch(const std::string& pattern, const std::string& text) {
  const std::vector<uint32_t> g = Chars(pattern), s = Chars(text);
  const std::size_t ng = g.size(), ns = s.size();
  std::size_t at = 0, i = 0;
  std::size_t starAt = std::string::npos, starI = 0;
  while (i < ns) {
    if (at < ng && g[at] == '*') {
      while (at < ng && g[at] == '*') ++at;
      starAt = at;
      starI = i;
      continue;
    }
    std::size_t next;
    if (at < ng && ElementMatches(g, at, s[i], &next)) {
      at = next;
      ++i;
      continue;
    }
    if (starAt == std::string::npos) return false;
    at = starAt;
    i = ++starI;
  }
  while (at < ng && g[at] == '*') ++at;
  return at == ng;
}

}  // namespace chanbase_cli

#include "Glob.h"

namespace chanbase_cli {

namespace {

// Whether the one-byte element of the pattern at g (a byte, ? or a set)
// matches c; *next is where the element after it starts.
bool ElementMatches(const std::string& g, std::size_t at, unsigned char c,
                    std::size_t* next) {
  const std::size_t n = g.size();
  *next = at + 1;
  if (g[at] == '?') return true;
  if (g[at] == '[') {
    std::size_t p = at + 1;
    const bool negate = p < n && (g[p] == '!' || g[p] == '^');
    if (negate) ++p;
    bool hit = false;
    for (bool first = true; p < n && (g[p] != ']' || first); first = false) {
      const auto lo = static_cast<unsigned char>(g[p]);
      if (p + 2 < n && g[p + 1] == '-' && g[p + 2] != ']') {
        hit |= c >= lo && c <= static_cast<unsigned char>(g[p + 2]);
        p += 3;
      } else {
        hit |= c == lo;
        ++p;
      }
    }
    if (p < n) {  // at the closing ]
      *next = p + 1;
      return hit != negate;
    }
  }
  return static_cast<unsigned char>(g[at]) == c;
}

}  // namespace

// Each element but * matches exactly one byte, so the last star seen is the
// only one that ever needs another try: on a mismatch it takes one byte
// more and the pattern goes on behind it. Stars before it can take no part
// in a match that this one's tries miss.
bool GlobMatch(const std::string& pattern, const std::string& name) {
  const std::size_t np = pattern.size(), ns = name.size();
  std::size_t g = 0, s = 0;
  std::size_t starG = std::string::npos, starS = 0;
  while (s < ns) {
    if (g < np && pattern[g] == '*') {
      while (g < np && pattern[g] == '*') ++g;
      starG = g;
      starS = s;
      continue;
    }
    std::size_t next;
    if (g < np &&
        ElementMatches(pattern, g, static_cast<unsigned char>(name[s]),
                       &next)) {
      g = next;
      ++s;
      continue;
    }
    if (starG == std::string::npos) return false;
    g = starG;
    s = ++starS;
  }
  while (g < np && pattern[g] == '*') ++g;
  return g == np;
}

}  // namespace chanbase_cli

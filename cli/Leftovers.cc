/*
 * Collects the temporary files the library finds for a database path and words each one by its
 * state. Only CHANBASE_TEMPORARY_LEFTOVER counts as removable, and DescribeLeftover promises
 * removal for that state alone, so the two must change together.
 */
#include "Leftovers.h"

#include <algorithm>

#include "Text.h"
#include "chanbase/ChanbaseFile.h"

namespace chanbase_cli {

bool Leftover::removable() const { return state == CHANBASE_TEMPORARY_LEFTOVER; }

std::vector<Leftover> LeftoversOf(const std::string& path) {
  std::vector<Leftover> found;
  ChanbaseFindTemporaryFiles(
      path.c_str(),
      [](const char* name, unsigned long pid, int state, void* context) {
        // The callback captures nothing; the vector reaches it through context, so this cast must
        // name the very type of found.
        static_cast<std::vector<Leftover>*>(context)->push_back(
            {name, pid, state});
      },
      &found);
  std::sort(found.begin(), found.end(),
            [](const Leftover& a, const Leftover& b) { return a.name < b.name; });
  return found;
}

std::string DescribeLeftover(const std::string& path, const Leftover& l) {
  const std::string what =
      Shown(l.name) + " (process " + std::to_string(l.pid) + "): ";
  switch (l.state) {
    case CHANBASE_TEMPORARY_LEFTOVER:
      return what + "a save that did not finish; the next save of " +
             Shown(path) + " removes it";
    case CHANBASE_TEMPORARY_IN_USE:
      return what + "a save that is still writing it; no save removes it "
                    "while it does";
    // Also takes any state not named above, so an unknown one is never promised to be removed.
    default:
      return what + "named like a save's temporary file, but no regular "
                    "file of yours; no save removes it";
  }
}

}  // namespace chanbase_cli

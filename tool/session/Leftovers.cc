/*
 * Finds the temporary files that saves of a database and of its default backup have beside it, and
 * words each for the user. LeftoversOf runs the library's search twice through one callback and
 * sorts the combined hits; DescribeLeftover turns an entry's state and backup flag into a
 * sentence. Both build the backup's name as path + ".bak", so a backup written under another
 * suffix is not looked for.
 */
#include "Leftovers.h"

#include <algorithm>

#include "Text.h"
#include "Translate.h"
#include "chanbase/ChanbaseFile.h"

namespace chanbase_cli {

using chanbase_i18n::Tr;

// Also true for a backup's leftover, though there the next write of that backup removes it, not
// the next save of the database.
bool Leftover::removable() const { return state == CHANBASE_TEMPORARY_LEFTOVER; }

std::vector<Leftover> LeftoversOf(const std::string& path) {
  struct Search {
    std::vector<Leftover> found;
    bool backup;
  } search{{}, false};
  // Captures nothing; the list and the backup flag reach it through context.
  auto add = [](const char* name, unsigned long pid, int state,
                void* context) {
    auto* s = static_cast<Search*>(context);
    // A name cut short to the directory's limit can match both rules.
    for (const Leftover& l : s->found)
      if (l.name == name) return;
    // The flag tells which search is running, so a name that both match stays listed once, as a
    // save's file.
    s->found.push_back({name, pid, state, s->backup});
  };
  ChanbaseFindTemporaryFiles(path.c_str(), add, &search);
  // A killed --backup leaves its temporary file beside FILE too, which
  // only the next write of that backup removes.
  search.backup = true;
  ChanbaseFindTemporaryFiles((path + ".bak").c_str(), add, &search);
  std::sort(search.found.begin(), search.found.end(),
            [](const Leftover& a, const Leftover& b) { return a.name < b.name; });
  return search.found;
}

std::string DescribeLeftover(const std::string& path, const Leftover& l) {
  const chanbase_i18n::Args args = {{"name", Shown(l.name)},
                                    {"pid", std::to_string(l.pid)},
                                    {"backup", Shown(path + ".bak")},
                                    {"file", Shown(path)}};
  switch (l.state) {
    case CHANBASE_TEMPORARY_LEFTOVER:
      if (l.backup)
        return Tr(
            "{name} (process {pid}): a backup that did not finish; the "
            "next backup written as {backup} removes it",
            args);
      return Tr(
          "{name} (process {pid}): a save that did not finish; the next "
          "save of {file} removes it",
          args);
    case CHANBASE_TEMPORARY_IN_USE:
      if (l.backup)
        return Tr(
            "{name} (process {pid}): a backup that is still being "
            "written",
            args);
      return Tr(
          "{name} (process {pid}): a save that is still writing it; no "
          "save removes it while it does",
          args);
    // Any state other than the two above is worded as a lookalike.
    default:
      return Tr(
          "{name} (process {pid}): named like a save's temporary file, "
          "but no regular file of yours; no save removes it",
          args);
  }
}

}  // namespace chanbase_cli

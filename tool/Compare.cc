// The subcommands that compare: diff of two files, the duplicates of one.
#include <iostream>
#include <memory>

#include "Compare.h"
#include "Diff.h"
#include "EditSteps.h"
#include "Text.h"

namespace chanbase_cli {

int RunDiff(const std::string& pathA, const std::string& pathB) {
  // One database at a time in the library: A's records are copied out
  // before B replaces them.
  FileFacts facts;
  Database a, b;
  if (OpenDatabase(pathA, &facts, &a) != kExitOk) return kExitUnreadable;
  if (OpenDatabase(pathB, &facts, &b) != kExitOk) return kExitUnreadable;
  const std::vector<std::string> lines = DiffRecords(a, b);
  for (const std::string& line : lines) std::cout << line << '\n';
  return lines.empty() ? kExitOk : kExitFailed;
}

int RunDupes(const std::string& path) {
  FileFacts facts;
  Database db;
  const int rc = OpenDatabase(path, &facts, &db);
  if (rc != kExitOk) return rc;
  const std::vector<std::vector<int>> groups = DuplicateGroups(db);
  std::size_t repeats = 0;
  for (const std::vector<int>& group : groups) {
    const ProgNodeParam& first = db.progs()[static_cast<std::size_t>(group[0])];
    std::cout << Quoted(first) << " on transponder " << first.TPNodeID << ":";
    for (std::size_t k = 0; k < group.size(); ++k) {
      const ProgNodeParam& p = db.progs()[static_cast<std::size_t>(group[k])];
      std::cout << (k ? ", " : " ") << "program " << p.NodeID << " (index "
                << group[k] << ")";
    }
    std::cout << '\n';
    repeats += group.size() - 1;
  }
  if (groups.empty())
    std::cout << Shown(path) << ": no duplicates\n";
  else
    std::cout << Shown(path) << ": " << Plural(groups.size(), "group", "groups")
              << ", " << Plural(repeats, "program", "programs")
              << " that delete --duplicates would remove\n";
  return kExitOk;
}

}  // namespace chanbase_cli

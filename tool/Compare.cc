// The subcommands that compare: diff of two files, the duplicates of one.
#include "Compare.h"

#include <iostream>
#include <memory>

#include "Diff.h"
#include "EditSteps.h"
#include "ListEdits.h"
#include "Text.h"
#include "Translate.h"

namespace chanbase_cli {

using chanbase_i18n::Tr;
using chanbase_i18n::TrN;

// Differences give kExitFailed, so a file that does not open must give something else: each
// failure of OpenDatabase, including a load that itself returned kExitFailed, becomes
// kExitUnreadable here. facts is filled twice and not read in between, which is why one object
// serves both files.
int RunDiff(const std::string& pathA, const std::string& pathB, bool lists,
            NameEncoding encoding) {
  // One database at a time in the library: A's records are copied out
  // before B replaces them.
  FileFacts facts;
  Database a, b;
  if (OpenDatabase(pathA, &facts, &a) != kExitOk) return kExitUnreadable;
  if (OpenDatabase(pathB, &facts, &b) != kExitOk) return kExitUnreadable;
  if (lists) {
    const std::vector<ListEdit> edits = ListEdits(a, b, encoding);
    // These lines carry names read by the caller's encoding, so they pass through TerminalSafe
    // before they reach the terminal.
    for (const ListEdit& e : edits) std::cout << TerminalSafe(e.line) << '\n';
    return edits.empty() ? kExitOk : kExitFailed;
  }
  const std::vector<std::string> lines = DiffRecords(a, b);
  for (const std::string& line : lines) std::cout << line << '\n';
  return lines.empty() ? kExitOk : kExitFailed;
}

// Unlike RunDiff, hands the status of OpenDatabase on unchanged, and finding duplicates is no
// failure: the result is kExitOk with or without groups.
int RunDupes(const std::string& path) {
  FileFacts facts;
  Database db;
  const int rc = OpenDatabase(path, &facts, &db);
  if (rc != kExitOk) return rc;
  const std::vector<std::vector<int>> groups = DuplicateGroups(db);
  std::size_t repeats = 0;
  for (const std::vector<int>& group : groups) {
    // The first member lends its name and transponder to the whole line. Reading group[0] relies
    // on DuplicateGroups returning no empty group.
    const ProgNodeParam& first = db.progs()[static_cast<std::size_t>(group[0])];
    std::string programs;
    for (std::size_t k = 0; k < group.size(); ++k) {
      const ProgNodeParam& p = db.progs()[static_cast<std::size_t>(group[k])];
      programs += (k ? ", " : "") + Tr("program {id} (index {index})",
                                       {{"id", p.NodeID}, {"index", group[k]}});
    }
    std::cout << Tr("{name} on transponder {tp}: {programs}",
                    {{"name", Quoted(first)},
                     {"tp", first.TPNodeID},
                     {"programs", programs}})
              << '\n';
    // One program of each group stays, so groups of 3 and 2 programs count 2 + 1 = 3 repeats.
    repeats += group.size() - 1;
  }
  if (groups.empty())
    std::cout << Tr("{file}: no duplicates", {{"file", Shown(path)}}) << '\n';
  else
    std::cout << TrN("{file}: {groups}, {n} program that delete --duplicates "
                     "would remove",
                     "{file}: {groups}, {n} programs that delete --duplicates "
                     "would remove",
                     repeats,
                     {{"file", Shown(path)},
                      {"groups",
                       TrN("{n} group", "{n} groups", groups.size())}})
              << '\n';
  return kExitOk;
}

}  // namespace chanbase_cli

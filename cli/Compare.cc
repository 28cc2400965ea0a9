// The subcommands that compare: diff of two files, the duplicates of one.
#include <iostream>
#include <memory>

#include "Commands.h"
#include "Diff.h"
#include "EditSteps.h"
#include "Options.h"
#include "Text.h"

namespace chanbase_cli {

int RunDiff(const std::string& pathA, const std::string& pathB) {
  // One database at a time in the library: A's records are copied out
  // before B replaces them.
  FileFacts facts;
  Database a, b;
  // Both opens report failure as kExitUnreadable, whatever OpenDatabase returned, because
  // kExitFailed from this command means that the files differ.
  if (OpenDatabase(pathA, &facts, &a) != kExitOk) return kExitUnreadable;
  if (OpenDatabase(pathB, &facts, &b) != kExitOk) return kExitUnreadable;
  const std::vector<std::string> lines = DiffRecords(a, b);
  for (const std::string& line : lines) std::cout << line << '\n';
  return lines.empty() ? kExitOk : kExitFailed;
}

// Finding duplicates is no failure: the status is kExitOk with or without groups, and only a
// failed open returns another.
int RunDupes(const std::string& path) {
  FileFacts facts;
  Database db;
  const int rc = OpenDatabase(path, &facts, &db);
  if (rc != kExitOk) return rc;
  // A group holds indexes into db.progs() and must not be empty: group[0] supplies the heading,
  // and size() - 1 would wrap.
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
    // The first program of a group is the one that stays, so groups of 3 and 2 programs count 2 +
    // 1 = 3 repeats.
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

CommandRun DefineDiff(CommandForm* form) {
  form->about = "List the records that differ between two database files.";
  struct Args {
    std::string a, b;
  };
  // The form keeps raw pointers into Args, and the returned function shares its ownership, so the
  // strings live on after this call. A local Args would be gone before the parse writes to it.
  const auto a = std::make_shared<Args>();
  form->Argument("A", &a->a, "database file");
  form->Argument("B", &a->b, "database file");
  form->footer =
      "Records are matched by their bytes and those of their satellite and\n"
      "transponder, not by node ID, which every save renumbers; program\n"
      "numbers and references, which a save rewrites, are not compared.\n"
      "Each line names the kind, what happened (removed, added, renamed,\n"
      "changed with the byte offsets, moved), the visible index and the node\n"
      "ID (of A for what A holds, of B for what B holds). A move is reported\n"
      "for the records outside the longest run that keeps its order.\n"
      "Exit status: 0 the same records in the same order, 1 they differ, 2\n"
      "a file cannot be read.\n";
  return [a] { return RunDiff(a->a, a->b); };
}

CommandRun DefineDupes(CommandForm* form) {
  form->about = "List the programs with the same name on the same transponder.";
  const auto file = std::make_shared<std::string>();
  AddFileArgument(form, file.get());
  form->footer =
      "'chanbase delete FILE --duplicates' keeps the first of each group.\n";
  // The path is read when the command runs, not when it is defined, since the parse fills it in
  // between.
  return [file] { return RunDupes(*file); };
}

}  // namespace chanbase_cli

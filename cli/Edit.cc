// The subcommands that edit, and the one path every edit takes: load FILE,
// change it in memory through the exports, then save to -o OUT or, with
// --in-place, over FILE (after keeping a backup when asked), or with
// --dry-run report what the save would change and write nothing. Every
// argument is checked before the first change, so a refused edit writes
// nothing.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <system_error>

#include "Check.h"
#include "Commands.h"
#include "Diff.h"
#include "EditLock.h"
#include "Editing.h"
#include "Text.h"

namespace chanbase_cli {

// Only 1 takes the singular, so zero gives "0 programs".
std::string Plural(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

namespace {

// Settles where the save goes before anything is loaded. Contradictory options give
// kExitUnreadable, an existing OUT without --force gives kExitFailed, and *out is set only when
// there is a path to write.
int ChooseOutput(const EditTarget& t, std::string* out) {
  if (t.inPlace && !t.out.empty()) {
    PrintError("give either -o OUT or --in-place, not both");
    return kExitUnreadable;
  }
  if (!t.inPlace && t.out.empty()) {
    // *out stays empty here, which is fine because RunEdit turns to DryRun before it would use the
    // path.
    if (t.dryRun) return kExitOk;  // nothing is written anyway
    PrintError("give either -o OUT or --in-place");
    return kExitUnreadable;
  }
  if (t.backup && !t.inPlace) {
    PrintError("--backup keeps FILE before an in-place save; with -o OUT "
               "FILE stays as it is");
    return kExitUnreadable;
  }
  if (t.backup && t.backupSuffix.empty()) {
    PrintError("--backup= needs a suffix, such as --backup=.orig");
    return kExitUnreadable;
  }
  if (t.inPlace) {
    *out = t.file;
    return kExitOk;
  }
  // A link counts as a file even when it leads nowhere: the save would
  // replace it as surely as a file.
  std::error_code ec;
  if (std::filesystem::exists(std::filesystem::symlink_status(t.out, ec))) {
    // Compares the files themselves, not the spelling of their paths, so another path or a link to
    // FILE is caught too. It comes before the --force test: --force does not turn -o into an
    // in-place save.
    if (std::filesystem::equivalent(t.file, t.out, ec)) {
      PrintError(Shown(t.out) +
                 " is the input file; use --in-place to replace it");
      return kExitUnreadable;
    }
    if (!t.force) {
      PrintError(Shown(t.out) + " exists; add --force to replace it");
      return kExitFailed;
    }
  }
  *out = t.out;
  return kExitOk;
}

// Saves, then tells what the file holds and what the save dropped: a save
// consolidates the lists, and the tool never lets records vanish unsaid.
int SaveAndReport(Database& db, const std::string& out,
                  const std::string& done) {
  // Counted from the lists as the edit's own Refresh left them. A step that skipped that Refresh
  // would have its deleted records reported here as dropped by the save.
  const std::size_t tpsBefore = db.tps().size();
  const std::size_t progsBefore = db.progs().size();
  const int32_t result = SaveDBToFile(out.c_str());
  // Comes before the result is checked, because the save changes the library's lists and db has to
  // follow them.
  db.Refresh();
  if (result != RESULT_OK) {
    PrintError("cannot save " + Shown(out) + ": " + ExplainSave(result));
    return kExitFailed;
  }
  // Counts what reaches the file, not what the list holds. With 10 programs before the save, 8
  // after it and 7 of those of type 1 or 2, the report says 7 were written, 2 dropped and 1 stays
  // out.
  std::size_t written = 0;
  for (const ProgNodeParam& p : db.progs())
    written += p.ServiceType == 1 || p.ServiceType == 2;
  std::cout << done << '\n'
            << "wrote " << Shown(out) << ": "
            << Plural(db.sats().size(), "satellite", "satellites") << ", "
            << Plural(db.tps().size(), "transponder", "transponders") << ", "
            << Plural(written, "program", "programs")
            << "; node IDs now count 0, 1, 2, ... in list order\n";
  if (tpsBefore > db.tps().size())
    PrintError(
        "note: the save dropped " +
        Plural(tpsBefore - db.tps().size(), "transponder", "transponders") +
        " whose satellite is gone");
  if (progsBefore > db.progs().size())
    PrintError("note: the save dropped " +
               Plural(progsBefore - db.progs().size(), "program", "programs") +
               " whose satellite or transponder is gone");
  if (db.progs().size() > written) {
    const std::size_t n = db.progs().size() - written;
    PrintError("note: " + Plural(n, "program", "programs") +
               " of service types other than 1 and 2 " +
               (n == 1 ? "stays" : "stay") + " out of the file");
  }
  return kExitOk;
}

// What the edit would write: saved into a directory of its own, read back
// and compared with FILE as loaded, the way 'chanbase diff' compares.
int DryRun(const Database& loaded, const std::string& done) {
  // Runs after the edit has changed the library, so the save below writes the edited records,
  // while loaded still holds those from before the edit.
  std::string reason;
  const std::filesystem::path dir = PrivateDirectory(&reason);
  if (dir.empty()) {
    PrintError("dry run: nowhere to save to: " + reason);
    return kExitFailed;
  }
  const std::string path = (dir / "saved").string();
  const int32_t saved = SaveDBToFile(path.c_str());
  Database after;
  // Loading replaces what the library holds, so the edited database is gone from here on; the
  // comparison needs only the two copies. After a failed save nothing is loaded and the save's
  // code is carried along.
  const int32_t loaded_again = saved == RESULT_OK ? after.Load(path) : saved;
  std::error_code ec;
  // Removed before either result is looked at, so that the error returns below need no cleanup of
  // their own. A failed removal does not change the outcome.
  std::filesystem::remove_all(dir, ec);
  if (saved != RESULT_OK) {
    PrintError("dry run: cannot save: " + ExplainSave(saved));
    return kExitFailed;
  }
  if (loaded_again != RESULT_OK) {
    PrintError("dry run: cannot read back what the save wrote: " +
               ExplainLoad(loaded_again));
    return kExitFailed;
  }
  // Only the differences go to std::cout; the account of the edit goes through PrintError, which
  // keeps the two apart.
  for (const std::string& line : DiffRecords(loaded, after))
    std::cout << line << '\n';
  // What the edit did, a line each, as a real run prints it on stdout.
  std::size_t from = 0;
  // Prints each line that ends in a newline and leaves from at the start of the last one. For
  // "a\nb" the loop prints a, and b is left for the code below.
  for (std::size_t nl; (nl = done.find('\n', from)) != std::string::npos;
       from = nl + 1)
    PrintError("dry run: " + done.substr(from, nl - from));
  // A list ends the report: "nothing was written" goes on a line of its
  // own, not behind its last entry.
  if (done.compare(from, 2, "  ") == 0) {
    // An indented last line is taken for a list entry.
    PrintError("dry run: " + done.substr(from));
    PrintError("dry run: nothing was written");
  } else {
    PrintError("dry run: " + done.substr(from) + "; nothing was written");
  }
  return kExitOk;
}

// FILE as it was, beside it, once: a backup that a later edit replaced
// would keep no original at all.
int KeepBackup(const EditTarget& t) {
  const std::string backup = t.file + t.backupSuffix;
  std::error_code ec;
  // An existing backup counts as success, so a second edit with the same suffix goes ahead and the
  // first original survives.
  if (std::filesystem::exists(backup, ec)) {
    PrintError("note: " + Shown(backup) + " exists and is kept as it is");
    return kExitOk;
  }
  // copy_file without options refuses an existing target, so a file that turns up after the check
  // above is not overwritten either.
  if (!std::filesystem::copy_file(t.file, backup, ec)) {
    PrintError("cannot keep the original as " + Shown(backup) + ": " +
               ec.message() + "; nothing was written");
    return kExitFailed;
  }
  PrintError("kept the original as " + Shown(backup));
  return kExitOk;
}

}  // namespace

// The step gets a freshly loaded db and must either change the library, refresh db and fill *done,
// or print its reason and return another status. Any status but kExitOk ends the run before the
// backup and the save, so FILE stays as it was.
int RunEdit(const EditTarget& target, const EditStep& edit) {
  std::string out;
  int rc = ChooseOutput(target, &out);
  if (rc != kExitOk) return rc;
  // An in-place edit takes FILE's lock before the load and holds it over
  // the edit, the backup and the save: no other edit's save comes between
  // this one's load and its save.
  EditLock lock;
  // Only a run that will replace FILE needs the lock; a dry run and a save to OUT leave FILE
  // alone.
  if (target.inPlace && !target.dryRun &&
      (rc = lock.Acquire(target.file)) != kExitOk)
    return rc;
  FileFacts facts;
  Database db;
  if ((rc = OpenDatabase(target.file, &facts, &db)) != kExitOk) return rc;
  // A copy, not a reference: the step refreshes db, and DryRun needs the records from before that
  // to compare with.
  const Database loaded = db;
  std::string done;
  if ((rc = edit(db, &done)) != kExitOk) return rc;
  if (target.dryRun) return DryRun(loaded, done);
  // Kept after the edit, so a refused edit leaves no backup behind, and before the save, while
  // FILE still has its old contents. If the copy fails, the save does not happen.
  if (target.backup && (rc = KeepBackup(target)) != kExitOk) return rc;
  return SaveAndReport(db, out, done);
}

int ParseOrFail(const std::string& text, const char* what, int64_t* value) {
  if (ParseNumber(text, value)) return kExitOk;
  PrintError(std::string("bad ") + what + " '" + Shown(text) +
             "': not a number of up to 9 digits");
  return kExitUnreadable;
}

// Turns typed text into a satellite ID that a used record bears. Text that is no number gives
// kExitUnreadable and an unknown ID kExitFailed; *id is written only on success.
int ResolveSat(const Database& db, const std::string& text, int32_t* id) {
  int64_t v;
  int rc = ParseOrFail(text, "satellite ID", &v);
  if (rc != kExitOk) return rc;
  if (db.SatIndex(v) < 0) {
    PrintError("no satellite has ID " + std::to_string(v) +
               " (see: chanbase list FILE sats)");
    return kExitFailed;
  }
  *id = static_cast<int32_t>(v);
  return kExitOk;
}

// The same steps and statuses as ResolveSat, looked up among the transponders.
int ResolveTP(const Database& db, const std::string& text, int32_t* id) {
  int64_t v;
  int rc = ParseOrFail(text, "transponder ID", &v);
  if (rc != kExitOk) return rc;
  if (db.TPIndex(v) < 0) {
    PrintError("no transponder has ID " + std::to_string(v) +
               " (see: chanbase list FILE tps)");
    return kExitFailed;
  }
  *id = static_cast<int32_t>(v);
  return kExitOk;
}

int ResolveProg(const Database& db, const std::string& text, int* index) {
  int64_t v;
  int rc = ParseOrFail(text, "program ID", &v);
  if (rc != kExitOk) return rc;
  const std::vector<int> found = db.ProgIndexes(v);
  if (found.empty()) {
    PrintError("no program has ID " + std::to_string(v) +
               " (see: chanbase list FILE progs)");
    return kExitFailed;
  }
  *index = found[0];
  return kExitOk;
}

int ResolveProgs(const Database& db, const std::vector<std::string>& texts,
                 std::vector<int>* indexes) {
  // Indexes are appended in the order typed: 7 3 7 gives two entries, the index of 7 and then that
  // of 3. The first ID that fails ends the loop with the earlier ones already in *indexes, so
  // callers must drop the vector on failure.
  for (const std::string& t : texts) {
    int index;
    const int rc = ResolveProg(db, t, &index);
    if (rc != kExitOk) return rc;
    // An ID given twice names one program, and is counted once.
    if (std::find(indexes->begin(), indexes->end(), index) == indexes->end())
      indexes->push_back(index);
  }
  return kExitOk;
}

// Adds to the library's selection without clearing it first, and the sort, move or delete that
// follows acts on the whole selection. The indexes must come from db as last refreshed, since they
// are turned into node IDs through it.
int SelectProgs(const Database& db, const std::vector<int>& indexes) {
  for (int index : indexes) {
    const int32_t id = db.progs()[static_cast<std::size_t>(index)].NodeID;
    const int32_t result = SelectNode(LIST_PROG, id);
    if (result != RESULT_OK) {
      PrintError("cannot select program " + std::to_string(id) + ": " +
                 ExplainEdit(result));
      return kExitFailed;
    }
  }
  return kExitOk;
}

// For refusals during the edit step only: its "nothing was written" holds because the save comes
// after the step.
int Refused(const std::string& what, int32_t result) {
  PrintError(what + ": " + ExplainEdit(result) + "; nothing was written");
  return kExitFailed;
}

// Selects all the programs first and deletes them in one call, so no index shifts halfway. After
// the Refresh the caller's indexes point into the old list and must not be used again.
int DeletePrograms(Database& db, const std::vector<int>& indexes) {
  int rc = SelectProgs(db, indexes);
  if (rc != kExitOk) return rc;
  const int32_t result = DeleteSelectedNodes(LIST_PROG);
  if (result != RESULT_OK) return Refused("cannot delete the programs", result);
  db.Refresh();
  return kExitOk;
}

// Moves the programs at the given visible indexes to the front, in the given order. The indexes
// must be distinct and refer to db as it stands; db stays unrefreshed during the loop so that they
// keep their meaning, and now follows the library's order instead.
int PutInFront(Database& db, const std::vector<int>& order) {
  // Each program in turn goes to its place; those already there stay.
  std::vector<int32_t> now;
  for (const ProgNodeParam& p : db.progs()) now.push_back(p.NodeID);
  // With IDs 10, 11, 12 and order 2, 0, the first round moves 12 to place 0, giving 12, 10, 11.
  // The second round finds 10 at place 1 already and moves nothing.
  for (std::size_t k = 0; k < order.size(); ++k) {
    const int32_t id = db.progs()[static_cast<std::size_t>(order[k])].NodeID;
    if (now[k] == id) continue;
    int32_t result = SelectNode(LIST_PROG, id);
    if (result == RESULT_OK)
      result = MoveSelectedNodesToPositionByVisibleIndex(
          LIST_PROG, static_cast<int32_t>(k));
    if (result != RESULT_OK) {
      // The selection is dropped so that the program that could not be moved does not stay marked
      // for a later call.
      UnSelectAllNodes(LIST_PROG);
      return Refused("cannot move program " + std::to_string(id), result);
    }
    // Searching from k on is enough: the places before k hold programs already dealt with, and
    // with distinct indexes this one is not among them.
    now.erase(std::find(now.begin() + static_cast<std::ptrdiff_t>(k),
                        now.end(), id));
    now.insert(now.begin() + static_cast<std::ptrdiff_t>(k), id);
  }
  db.Refresh();
  return kExitOk;
}

namespace {

int ParseType(const std::string& text, int* type) {
  int64_t v;
  // ParseNumber lets no sign through, so a parsed type is never negative and DeleteStep can use -1
  // for "no type given".
  if (!ParseNumber(text, &v) || v > 255) {
    PrintError("bad service type '" + Shown(text) +
               "': not a number from 0 to 255");
    return kExitUnreadable;
  }
  *type = static_cast<int>(v);
  return kExitOk;
}

// Shell-style: * any run of bytes, ? one byte, [abc], [a-z] and [!abc] one
// of a set. A backslash is a byte like any other, as names show it (\\,
// \xNN); [*] and [?] match those two themselves.
bool GlobMatch(const char* g, const char* s) {
  // Walks pattern and text in step, and both must end together: News* matches "News 24", while
  // News alone does not.
  for (;;) {
    if (*g == '\0') return *s == '\0';
    if (*g == '*') {
      while (*g == '*') ++g;
      // A star at the end takes whatever is left, even nothing, so no search is needed.
      if (*g == '\0') return true;
      // Tries the rest of the pattern at each remaining position: *24 on "News 24" fails at
      // positions 0 to 4 and matches at 5. Running out of text is a failure, because the rest
      // starts with something that needs a byte.
      for (; *s != '\0'; ++s)
        if (GlobMatch(g, s)) return true;
      return false;
    }
    if (*s == '\0') return false;
    if (*g == '[') {
      const char* p = g + 1;
      // Both ! and ^ negate the set.
      const bool negate = *p == '!' || *p == '^';
      if (negate) ++p;
      bool hit = false;
      bool first = true;
      // A closing bracket in first place is a member, not the end: []x] matches ] or x.
      while (*p != '\0' && (*p != ']' || first)) {
        // A hyphen makes a range only with an end behind it, so [a-] matches a or the hyphen. The
        // bounds are compared as unsigned char, which keeps bytes from 0x80 up above the ASCII
        // ones where char is signed.
        if (p[1] == '-' && p[2] != ']' && p[2] != '\0') {
          hit |= static_cast<unsigned char>(*s) >=
                     static_cast<unsigned char>(p[0]) &&
                 static_cast<unsigned char>(*s) <=
                     static_cast<unsigned char>(p[2]);
          p += 3;
        } else {
          hit |= *p == *s;
          ++p;
        }
        first = false;
      }
      if (*p == ']') {
        // Refuses a byte outside a plain set and a byte inside a negated one: for b, [abc] goes on
        // and [!abc] fails.
        if (hit == negate) return false;
        g = p + 1;
        ++s;
        continue;
      }
      // No closing bracket: the [ is a byte of its own.
    } else if (*g != '?' && *g != *s) {
      return false;
    }
    ++g;
    ++s;
  }
}

}  // namespace

// Groups programs that share transponder and name bytes. Indexes rise within a group, so its first
// entry is the earliest program, and groups come in the order of their first members. For names A,
// B, A, B, A on one transponder the result is 0, 2, 4 and 1, 3.
std::vector<std::vector<int>> DuplicateGroups(const Database& db) {
  std::map<std::pair<int32_t, std::string>, std::vector<int>> byKey;
  // The map orders its keys by value, so the order of first appearance is kept separately.
  std::vector<std::pair<int32_t, std::string>> firstSeen;
  for (std::size_t i = 0; i < db.progs().size(); ++i) {
    const ProgNodeParam& p = db.progs()[i];
    // The transponder is part of the key: the same name on two transponders is no duplicate.
    auto key = std::make_pair(int32_t{p.TPNodeID}, NameBytes(p));
    std::vector<int>& group = byKey[key];
    if (group.empty()) firstSeen.push_back(key);
    group.push_back(static_cast<int>(i));
  }
  std::vector<std::vector<int>> out;
  for (const auto& key : firstSeen)
    if (byKey[key].size() > 1) out.push_back(byKey[key]);
  return out;
}

// The step runs later, inside RunEdit, so it holds its own copy of the arguments. It selects the
// programs of one satellite, or all of them without --sat, and has the library sort that
// selection.
EditStep SortStep(const EditArgs& a) {
  return [a](Database& db, std::string* done) {
    static const std::map<std::string, int32_t> kKeys = {
        {"id", SORT_BY_NODEID},
        {"name", SORT_BY_NAME},
        {"tp", SORT_BY_TP},
        {"sat", SORT_BY_SAT},
        {"flag", SORT_BY_FLAG_BIT6}};
    int rc;
    // -1 stands for no satellite given; ResolveSat never yields it, since typed IDs have no sign.
    int32_t satId = -1;
    if (!a.sat.empty() && (rc = ResolveSat(db, a.sat, &satId)) != kExitOk)
      return rc;
    std::vector<int> chosen;
    for (std::size_t i = 0; i < db.progs().size(); ++i)
      if (satId < 0 || db.progs()[i].SatNodeID == satId)
        chosen.push_back(static_cast<int>(i));
    if (chosen.empty()) {
      PrintError(satId < 0 ? std::string("no programs to sort")
                           : "satellite " + std::to_string(satId) +
                                 " has no programs to sort");
      // The casts give each return the same type as rc, which a lambda without a declared return
      // type requires.
      return static_cast<int>(kExitFailed);
    }
    if ((rc = SelectProgs(db, chosen)) != kExitOk) return rc;
    // at() throws for a key outside the map, so a.key must be one of these five names by the time
    // the step runs.
    const int32_t result = SortSelected(LIST_PROG, kKeys.at(a.key));
    if (result != RESULT_OK) return Refused("cannot sort", result);
    db.Refresh();
    *done = "sorted " + Plural(chosen.size(), "program", "programs") +
            " by " + a.key;
    return static_cast<int>(kExitOk);
  };
}

// Has four ways to delete: by filter or as duplicates, a satellite with all it owns, a transponder
// with its programs, or programs by ID. Each looks up its IDs before the first change to the
// library.
EditStep DeleteStep(const EditArgs& a) {
  return [a](Database& db, std::string* done) -> int {
    const bool filter = !a.type.empty() || !a.glob.empty();
    // --sat and --tp count as modes only when they stand without filters and --duplicates;
    // otherwise they narrow the scope. So --sat 3 --type 2 counts 1 and deletes programs of type 2
    // on satellite 3, while --sat 3 --tp 4 counts 2 and is refused.
    const int modes = !a.progs.empty() + a.duplicates + filter +
                      (!filter && !a.duplicates && !a.sat.empty()) +
                      (!filter && !a.duplicates && !a.tp.empty());
    if (modes != 1 ||
        (!a.progs.empty() && (!a.sat.empty() || !a.tp.empty())) ||
        (a.duplicates && filter)) {
      PrintError(
          "give exactly one of --sat, --tp, --prog and --duplicates, or the "
          "filters --type and --name (with --sat or --tp at most)");
      return kExitUnreadable;
    }
    int rc;
    if (filter || a.duplicates) {
      // -1 in any of these three means that the condition was not given and lets every program
      // pass.
      int type = -1;
      int32_t satId = -1, tpId = -1;
      if (!a.type.empty() && (rc = ParseType(a.type, &type)) != kExitOk)
        return rc;
      if (!a.sat.empty() && (rc = ResolveSat(db, a.sat, &satId)) != kExitOk)
        return rc;
      if (!a.tp.empty() && (rc = ResolveTP(db, a.tp, &tpId)) != kExitOk)
        return rc;
      auto inScope = [&](const ProgNodeParam& p) {
        return (satId < 0 || p.SatNodeID == satId) &&
               (tpId < 0 || p.TPNodeID == tpId);
      };
      std::vector<int> gone;
      if (a.duplicates) {
        // Starts at 1 to keep the first of each group. Groups are formed over the whole list and
        // only the repeats are tested for scope, so a repeat goes even if the program it repeats
        // is out of scope.
        for (const std::vector<int>& group : DuplicateGroups(db))
          for (std::size_t k = 1; k < group.size(); ++k)
            if (inScope(db.progs()[static_cast<std::size_t>(group[k])]))
              gone.push_back(group[k]);
        // Groups can interleave: 0, 2, 4 and 1, 3 leave 2, 4, 3, which this puts back into list
        // order.
        std::sort(gone.begin(), gone.end());
      } else {
        for (std::size_t i = 0; i < db.progs().size(); ++i) {
          const ProgNodeParam& p = db.progs()[i];
          // All conditions given must hold. The pattern is matched against the name as ProgName
          // renders it in the chosen encoding, not against the raw bytes of the record.
          if (inScope(p) && (type < 0 || p.ServiceType == type) &&
              (a.glob.empty() ||
               GlobMatch(a.glob.c_str(),
                         ProgName(p, nullptr, a.encoding).c_str())))
            gone.push_back(static_cast<int>(i));
        }
      }
      if (gone.empty()) {
        PrintError(a.duplicates ? "no duplicates to delete"
                                : "no program matches; nothing to delete");
        return kExitFailed;
      }
      if ((rc = DeletePrograms(db, gone)) != kExitOk) return rc;
      *done = "deleted " + Plural(gone.size(), "program", "programs") +
              (a.duplicates ? ", each the repeat of an earlier one" : "");
      return kExitOk;
    }
    if (!a.sat.empty()) {
      int32_t id;
      if ((rc = ResolveSat(db, a.sat, &id)) != kExitOk) return rc;
      // Counted before the deletion, for the report: after the Refresh nothing in db refers to
      // this satellite any more.
      const std::size_t tps = db.TPsOfSat(id), ps = db.ProgsOfSat(id);
      // Programs first, then transponders, then the satellite: no record is
      // ever left naming an owner that is already gone.
      int32_t result = DeleteNodesOfSat(LIST_PROG, id);
      // Each call runs only if the one before it succeeded. After a refusal halfway the library is
      // left partly changed, but RunEdit then ends without a save.
      if (result == RESULT_OK) result = DeleteNodesOfSat(LIST_TP, id);
      if (result == RESULT_OK) result = SelectNode(LIST_SAT, id);
      if (result == RESULT_OK) result = DeleteSelectedNodes(LIST_SAT);
      if (result != RESULT_OK)
        return Refused("cannot delete the satellite", result);
      db.Refresh();
      *done = "deleted satellite " + std::to_string(id) + " with " +
              Plural(tps, "transponder", "transponders") + " and " +
              Plural(ps, "program", "programs");
      return kExitOk;
    }
    if (!a.tp.empty()) {
      int32_t id;
      if ((rc = ResolveTP(db, a.tp, &id)) != kExitOk) return rc;
      // Taken first for the same reason as the satellite's counts, and the programs again go
      // before their owner.
      const std::size_t ps = db.ProgsOfTP(id);
      int32_t result = DeleteNodesOfTP(LIST_PROG, id);
      if (result == RESULT_OK) result = SelectNode(LIST_TP, id);
      if (result == RESULT_OK) result = DeleteSelectedNodes(LIST_TP);
      if (result != RESULT_OK)
        return Refused("cannot delete the transponder", result);
      db.Refresh();
      *done = "deleted transponder " + std::to_string(id) + " with " +
              Plural(ps, "program", "programs");
      return kExitOk;
    }
    std::vector<int> indexes;
    if ((rc = ResolveProgs(db, a.progs, &indexes)) != kExitOk) return rc;
    // The report uses the difference in list size, so it tells how many programs really went.
    const std::size_t before = db.progs().size();
    if ((rc = DeletePrograms(db, indexes)) != kExitOk) return rc;
    *done = "deleted " +
            Plural(before - db.progs().size(), "program", "programs");
    return kExitOk;
  };
}

EditStep MoveStep(const EditArgs& a) {
  return [a](Database& db, std::string* done) -> int {
    // Equal emptiness means that both were given or neither.
    if (a.toId.empty() == a.toIndex.empty()) {
      PrintError("give exactly one of --to and --to-index");
      return kExitUnreadable;
    }
    std::vector<int> indexes;
    int rc;
    // The programs and the target are all resolved before anything is selected, so a bad ID or
    // index leaves the library untouched.
    if ((rc = ResolveProgs(db, a.progs, &indexes)) != kExitOk) return rc;
    int32_t targetId = 0;
    int64_t targetIndex = -1;
    if (!a.toId.empty()) {
      int index;
      if ((rc = ResolveProg(db, a.toId, &index)) != kExitOk) return rc;
      targetId = db.progs()[static_cast<std::size_t>(index)].NodeID;
    } else {
      if ((rc = ParseOrFail(a.toIndex, "index", &targetIndex)) != kExitOk)
        return rc;
      // With 10 programs the last index accepted is 9. The bound also keeps the later cast to
      // int32_t within range.
      if (targetIndex >= static_cast<int64_t>(db.progs().size())) {
        PrintError("index " + std::to_string(targetIndex) +
                   " is behind the last program, index " +
                   std::to_string(db.progs().size() - 1));
        return kExitFailed;
      }
    }
    if ((rc = SelectProgs(db, indexes)) != kExitOk) return rc;
    // The move by index and the move by ID both act on the selection made just above; only the way
    // the target is named differs.
    const int32_t result =
        a.toId.empty() ? MoveSelectedNodesToPositionByVisibleIndex(
                             LIST_PROG, static_cast<int32_t>(targetIndex))
                       : MoveSelectedNodesToPositionByID(LIST_PROG, targetId);
    if (result != RESULT_OK)
      return Refused("cannot move the programs", result);
    db.Refresh();
    *done = "moved " + Plural(indexes.size(), "program", "programs") +
            " to " +
            (a.toId.empty() ? "index " + a.toIndex : "program " + a.toId);
    return kExitOk;
  };
}

EditStep RenameStep(const EditArgs& a) {
  return [a](Database& db, std::string* done) -> int {
    // The grammar first: a name refused says so before the program is
    // looked up.
    TypedName name = ParseTypedName(a.name, a.encoding);
    if (!name.ok()) {
      PrintError(name.problem);
      return kExitUnreadable;
    }
    int index, rc;
    if ((rc = ResolveProg(db, a.prog, &index)) != kExitOk) return rc;
    // A copy of the whole record, because UpdateNodeParam takes a whole one: the fields not
    // touched here go back as they were, and NodeID still names the program.
    ProgNodeParam rec = db.progs()[static_cast<std::size_t>(index)];
    // Parsed a second time because the program's present name, which this call also takes, is
    // known only after the lookup.
    if (a.encoding == NameEncoding::kAuto)
      name = ParseTypedName(a.name, a.encoding, NameBytes(rec));
    // Taken before the new bytes go into rec, or the report would show the new name twice.
    const std::string old = Quoted(rec, a.encoding);
    // Only the name and its NUL: the bytes behind it are the receiver's.
    std::memcpy(rec.Name, name.bytes.data(), name.bytes.size());
    // Relies on the parsed name being shorter than the Name field, so that the NUL still falls
    // inside it.
    rec.Name[name.bytes.size()] = '\0';
    const int32_t result = UpdateNodeParam(LIST_PROG, &rec);
    if (result != RESULT_OK) return Refused("cannot rename", result);
    db.Refresh();
    *done = "renamed program " + std::to_string(rec.NodeID) + " " + old +
            " to " + Quoted(rec, a.encoding);
    return kExitOk;
  };
}

}  // namespace chanbase_cli

// The subcommands that edit: each loads FILE, changes it in memory through
// the exports and saves to -o OUT or, with --in-place, over FILE. Every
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
#include "EditLock.h"
#include "Text.h"

namespace chanbase_cli {

namespace {

std::string Quoted(const ProgNodeParam& p) { return "\"" + ProgName(p) + "\""; }

int ChooseOutput(const EditTarget& t, std::string* out) {
  if (t.inPlace == !t.out.empty()) {
    PrintError("give either -o OUT or --in-place");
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
    if (std::filesystem::equivalent(t.file, t.out, ec)) {
      PrintError(Shown(t.out) + " is the input file; use --in-place to replace it");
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

// Chooses the output, then loads FILE. Every edit starts here. An in-place
// edit first takes FILE's lock, which it holds until the tool exits: over the
// load, the edit and the save, so that no other edit's save comes between.
int Begin(const EditTarget& t, std::string* out, Database* db) {
  int rc = ChooseOutput(t, out);
  if (rc != kExitOk) return rc;
  if (t.inPlace) {
    static EditLock lock;
    if ((rc = lock.Acquire(t.file)) != kExitOk) return rc;
  }
  FileFacts facts;
  return OpenDatabase(t.file, &facts, db);
}

std::string Plural(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Saves, then tells what the file holds and what the save dropped: a save
// consolidates the lists, and the tool never lets records vanish unsaid.
int SaveAndReport(Database& db, const std::string& out,
                  const std::string& done) {
  const std::size_t tpsBefore = db.tps().size();
  const std::size_t progsBefore = db.progs().size();
  const int32_t result = SaveDBToFile(out.c_str());
  db.Refresh();
  if (result != RESULT_OK) {
    PrintError("cannot save " + Shown(out) + ": " + ExplainSave(result));
    return kExitFailed;
  }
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

int ParseOrFail(const std::string& text, const char* what, int64_t* value) {
  if (ParseNumber(text, value)) return kExitOk;
  PrintError(std::string("bad ") + what + " '" + Shown(text) +
             "': not a number of up to 9 digits");
  return kExitUnreadable;
}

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

int CheckAddressable(const Database& db, int index) {
  if (db.Addressable(index)) return kExitOk;
  const ProgNodeParam& p = db.progs()[static_cast<std::size_t>(index)];
  PrintError("program " + std::to_string(p.NodeID) + " " + Quoted(p) +
             " shares its node ID with another program or a free slot, so "
             "the library cannot address it alone (see: chanbase check FILE)");
  return kExitFailed;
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
  return CheckAddressable(db, found[0]);
}

int ResolveProgs(const Database& db, const std::vector<std::string>& texts,
                 std::vector<int>* indexes) {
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

int Refused(const std::string& what, int32_t result) {
  PrintError(what + ": " + ExplainEdit(result) + "; nothing was written");
  return kExitFailed;
}

}  // namespace

int RunSort(const EditTarget& target, const std::string& key,
            const std::string& sat) {
  static const std::map<std::string, int32_t> kKeys = {
      {"id", SORT_BY_NODEID},
      {"name", SORT_BY_NAME},
      {"tp", SORT_BY_TP},
      {"sat", SORT_BY_SAT},
      {"flag", SORT_BY_FLAG_BIT6}};
  std::string out;
  Database db;
  int rc = Begin(target, &out, &db);
  if (rc != kExitOk) return rc;
  int32_t satId = -1;
  if (!sat.empty() && (rc = ResolveSat(db, sat, &satId)) != kExitOk) return rc;

  std::vector<int> chosen;
  for (std::size_t i = 0; i < db.progs().size(); ++i)
    if (satId < 0 || db.progs()[i].SatNodeID == satId)
      chosen.push_back(static_cast<int>(i));
  if (chosen.empty()) {
    PrintError(satId < 0 ? std::string("no programs to sort")
                         : "satellite " + std::to_string(satId) +
                               " has no programs to sort");
    return kExitFailed;
  }
  for (int index : chosen)
    if ((rc = CheckAddressable(db, index)) != kExitOk) return rc;
  if ((rc = SelectProgs(db, chosen)) != kExitOk) return rc;
  const int32_t result = SortSelected(LIST_PROG, kKeys.at(key));
  if (result != RESULT_OK) return Refused("cannot sort", result);
  return SaveAndReport(
      db, out,
      "sorted " + Plural(chosen.size(), "program", "programs") + " by " + key);
}

int RunDelete(const EditTarget& target, const std::string& sat,
              const std::string& tp, const std::vector<std::string>& progs) {
  if (!sat.empty() + !tp.empty() + !progs.empty() != 1) {
    PrintError("give exactly one of --sat, --tp and --prog");
    return kExitUnreadable;
  }
  std::string out;
  Database db;
  int rc = Begin(target, &out, &db);
  if (rc != kExitOk) return rc;

  if (!sat.empty()) {
    int32_t id;
    if ((rc = ResolveSat(db, sat, &id)) != kExitOk) return rc;
    const std::size_t tps = db.TPsOfSat(id), ps = db.ProgsOfSat(id);
    // Programs first, then transponders, then the satellite: no record is
    // ever left naming an owner that is already gone.
    int32_t result = DeleteNodesOfSat(LIST_PROG, id);
    if (result == RESULT_OK) result = DeleteNodesOfSat(LIST_TP, id);
    if (result == RESULT_OK) result = SelectNode(LIST_SAT, id);
    if (result == RESULT_OK) result = DeleteSelectedNodes(LIST_SAT);
    if (result != RESULT_OK)
      return Refused("cannot delete the satellite", result);
    db.Refresh();
    return SaveAndReport(db, out,
                         "deleted satellite " + std::to_string(id) + " with " +
                             Plural(tps, "transponder", "transponders") +
                             " and " + Plural(ps, "program", "programs"));
  }
  if (!tp.empty()) {
    int32_t id;
    if ((rc = ResolveTP(db, tp, &id)) != kExitOk) return rc;
    const std::size_t ps = db.ProgsOfTP(id);
    int32_t result = DeleteNodesOfTP(LIST_PROG, id);
    if (result == RESULT_OK) result = SelectNode(LIST_TP, id);
    if (result == RESULT_OK) result = DeleteSelectedNodes(LIST_TP);
    if (result != RESULT_OK)
      return Refused("cannot delete the transponder", result);
    db.Refresh();
    return SaveAndReport(db, out,
                         "deleted transponder " + std::to_string(id) +
                             " with " + Plural(ps, "program", "programs"));
  }
  std::vector<int> indexes;
  if ((rc = ResolveProgs(db, progs, &indexes)) != kExitOk) return rc;
  if ((rc = SelectProgs(db, indexes)) != kExitOk) return rc;
  const int32_t result = DeleteSelectedNodes(LIST_PROG);
  if (result != RESULT_OK) return Refused("cannot delete the programs", result);
  const std::size_t before = db.progs().size();
  db.Refresh();
  return SaveAndReport(
      db, out,
      "deleted " + Plural(before - db.progs().size(), "program", "programs"));
}

int RunMove(const EditTarget& target, const std::vector<std::string>& progs,
            const std::string& toId, const std::string& toIndex) {
  if (toId.empty() == toIndex.empty()) {
    PrintError("give exactly one of --to and --to-index");
    return kExitUnreadable;
  }
  std::string out;
  Database db;
  int rc = Begin(target, &out, &db);
  if (rc != kExitOk) return rc;
  std::vector<int> indexes;
  if ((rc = ResolveProgs(db, progs, &indexes)) != kExitOk) return rc;

  int32_t targetId = 0;
  int64_t targetIndex = -1;
  if (!toId.empty()) {
    int index;
    if ((rc = ResolveProg(db, toId, &index)) != kExitOk) return rc;
    targetId = db.progs()[static_cast<std::size_t>(index)].NodeID;
  } else {
    if ((rc = ParseOrFail(toIndex, "index", &targetIndex)) != kExitOk)
      return rc;
    if (targetIndex >= static_cast<int64_t>(db.progs().size())) {
      PrintError("index " + std::to_string(targetIndex) +
                 " is behind the last program, index " +
                 std::to_string(db.progs().size() - 1));
      return kExitFailed;
    }
  }

  if ((rc = SelectProgs(db, indexes)) != kExitOk) return rc;
  const int32_t result =
      toId.empty() ? MoveSelectedNodesToPositionByVisibleIndex(
                         LIST_PROG, static_cast<int32_t>(targetIndex))
                   : MoveSelectedNodesToPositionByID(LIST_PROG, targetId);
  if (result != RESULT_OK) return Refused("cannot move the programs", result);
  db.Refresh();
  return SaveAndReport(
      db, out,
      "moved " + Plural(indexes.size(), "program", "programs") + " to " +
          (toId.empty() ? "index " + toIndex : "program " + toId));
}

int RunRename(const EditTarget& target, const std::string& prog,
              const std::string& name) {
  constexpr std::size_t kMax = CHANBASE_PROG_NAME_SIZE - 1;
  if (name.empty()) {
    PrintError("the new name is empty");
    return kExitUnreadable;
  }
  if (name.size() > kMax) {
    PrintError("the new name is " + std::to_string(name.size()) +
               " bytes long; the field holds " + std::to_string(kMax) +
               " bytes and its NUL");
    return kExitUnreadable;
  }
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7F) {
      PrintError("the new name \"" + Shown(name) +
                 "\" holds a control character");
      return kExitUnreadable;
    }
  }
  std::string out;
  Database db;
  int rc = Begin(target, &out, &db);
  if (rc != kExitOk) return rc;
  int index;
  if ((rc = ResolveProg(db, prog, &index)) != kExitOk) return rc;

  ProgNodeParam rec = db.progs()[static_cast<std::size_t>(index)];
  const std::string old = Quoted(rec);
  // Only the name and its NUL: the bytes behind it are the receiver's.
  std::memcpy(rec.Name, name.data(), name.size());
  rec.Name[name.size()] = '\0';
  const int32_t result = UpdateNodeParam(LIST_PROG, &rec);
  if (result != RESULT_OK) return Refused("cannot rename", result);
  db.Refresh();
  return SaveAndReport(db, out,
                       "renamed program " + std::to_string(rec.NodeID) + " " +
                           old + " to " + Quoted(rec));
}

}  // namespace chanbase_cli

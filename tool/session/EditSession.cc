#include "EditSession.h"

#include <filesystem>
#include <iostream>
#include <optional>
#include <system_error>

#include "Backup.h"
#include "Console.h"
#include "Diff.h"
#include "EditLock.h"
#include "PrivateDirectory.h"
#include "SaveEffects.h"
#include "Text.h"
#include "Translate.h"

namespace chanbase_cli {

using chanbase_i18n::Tr;
using chanbase_i18n::TrN;

namespace {

int ChooseOutput(const EditTarget& t, std::string* out) {
  if (t.inPlace && !t.out.empty()) {
    PrintError(Tr("give either -o OUT or --in-place, not both"));
    return kExitUnreadable;
  }
  if (!t.inPlace && t.out.empty()) {
    if (t.dryRun) return kExitOk;  // nothing is written anyway
    PrintError(Tr("give either -o OUT or --in-place"));
    return kExitUnreadable;
  }
  if (t.backup && !t.inPlace) {
    PrintError(
        Tr("--backup keeps FILE before an in-place save; with -o OUT "
           "FILE stays as it is"));
    return kExitUnreadable;
  }
  if (t.backup) {
    const int rc = CheckBackup(t.file, t.backupSuffix);
    if (rc != kExitOk) return rc;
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
      PrintError(Tr("{file} is the input file; use --in-place to replace it",
                    {{"file", Shown(t.out)}}));
      return kExitUnreadable;
    }
    if (!t.force) {
      PrintError(Tr("{file} exists; add --force to replace it",
                    {{"file", Shown(t.out)}}));
      return kExitFailed;
    }
  }
  *out = t.out;
  return kExitOk;
}

// What a save does beyond the edit, told alike by the save itself and by
// a dry run: the records it drops or leaves out, and the programs it puts
// elsewhere than the list has them.
void NoteSaveEffects(const SaveEffects& effects) {
  if (effects.tpsDropped > 0)
    PrintError(
        TrN("note: the save dropped {n} transponder whose satellite "
            "is gone",
            "note: the save dropped {n} transponders whose satellite "
            "is gone",
            effects.tpsDropped));
  if (effects.progsDropped > 0)
    PrintError(
        TrN("note: the save dropped {n} program whose satellite or "
            "transponder is gone",
            "note: the save dropped {n} programs whose satellite or "
            "transponder is gone",
            effects.progsDropped));
  if (effects.progsLeftOut > 0) {
    PrintError(
        TrN("note: {n} program of service types other than 1 and 2 "
            "stays out of the file",
            "note: {n} programs of service types other than 1 and 2 "
            "stay out of the file",
            effects.progsLeftOut));
  }
  if (effects.progsMoved > 0)
    PrintError(
        TrN("note: the save puts {n} program at other indexes than "
            "the list has them: it writes the programs of service "
            "type 1 first, then those of type 2, and no others",
            "note: the save puts {n} programs at other indexes than "
            "the list has them: it writes the programs of service "
            "type 1 first, then those of type 2, and no others",
            effects.progsMoved));
}

// Saves, then tells what the file holds and what the save dropped: a save
// consolidates the lists, and the tool never lets records vanish unsaid.
int SaveAndReport(Database& db, const std::string& out,
                  const std::string& done) {
  const SaveEffects effects = EffectsOfSave(db);
  const int32_t result = SaveDBToFile(out.c_str());
  db.Refresh();
  if (result != RESULT_OK) {
    PrintError(Tr("cannot save {file}: {reason}",
                  {{"file", Shown(out)}, {"reason", ExplainSave(result)}}));
    return kExitFailed;
  }
  // The library keeps the programs the file leaves out.
  const std::size_t written = db.progs().size() - effects.progsLeftOut;
  std::cout << done << '\n'
            << Tr("wrote {file}: {satellites}, {transponders}, {programs}; "
                  "node IDs now count 0, 1, 2, ... in list order",
                  {{"file", Shown(out)},
                   {"satellites",
                    TrN("{n} satellite", "{n} satellites", db.sats().size())},
                   {"transponders", TrN("{n} transponder", "{n} transponders",
                                        db.tps().size())},
                   {"programs", TrN("{n} program", "{n} programs", written)}})
            << '\n';
  NoteSaveEffects(effects);
  return kExitOk;
}

}  // namespace

int SaveAndReadBack(Database* after, const std::string& prefix) {
  // prefix is a pattern around the {line}, or empty.
  auto say = [&](const std::string& line) {
    PrintError(prefix.empty()
                   ? line
                   : chanbase_i18n::Fill(prefix.c_str(), {{"line", line}}));
  };
  std::string reason;
  const std::filesystem::path dir = PrivateDirectory(&reason);
  if (dir.empty()) {
    say(Tr("nowhere to save to: {reason}", {{"reason", reason}}));
    return kExitFailed;
  }
  const std::string path = (dir / "saved").string();
  const int32_t saved = SaveDBToFile(path.c_str());
  const int32_t loaded_again = saved == RESULT_OK ? after->Load(path) : saved;
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  if (saved != RESULT_OK) {
    say(Tr("cannot save: {reason}", {{"reason", ExplainSave(saved)}}));
    return kExitFailed;
  }
  if (loaded_again != RESULT_OK) {
    say(Tr("cannot read back what the save wrote: {reason}",
           {{"reason", ExplainLoad(loaded_again)}}));
    return kExitFailed;
  }
  return kExitOk;
}

namespace {

// What the edit would write: saved into a directory of its own, read back
// and compared with FILE as loaded, the way 'chanbase diff' compares.
int DryRun(const Database& loaded, const Database& edited,
           const std::string& done) {
  const SaveEffects effects = EffectsOfSave(edited);
  Database after;
  if (SaveAndReadBack(&after, Tr("dry run: {line}")) != kExitOk)
    return kExitFailed;
  for (const std::string& line : DiffRecords(loaded, after))
    std::cout << line << '\n';
  NoteSaveEffects(effects);
  // What the edit did, a line each, as a real run prints it on stdout.
  std::size_t from = 0;
  for (std::size_t nl; (nl = done.find('\n', from)) != std::string::npos;
       from = nl + 1)
    PrintError(Tr("dry run: {line}", {{"line", done.substr(from, nl - from)}}));
  // A list or a whole sentence ends the report: "nothing was written" goes
  // on a line of its own, not behind its last entry or its full stop.
  if (done.compare(from, 2, "  ") == 0 ||
      (done.size() > from && done.back() == '.')) {
    PrintError(Tr("dry run: {line}", {{"line", done.substr(from)}}));
    PrintError(Tr("dry run: nothing was written"));
  } else {
    PrintError(Tr("dry run: {line}; nothing was written",
                  {{"line", done.substr(from)}}));
  }
  return kExitOk;
}

void ClearSelections() {
  for (const int32_t kind : {LIST_SAT, LIST_TP, LIST_PROG})
    UnSelectAllNodes(kind);
}

}  // namespace

int RunEdit(const EditTarget& target, const EditStep& edit) {
  if (target.held != nullptr) {
    // A host's selection is its own: an edit that selects must not sweep
    // it in, and leaves none of its own behind, refused or not.
    ClearSelections();
    Database db;
    db.Refresh();
    const int rc = edit(db, target.held);
    ClearSelections();
    return rc;
  }
  std::string out;
  int rc = ChooseOutput(target, &out);
  if (rc != kExitOk) return rc;
  // An in-place edit takes FILE's lock before the load and holds it over
  // the edit, the backup and the save: no other edit's save comes between
  // this one's load and its save.
  EditLock lock;
  if (target.inPlace && !target.dryRun &&
      (rc = lock.Acquire(target.file)) != kExitOk)
    return rc;
  FileFacts facts;
  Database db;
  if ((rc = OpenDatabase(target.file, &facts, &db)) != kExitOk) return rc;
  // Only a dry run compares with the file as loaded; a copy of every
  // record and index is a good part of a small edit's time.
  std::optional<Database> loaded;
  if (target.dryRun) loaded.emplace(db);
  std::string done;
  if ((rc = edit(db, &done)) != kExitOk) return rc;
  if (target.dryRun) return DryRun(*loaded, db, done);
  if (target.backup &&
      (rc = KeepBackup(target.file, target.backupSuffix)) != kExitOk)
    return rc;
  return SaveAndReport(db, out, done);
}

}  // namespace chanbase_cli

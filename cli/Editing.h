// What the editing commands share: the one path from FILE through the edit
// to the save (or the dry run's report), and the lookups and selections
// every edit makes before it changes anything.
#ifndef CHANBASE_CLI_EDITING_H_
#define CHANBASE_CLI_EDITING_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Commands.h"
#include "Database.h"

namespace chanbase_cli {

// One edit of the loaded database: kExitOk with *done set to the line that
// tells what it did, or the exit status after the reason was printed. An
// edit checks every argument before its first change.
using EditStep = std::function<int(Database& db, std::string* done)>;

// Checks the output options, loads target.file, runs the edit and saves it
// (after keeping the backup, when asked), or with target.dryRun prints what
// the save would change, as 'chanbase diff' prints it, and writes nothing.
int RunEdit(const EditTarget& target, const EditStep& edit);

std::string Plural(std::size_t n, const char* one, const char* many);
std::string Shown(const std::string& text);

int ParseOrFail(const std::string& text, const char* what, int64_t* value);
int ResolveSat(const Database& db, const std::string& text, int32_t* id);
int ResolveTP(const Database& db, const std::string& text, int32_t* id);
// The visible index of the program with that ID.
int ResolveProg(const Database& db, const std::string& text, int* index);
int SelectProgs(const Database& db, const std::vector<int>& indexes);
// Prints why the library refused an edit; kExitFailed.
int Refused(const std::string& what, int32_t result);

// Deletes the programs at these visible indexes.
int DeletePrograms(Database& db, const std::vector<int>& indexes);

// Puts the programs at these visible indexes, in this order, at the front
// of the list; the others keep their order behind them.
int PutInFront(Database& db, const std::vector<int>& order);

// The arguments of the editing verbs, as the command line or a line of an
// edit script gives them.
struct EditArgs {
  std::string key, sat, tp, toId, toIndex, name, prog, type, glob;
  std::vector<std::string> progs;
  bool duplicates = false;
  // How NAME and the --name glob read names (Names.h); the edit's setting.
  NameEncoding encoding = NameEncoding::kBytes;
};

EditStep SortStep(const EditArgs& a);
EditStep DeleteStep(const EditArgs& a);
EditStep MoveStep(const EditArgs& a);
EditStep RenameStep(const EditArgs& a);

// The groups of programs with the same name on the same transponder, each
// by visible index in list order, the groups in the order of their first.
std::vector<std::vector<int>> DuplicateGroups(const Database& db);

}  // namespace chanbase_cli

#endif  // CHANBASE_CLI_EDITING_H_

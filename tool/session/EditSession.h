// The one path every edit takes: choose where the result goes, load FILE,
// run the edit in memory through the exports, then save to -o OUT or, with
// --in-place, over FILE (after keeping a backup when asked), and report
// what the save wrote and dropped; or, with --dry-run, report what the save
// would change and write nothing. Every argument is checked before the
// first change, so a refused edit writes nothing.
#ifndef CHANBASE_CLI_EDITSESSION_H_
#define CHANBASE_CLI_EDITSESSION_H_

#include <functional>
#include <string>

#include "Database.h"
#include "Names.h"

namespace chanbase_cli {

struct EditTarget {
  std::string file;
  std::string out;
  bool inPlace = false;
  bool force = false;
  bool dryRun = false;
  bool backup = false;
  std::string backupSuffix;  // ".bak" unless --backup=SUFFIX
  // How names typed in arguments, tables and scripts are read (Names.h).
  NameEncoding encoding = NameEncoding::kBytes;
  // The database the library holds already, edited where it is: no load,
  // no save, and the line that tells what the edit did goes to *held.
  // file names it in messages. The edit starts from no selection in any
  // list and leaves none.
  std::string* held = nullptr;
};

// One edit of the loaded database: kExitOk with *done set to the line that
// tells what it did, or the exit status after the reason was printed. An
// edit checks every argument before its first change.
using EditStep = std::function<int(Database& db, std::string* done)>;

// Checks the output options, loads target.file, runs the edit and saves it
// (after keeping the backup, when asked), or with target.dryRun prints what
// the save would change, as 'chanbase diff' prints it, and writes nothing.
int RunEdit(const EditTarget& target, const EditStep& edit);

// Saves the database the library holds into a directory of its own and
// loads what was saved into the library and *after, as the next command
// finds a file the tool wrote (node IDs become positions): kExitOk, or
// kExitFailed after the reason was printed, put into prefix ("dry run: {line}",
// translated) unless that is empty.
int SaveAndReadBack(Database* after, const std::string& prefix);

}  // namespace chanbase_cli

#endif  // CHANBASE_CLI_EDITSESSION_H_

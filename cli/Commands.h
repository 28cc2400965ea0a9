// The subcommands of the chanbase tool. Each returns the process's exit
// status and prints its errors to stderr, prefixed with "chanbase: ".
#ifndef CHANBASE_CLI_COMMANDS_H_
#define CHANBASE_CLI_COMMANDS_H_

#include <filesystem>
#include <string>
#include <vector>

#include "Database.h"
#include "FileFacts.h"
#include "Names.h"

namespace chanbase_cli {

enum ExitStatus {
  kExitOk = 0,
  kExitFailed = 1,      // the operation failed, or check found problems
  kExitUnreadable = 2,  // the file cannot be read, or the command line is bad
};

void PrintError(const std::string& message);
// Put in front of every error until cleared with "": where in a script the
// tool stands.
void SetErrorContext(const std::string& context);

// A new directory that only this user may enter, in the system's place
// for temporary files, for a copy nobody else may see or replace; empty,
// with *reason, when none can be made.
std::filesystem::path PrivateDirectory(std::string* reason);

// Reads FILE's facts and loads it into the library. kExitOk, or the status
// to exit with after the error has been printed.
int OpenDatabase(const std::string& path, FileFacts* facts, Database* db);

int RunInfo(const std::string& path);
int RunList(const std::string& path, const std::string& what,
            const std::string& sat, const std::string& tp,
            NameEncoding encoding = NameEncoding::kBytes);
int RunTree(const std::string& path);
int RunCheck(const std::string& path);
int RunExport(const std::string& path, const std::string& format,
              NameEncoding encoding = NameEncoding::kBytes);
int RunSample(const std::string& out, bool force);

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
};

// diff exits 0 when A and B hold the same records in the same order, 1
// when they differ, 2 when either cannot be read.
int RunDiff(const std::string& a, const std::string& b);
int RunDupes(const std::string& path);

int RunApply(const EditTarget& target, const std::string& table,
             bool keepMissing);
int RunReorder(const EditTarget& target, const std::string& like,
               const std::string& order);
int RunCopy(const EditTarget& target, const std::string& from,
            const std::vector<std::string>& progs);
int RunScript(const EditTarget& target, const std::string& script);

}  // namespace chanbase_cli

#endif  // CHANBASE_CLI_COMMANDS_H_

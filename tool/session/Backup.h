// --backup: FILE as it was, kept beside it before an in-place save. The
// backup is written as the save writes a file (a temporary file beside it,
// synced, renamed into place, with FILE's owner and mode), so a failed or
// killed backup leaves none at all, never a part of one, and the edit does
// not go ahead without it. One that is there already, a regular file, is
// kept as it is: a backup that a later edit replaced would keep no
// original.
#ifndef CHANBASE_CLI_BACKUP_H_
#define CHANBASE_CLI_BACKUP_H_

#include <string>

namespace chanbase_cli {

// Before anything else: refuses a suffix that is empty, holds a directory
// separator or makes the name of a lock or of a temporary file of a save,
// all of which the tool itself would remove or has taken (exit status 2),
// and a backup place that holds something other than a regular file: a
// directory, a FIFO, a link (exit status 1). kExitOk, or the status after
// the reason was printed.
int CheckBackup(const std::string& file, const std::string& suffix);

// Keeps FILE as FILE followed by suffix, unless a regular file is there;
// kExitOk, or kExitFailed after the reason was printed.
int KeepBackup(const std::string& file, const std::string& suffix);

}  // namespace chanbase_cli

#endif  // CHANBASE_CLI_BACKUP_H_

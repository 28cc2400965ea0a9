// The lock that keeps two in-place edits of one file apart. Each edit loads
// the file, changes it in memory and saves it; without the lock two edits at
// once both succeed and the later save drops the earlier edit.
//
// The lock is a file beside the one edited, FILE.lock, held while it is
// open: by flock on POSIX systems, by opening it unshared on Windows. An edit
// that finds it held refuses at once. The holder removes it when it is done;
// one left behind by a killed edit holds nothing and is taken over, and
// stays: an edit removes only a lock file that it made itself. A lock path
// that is no regular file (a FIFO, a directory, a link) is refused at once.
#ifndef CHANBASE_CLI_EDITLOCK_H_
#define CHANBASE_CLI_EDITLOCK_H_

#include <string>

#include "Platform.h"

namespace chanbase_cli {

class EditLock {
 public:
  EditLock() = default;
  ~EditLock();
  EditLock(const EditLock&) = delete;
  EditLock& operator=(const EditLock&) = delete;

  // Takes the lock for an in-place edit of path. kExitOk, or the status to
  // exit with after the error has been printed.
  int Acquire(const std::string& path);
  void Release();

 private:
  std::string lockPath_;
  platform::LockFile lock_;
};

// The name of the lock file for path: FILE.lock beside the file that a save
// of path replaces, shortened when that name would be too long to exist.
std::string LockPathFor(const std::string& path);

}  // namespace chanbase_cli

#endif  // CHANBASE_CLI_EDITLOCK_H_

// The platform shim for POSIX systems.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "Fileio.h"
#include "Memory.h"

namespace chanbase {
namespace platform {

namespace {

int Fd(intptr_t file) { return static_cast<int>(file); }

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Opens the file at path as a leftover, its lock held without waiting:
// the descriptor, or -1 with *state saying what else it is.
int OpenLeftover(const char* path, Temporary* state) {
  *state = Temporary::kForeign;
  // Looked at before it is opened (nothing but a regular file of this user
  // is opened at all), and again on what was opened.
  struct stat named;
  if (lstat(path, &named) != 0 || !S_ISREG(named.st_mode) ||
      named.st_uid != geteuid())
    return -1;
  const int fd =
      open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat opened;
  if (fstat(fd, &opened) != 0 || !SameFile(named, opened)) {
    close(fd);
    return -1;
  }
  int locked;
  do {
    locked = flock(fd, LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  if (locked != 0) {
    // A file system without locks says so otherwise: then nobody can tell
    // a leftover, and it is kept.
    if (errno == EWOULDBLOCK) *state = Temporary::kInUse;
    close(fd);
    return -1;
  }
  *state = Temporary::kLeftover;
  return fd;
}

}  // namespace

intptr_t OpenRegularForRead(const char* path) {
  // O_NONBLOCK: a pipe without a writer would hold the open otherwise. The
  // check is made on what was opened, not on the path before.
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return kNoFile;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return kNoFile;
  }
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

int64_t SizeOf(intptr_t file) {
  struct stat st;
  return fstat(Fd(file), &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

long ReadSome(intptr_t file, void* buffer, std::size_t n) {
  ssize_t got;
  do {
    got = read(Fd(file), buffer, n);
  } while (got < 0 && errno == EINTR);
  return static_cast<long>(got);
}

intptr_t CreateExclusive(const char* path, bool* existed) {
  // The mode 0666 goes through the umask like any new file's.
  const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC,
                      0666);
  *existed = fd < 0 && errno == EEXIST;
  return fd < 0 ? kNoFile : fd;
}

bool WriteFully(intptr_t file, const void* data, std::size_t n) {
  const char* p = static_cast<const char*>(data);
  while (n > 0) {
    const ssize_t put = write(Fd(file), p, n);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    p += put;
    n -= static_cast<std::size_t>(put);
  }
  return true;
}

bool HoldLock(intptr_t file, const char* path, intptr_t* lock) {
  *lock = kNoFile;
  // A second descriptor of the same open file keeps the lock over the
  // close that reports the write's last errors.
  int held = fcntl(Fd(file), F_DUPFD_CLOEXEC, 0);
  if (held >= 0) {
    int locked;
    do {
      locked = flock(held, LOCK_EX);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
      close(held);
      held = -1;
    }
  }
  struct stat mine, named;
  if (fstat(Fd(file), &mine) != 0 || lstat(path, &named) != 0 ||
      !SameFile(mine, named)) {
    if (held >= 0) close(held);
    return false;
  }
  if (held >= 0) *lock = held;
  return true;
}

bool Sync(intptr_t file) { return fsync(Fd(file)) == 0; }

bool Close(intptr_t file) { return close(Fd(file)) == 0; }

bool Replace(const char* from, const char* to) { return std::rename(from, to) == 0; }

bool Remove(const char* path) { return unlink(path) == 0; }

bool RemoveLeftover(const char* path) {
  Temporary state;
  const int fd = OpenLeftover(path, &state);
  if (fd < 0) return false;
  // Still the file whose lock is held: not one created since under the
  // name.
  struct stat mine, named;
  const bool removed = fstat(fd, &mine) == 0 && lstat(path, &named) == 0 &&
                       SameFile(mine, named) && unlink(path) == 0;
  close(fd);
  return removed;
}

Temporary ExamineTemporary(const char* path) {
  Temporary state;
  const int fd = OpenLeftover(path, &state);
  if (fd >= 0) close(fd);
  return state;
}

bool SyncDirectory(const char* dir) {
  const int fd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = fsync(fd) == 0;
  close(fd);
  return ok;
}

bool Stat(const char* path, PathFacts* facts) {
  struct stat st;
  if (stat(path, &st) != 0) return false;
  facts->exists = true;
  facts->regular = S_ISREG(st.st_mode);
  // The effective IDs decide, as they decide an open for writing.
  facts->writable = faccessat(AT_FDCWD, path, W_OK, AT_EACCESS) == 0;
  facts->mode = static_cast<uint32_t>(st.st_mode & 07777);
  facts->owner = static_cast<uint32_t>(st.st_uid);
  facts->group = static_cast<uint32_t>(st.st_gid);
  return true;
}

void TakeOwnerAndMode(intptr_t file, const PathFacts& old) {
  // Owner first: a change of owner clears the set-ID bits that the mode
  // then restores. A user who may not give the file away may still keep
  // its group when a member of it; when neither is allowed the file stays
  // the saver's, which is no reason to fail the save.
  const bool owned = fchown(Fd(file), static_cast<uid_t>(old.owner),
                            static_cast<gid_t>(old.group)) == 0 ||
                     fchown(Fd(file), static_cast<uid_t>(-1),
                            static_cast<gid_t>(old.group)) == 0;
  (void)owned;
  (void)fchmod(Fd(file), static_cast<mode_t>(old.mode));
}

char* LinkTarget(const char* path) {
  struct stat st;
  if (lstat(path, &st) != 0 || !S_ISLNK(st.st_mode)) return nullptr;
  char resolved[PATH_MAX];
  if (realpath(path, resolved) == nullptr) return nullptr;
  char* copy = static_cast<char*>(AllocBytes(std::strlen(resolved) + 1));
  if (copy != nullptr) std::strcpy(copy, resolved);
  return copy;
}

std::size_t NameMax(const char* dir) {
  const long max = pathconf(dir, _PC_NAME_MAX);
  return max > 0 ? static_cast<std::size_t>(max) : NAME_MAX;
}

void ForEachEntry(const char* dir, void (*f)(const char*, void*),
                  void* context) {
  DIR* d = opendir(dir);
  if (d == nullptr) return;
  while (const dirent* e = readdir(d)) f(e->d_name, context);
  closedir(d);
}

unsigned long ProcessID() { return static_cast<unsigned long>(getpid()); }

bool IsSeparator(char c) { return c == '/'; }

Failure LastFailure() {
  switch (errno) {
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
      return Failure::kNoSpace;
    case EFBIG:
      return Failure::kTooBig;
    default:
      return Failure::kOther;
  }
}

}  // namespace platform
}  // namespace chanbase

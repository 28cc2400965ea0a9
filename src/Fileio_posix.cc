// The platform shim for POSIX systems.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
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

bool Sync(intptr_t file) { return fsync(Fd(file)) == 0; }

bool Close(intptr_t file) { return close(Fd(file)) == 0; }

bool Replace(const char* from, const char* to) { return std::rename(from, to) == 0; }

bool Remove(const char* path) { return unlink(path) == 0; }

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

bool ProcessRuns(unsigned long pid) {
  if (pid == 0 || pid > static_cast<unsigned long>(INT_MAX)) return false;
  return kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}

bool IsSeparator(char c) { return c == '/'; }

}  // namespace platform
}  // namespace chanbase

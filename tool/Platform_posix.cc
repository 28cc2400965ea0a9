// The tool's platform shim for POSIX systems.
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Platform.h"
#include "Translate.h"

namespace chanbase_cli {

using chanbase_i18n::Tr;
namespace platform {

const char kDirectorySeparators[] = "/";

void SetUpProcess() {
#ifdef SIGXFSZ
  // The save reports EFBIG and cleans up after it; the signal would end the
  // tool with its temporary file left behind.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
}

std::vector<std::string> Arguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

std::FILE* OpenRegularFile(const std::string& path, int64_t* length,
                           std::string* why) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    *why = std::strerror(errno);
    return nullptr;
  }
  struct stat st;
  if (fstat(fd, &st) != 0) {
    *why = std::strerror(errno);
    close(fd);
    return nullptr;
  }
  if (!S_ISREG(st.st_mode)) {
    *why = S_ISDIR(st.st_mode) ? Tr("it is a directory")
                               : Tr("not a regular file");
    close(fd);
    return nullptr;
  }
  std::FILE* f = fdopen(fd, "rb");
  if (f == nullptr) {
    *why = std::strerror(errno);
    close(fd);
    return nullptr;
  }
  *length = static_cast<int64_t>(st.st_size);
  return f;
}

bool ReadWhole(const std::string& path, std::size_t limit, int waitSeconds,
               std::string* text, std::string* why) {
  // Opened without waiting for a writer: the waits are poll's. A FIFO that
  // never had a writer reports nothing to poll, so it times out too.
  const int fd =
      open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    *why = std::strerror(errno);
    return false;
  }
  struct stat st;
  const bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  char buf[65536];
  text->clear();
  bool ok = true;
  while (text->size() <= limit) {
    if (!regular) {
      pollfd p{fd, POLLIN, 0};
      const int ready = poll(&p, 1, waitSeconds > 0 ? waitSeconds * 1000 : -1);
      if (ready < 0 && errno == EINTR) continue;
      if (ready == 0) {
        *why = Tr("nothing came from it for {n} seconds", {{"n", waitSeconds}});
        ok = false;
        break;
      }
    }
    const ssize_t got = read(fd, buf, sizeof buf);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got < 0) {
      *why = std::strerror(errno);
      ok = false;
      break;
    }
    if (got == 0) break;
    text->append(buf, static_cast<std::size_t>(got));
  }
  close(fd);
  return ok;
}

std::string WhyNoRegularFile(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return std::strerror(errno);
  if (!S_ISREG(st.st_mode))
    return S_ISDIR(st.st_mode) ? Tr("it is a directory")
                               : Tr("not a regular file");
  return "";
}

namespace {

// A new lock file at lockPath, already locked: a descriptor, or -1 with
// errno (EEXIST when the name is taken). Where the system can, the file is
// made without a name, locked, and only then given one, so that no other
// edit can open it in between and hold a lock file it did not make, which
// it would then leave behind.
int CreateLocked(const std::string& lockPath) {
#ifdef O_TMPFILE
  const std::size_t slash = lockPath.rfind('/');
  const std::string dir =
      slash == std::string::npos ? "." : lockPath.substr(0, slash + 1);
  const int unnamed = open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  if (unnamed >= 0) {
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", unnamed);
    if (flock(unnamed, LOCK_EX | LOCK_NB) == 0 &&
        linkat(AT_FDCWD, self, AT_FDCWD, lockPath.c_str(),
               AT_SYMLINK_FOLLOW) == 0)
      return unnamed;
    const int error = errno;
    close(unnamed);
    if (error == EEXIST) {
      errno = EEXIST;
      return -1;
    }
    // No /proc, or a file system that cannot link such a file: by name.
  }
#endif
  const int fd = open(lockPath.c_str(),
                      O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                      0666);
  if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

}  // namespace

LockOutcome TakeLockFile(const std::string& lockPath, LockFile* lock,
                         std::string* why) {
  // An edit that ends removes the lock file while it still holds it; one
  // that opened the file before and gets the lock then holds a removed file,
  // and opens the name again. Only a lock file this edit made is removed:
  // one that was there before may be anything of anyone's.
  for (int attempt = 0; attempt < 100; ++attempt) {
    bool created = true;
    int fd = CreateLocked(lockPath);
    if (fd < 0 && errno == EWOULDBLOCK) return LockOutcome::kBusy;
    if (fd < 0 && errno == EEXIST) {
      created = false;
      // Without blocking: opening a FIFO would wait for a writer forever.
      fd = open(lockPath.c_str(),
                O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
      if (fd < 0 && errno == ENOENT) continue;  // removed in between
    }
    if (fd < 0) {
      *why = std::strerror(errno);
      return LockOutcome::kRefused;
    }
    struct stat held;
    if (fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
      close(fd);
      *why = Tr("not a regular file");
      return LockOutcome::kRefused;
    }
    if (!created && flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      close(fd);
      if (error == EWOULDBLOCK) return LockOutcome::kBusy;
      *why = std::strerror(error);
      return LockOutcome::kRefused;
    }
    struct stat named;
    if (lstat(lockPath.c_str(), &named) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
      lock->fd = fd;
      lock->created = created;
      return LockOutcome::kHeld;
    }
    close(fd);
  }
  *why = Tr("it keeps being replaced");
  return LockOutcome::kRefused;
}

void DropLockFile(const std::string& lockPath, LockFile* lock) {
  if (lock->fd < 0) return;
  if (lock->created) unlink(lockPath.c_str());
  close(lock->fd);
  *lock = LockFile();
}

std::filesystem::path MakePrivateDirectory(const std::filesystem::path& base,
                                           const std::string& prefix,
                                           std::string* why) {
  // mkdtemp makes it with mode 0700, whatever the umask.
  std::string name = (base / (prefix + "XXXXXX")).string();
  if (mkdtemp(&name[0]) == nullptr) {
    *why = std::strerror(errno);
    return {};
  }
  return name;
}

}  // namespace platform
}  // namespace chanbase_cli

#include "EditLock.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "Console.h"
#include "Text.h"

namespace chanbase_cli {

namespace {

constexpr char kSuffix[] = ".lock";
constexpr std::size_t kSuffixLength = sizeof kSuffix - 1;
constexpr std::size_t kNameMax = 255;  // bytes of one name, on either system

std::string Hex32(uint32_t v) {
  char buf[9];
  std::snprintf(buf, sizeof buf, "%08x", static_cast<unsigned>(v));
  return buf;
}

int Busy(const std::string& path, const std::string& lockPath) {
  PrintError(Shown(path) + " is being edited by another chanbase, which holds " +
             Shown(lockPath) + "; nothing was changed, try again when it is "
             "done");
  return kExitFailed;
}

// Only a regular file is edited in place; anything else is refused before
// a lock file is made beside it, with the words the load would use.
bool NotAFile(const std::string& path) {
  std::string reason;
#ifdef _WIN32
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES)
    reason = std::strerror(ENOENT);
  else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    reason = "it is a directory";
#else
  struct stat st;
  if (stat(path.c_str(), &st) != 0)
    reason = std::strerror(errno);
  else if (!S_ISREG(st.st_mode))
    reason = S_ISDIR(st.st_mode) ? "it is a directory" : "not a regular file";
#endif
  if (reason.empty()) return false;
  PrintError("cannot read " + Shown(path) + ": " + reason);
  return true;
}

int CannotLock(const std::string& path, const std::string& lockPath,
               const std::string& reason) {
  PrintError("cannot lock " + Shown(path) + " for the edit: " +
             Shown(lockPath) + ": " + reason);
  return kExitFailed;
}

}  // namespace

std::string LockPathFor(const std::string& path) {
  namespace fs = std::filesystem;
  std::string target = path;
  // A save replaces what a link points to, so the lock is taken there: an
  // edit through the link and one of the file itself exclude each other.
  std::error_code ec;
  if (fs::is_symlink(fs::symlink_status(path, ec))) {
    const fs::path resolved = fs::canonical(path, ec);
    if (!ec) target = resolved.string();
  }
#ifdef _WIN32
  const std::size_t slash = target.find_last_of("/\\:");
#else
  const std::size_t slash = target.rfind('/');
#endif
  const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
  std::string base = target.substr(start);
  if (base.size() + kSuffixLength > kNameMax) {
    // Any name that exists can be edited: a long one keeps its start and a
    // hash of the whole, which tells it from others that start alike.
    uint32_t hash = 2166136261u;
    for (unsigned char c : base) hash = (hash ^ c) * 16777619u;
    base = base.substr(0, kNameMax - kSuffixLength - 9) + "~" + Hex32(hash);
  }
  return target.substr(0, start) + base + kSuffix;
}

EditLock::~EditLock() { Release(); }

#ifdef _WIN32

int EditLock::Acquire(const std::string& path) {
  Release();
  if (NotAFile(path)) return kExitUnreadable;
  const std::string lockPath = LockPathFor(path);
  // Opened unshared, so a second edit cannot open it at all. One this edit
  // makes is deleted when closed, which Windows does also for a process that
  // is killed; one that was there before stays.
  for (int attempt = 0;; ++attempt) {
    HANDLE h = CreateFileA(
        lockPath.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr,
        CREATE_NEW,
        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE |
            FILE_FLAG_OPEN_REPARSE_POINT,
        nullptr);
    if (h == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_EXISTS)
      h = CreateFileA(lockPath.c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                      nullptr, OPEN_EXISTING,
                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
                      nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      BY_HANDLE_FILE_INFORMATION info;
      if (GetFileType(h) != FILE_TYPE_DISK ||
          !GetFileInformationByHandle(h, &info) ||
          (info.dwFileAttributes &
           (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
        CloseHandle(h);
        return CannotLock(path, lockPath, "not a regular file");
      }
      handle_ = h;
      lockPath_ = lockPath;
      return kExitOk;
    }
    const DWORD error = GetLastError();
    if (error == ERROR_SHARING_VIOLATION) return Busy(path, lockPath);
    const DWORD attributes = GetFileAttributesA(lockPath.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
      return CannotLock(path, lockPath, "not a regular file");
    // A lock file that its holder has just closed is refused for the moment
    // it takes to delete it, and one that is gone by now is made anew.
    if ((error == ERROR_ACCESS_DENIED || error == ERROR_FILE_NOT_FOUND) &&
        attempt < 50) {
      if (error == ERROR_ACCESS_DENIED) Sleep(10);
      continue;
    }
    return CannotLock(path, lockPath,
                      "Windows error " + std::to_string(error));
  }
}

void EditLock::Release() {
  if (handle_ == nullptr) return;
  CloseHandle(static_cast<HANDLE>(handle_));
  handle_ = nullptr;
  lockPath_.clear();
}

#else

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

int EditLock::Acquire(const std::string& path) {
  Release();
  if (NotAFile(path)) return kExitUnreadable;
  const std::string lockPath = LockPathFor(path);
  // An edit that ends removes the lock file while it still holds it; one
  // that opened the file before and gets the lock then holds a removed file,
  // and opens the name again. Only a lock file this edit made is removed:
  // one that was there before may be anything of anyone's.
  for (int attempt = 0; attempt < 100; ++attempt) {
    bool created = true;
    int fd = CreateLocked(lockPath);
    if (fd < 0 && errno == EWOULDBLOCK) return Busy(path, lockPath);
    if (fd < 0 && errno == EEXIST) {
      created = false;
      // Without blocking: opening a FIFO would wait for a writer forever.
      fd = open(lockPath.c_str(),
                O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
      if (fd < 0 && errno == ENOENT) continue;  // removed in between
    }
    if (fd < 0) return CannotLock(path, lockPath, std::strerror(errno));
    struct stat held;
    if (fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
      close(fd);
      return CannotLock(path, lockPath, "not a regular file");
    }
    if (!created && flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      close(fd);
      if (error == EWOULDBLOCK) return Busy(path, lockPath);
      return CannotLock(path, lockPath, std::strerror(error));
    }
    struct stat named;
    if (lstat(lockPath.c_str(), &named) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
      fd_ = fd;
      lockPath_ = lockPath;
      created_ = created;
      return kExitOk;
    }
    close(fd);
  }
  return CannotLock(path, lockPath, "it keeps being replaced");
}

void EditLock::Release() {
  if (fd_ < 0) return;
  if (created_) unlink(lockPath_.c_str());
  close(fd_);
  fd_ = -1;
  lockPath_.clear();
}

#endif

}  // namespace chanbase_cli

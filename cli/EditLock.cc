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

#include "Commands.h"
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
  const std::string lockPath = LockPathFor(path);
  // Opened unshared, so a second edit cannot open it at all; deleted when
  // closed, which Windows does also for a process that is killed.
  for (int attempt = 0;; ++attempt) {
    HANDLE h = CreateFileA(
        lockPath.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr,
        OPEN_ALWAYS,
        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE |
            FILE_FLAG_OPEN_REPARSE_POINT,
        nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      handle_ = h;
      lockPath_ = lockPath;
      return kExitOk;
    }
    const DWORD error = GetLastError();
    if (error == ERROR_SHARING_VIOLATION) return Busy(path, lockPath);
    // A lock file that its holder has just closed is refused for the moment
    // it takes to delete it.
    if (error == ERROR_ACCESS_DENIED && attempt < 50) {
      Sleep(10);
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

int EditLock::Acquire(const std::string& path) {
  Release();
  const std::string lockPath = LockPathFor(path);
  // An edit that ends removes the lock file while it still holds it; one
  // that opened the file before and gets the lock then holds a removed file,
  // and opens the name again.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const int fd = open(lockPath.c_str(),
                        O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return CannotLock(path, lockPath, std::strerror(errno));
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      close(fd);
      if (error == EWOULDBLOCK) return Busy(path, lockPath);
      return CannotLock(path, lockPath, std::strerror(error));
    }
    struct stat held, named;
    if (fstat(fd, &held) == 0 && lstat(lockPath.c_str(), &named) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
      fd_ = fd;
      lockPath_ = lockPath;
      return kExitOk;
    }
    close(fd);
  }
  return CannotLock(path, lockPath, "it keeps being replaced");
}

void EditLock::Release() {
  if (fd_ < 0) return;
  unlink(lockPath_.c_str());
  close(fd_);
  fd_ = -1;
  lockPath_.clear();
}

#endif

}  // namespace chanbase_cli

// The tool's platform shim for Windows.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "Platform.h"

namespace chanbase_cli {
namespace platform {

const char kDirectorySeparators[] = "/\\:";

void SetUpProcess() {
  // The console takes a bare LF as a new line too.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

std::FILE* OpenRegularFile(const std::string& path, int64_t* length,
                           std::string* why) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) {
    const int err = errno;
    std::error_code ec;
    *why = std::filesystem::is_directory(path, ec) ? "it is a directory"
                                                   : std::strerror(err);
    return nullptr;
  }
  struct _stat64 st;
  if (_fstat64(_fileno(f), &st) != 0) {
    *why = std::strerror(errno);
    std::fclose(f);
    return nullptr;
  }
  if ((st.st_mode & _S_IFMT) != _S_IFREG) {
    *why = "not a regular file";
    std::fclose(f);
    return nullptr;
  }
  *length = static_cast<int64_t>(st.st_size);
  return f;
}

bool ReadWhole(const std::string& path, std::size_t limit, int,
               std::string* text, std::string* why) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) {
    *why = std::strerror(errno);
    return false;
  }
  char buf[65536];
  text->clear();
  std::size_t got;
  while (text->size() <= limit && (got = std::fread(buf, 1, sizeof buf, f)) > 0)
    text->append(buf, got);
  const bool ok = !std::ferror(f);
  if (!ok) *why = "a read failed";
  std::fclose(f);
  return ok;
}

std::string WhyNoRegularFile(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return std::strerror(ENOENT);
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return "it is a directory";
  return "";
}

LockOutcome TakeLockFile(const std::string& lockPath, LockFile* lock,
                         std::string* why) {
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
        *why = "not a regular file";
        return LockOutcome::kRefused;
      }
      lock->handle = h;
      return LockOutcome::kHeld;
    }
    const DWORD error = GetLastError();
    if (error == ERROR_SHARING_VIOLATION) return LockOutcome::kBusy;
    const DWORD attributes = GetFileAttributesA(lockPath.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      *why = "not a regular file";
      return LockOutcome::kRefused;
    }
    // A lock file that its holder has just closed is refused for the moment
    // it takes to delete it, and one that is gone by now is made anew.
    if ((error == ERROR_ACCESS_DENIED || error == ERROR_FILE_NOT_FOUND) &&
        attempt < 50) {
      if (error == ERROR_ACCESS_DENIED) Sleep(10);
      continue;
    }
    *why = "Windows error " + std::to_string(error);
    return LockOutcome::kRefused;
  }
}

void DropLockFile(const std::string&, LockFile* lock) {
  if (lock->handle == nullptr) return;
  CloseHandle(static_cast<HANDLE>(lock->handle));
  *lock = LockFile();
}

std::filesystem::path MakePrivateDirectory(const std::filesystem::path& base,
                                           const std::string& prefix,
                                           std::string* why) {
  // The temporary directory is the user's own; a new name in it is taken
  // by the first that creates it.
  std::error_code ec;
  for (unsigned n = 0; n < 1000; ++n) {
    const std::filesystem::path dir =
        base / (prefix + std::to_string(GetCurrentProcessId()) + "-" +
                std::to_string(n));
    if (std::filesystem::create_directory(dir, ec)) return dir;
    if (ec) break;
  }
  *why = ec ? ec.message() : std::string();
  return {};
}

}  // namespace platform
}  // namespace chanbase_cli

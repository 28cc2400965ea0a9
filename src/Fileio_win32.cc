// The platform shim for Windows.
#include <windows.h>

#include <cstring>

#include "Fileio.h"
#include "Memory.h"

namespace chanbase {
namespace platform {

namespace {
HANDLE H(intptr_t file) { return reinterpret_cast<HANDLE>(file); }
intptr_t F(HANDLE h) {
  return h == INVALID_HANDLE_VALUE ? kNoFile : reinterpret_cast<intptr_t>(h);
}
}  // namespace

intptr_t OpenRegularForRead(const char* path) {
  // The sharing the C runtime's "rb" grants; a directory does not open.
  HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return kNoFile;
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(h) != FILE_TYPE_DISK ||
      !GetFileInformationByHandle(h, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    CloseHandle(h);
    return kNoFile;
  }
  return F(h);
}

int64_t SizeOf(intptr_t file) {
  LARGE_INTEGER size;
  return GetFileSizeEx(H(file), &size) ? static_cast<int64_t>(size.QuadPart)
                                       : -1;
}

long ReadSome(intptr_t file, void* buffer, std::size_t n) {
  DWORD got = 0;
  const DWORD want = n > 0x40000000u ? 0x40000000u : static_cast<DWORD>(n);
  if (!ReadFile(H(file), buffer, want, &got, nullptr)) return -1;
  return static_cast<long>(got);
}

intptr_t CreateExclusive(const char* path, bool* existed) {
  // CREATE_NEW: nothing that exists is ever opened.
  HANDLE h = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  const DWORD error = h == INVALID_HANDLE_VALUE ? GetLastError() : 0;
  *existed = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
  return F(h);
}

bool WriteFully(intptr_t file, const void* data, std::size_t n) {
  const char* p = static_cast<const char*>(data);
  while (n > 0) {
    const DWORD chunk = n > 0x40000000u ? 0x40000000u : static_cast<DWORD>(n);
    DWORD put = 0;
    if (!WriteFile(H(file), p, chunk, &put, nullptr) || put == 0) return false;
    p += put;
    n -= put;
  }
  return true;
}

// The file was created without sharing: while it is open, nobody opens or
// deletes it, and that is its lock. The rename has to wait for the close.
bool HoldLock(intptr_t, const char*, intptr_t* lock) {
  *lock = kNoFile;
  return true;
}

bool Sync(intptr_t file) { return FlushFileBuffers(H(file)) != 0; }

bool Close(intptr_t file) { return CloseHandle(H(file)) != 0; }

bool Replace(const char* from, const char* to) {
  // Write-through: the move is on the disk when it returns.
  return MoveFileExA(from, to,
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool Remove(const char* path) { return DeleteFileA(path) != 0; }

Temporary ExamineTemporary(const char* path) {
  const DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES ||
      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE |
                     FILE_ATTRIBUTE_REPARSE_POINT)) != 0)
    return Temporary::kForeign;
  // Opened without sharing only when nobody else has it open.
  HANDLE h = CreateFileA(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                         FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE)
    return GetLastError() == ERROR_SHARING_VIOLATION ? Temporary::kInUse
                                                     : Temporary::kForeign;
  CloseHandle(h);
  return Temporary::kLeftover;
}

// A delete of a file that is open fails: a write still going on keeps it.
bool RemoveLeftover(const char* path) {
  return ExamineTemporary(path) == Temporary::kLeftover &&
         DeleteFileA(path) != 0;
}

// The write-through move made it durable already.
bool SyncDirectory(const char*) { return true; }

bool Stat(const char* path, PathFacts* facts) {
  const DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  facts->exists = true;
  facts->regular =
      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
  facts->writable = (attributes & FILE_ATTRIBUTE_READONLY) == 0;
  facts->mode = 0;
  facts->owner = 0;
  facts->group = 0;
  return true;
}

// A new file inherits the directory's permissions, as the old one did.
void TakeOwnerAndMode(intptr_t, const PathFacts&) {}

char* LinkTarget(const char*) { return nullptr; }

std::size_t NameMax(const char*) { return 255; }

void ForEachEntry(const char* dir, void (*f)(const char*, void*),
                  void* context) {
  const std::size_t n = std::strlen(dir);
  char* pattern = static_cast<char*>(AllocBytes(n + 3));
  if (pattern == nullptr) return;
  std::memcpy(pattern, dir, n);
  std::size_t at = n;
  if (at > 0 && !IsSeparator(dir[at - 1])) pattern[at++] = '\\';
  pattern[at++] = '*';
  pattern[at] = '\0';
  WIN32_FIND_DATAA found;
  HANDLE h = FindFirstFileA(pattern, &found);
  FreeBytes(pattern);
  if (h == INVALID_HANDLE_VALUE) return;
  do {
    f(found.cFileName, context);
  } while (FindNextFileA(h, &found));
  FindClose(h);
}

unsigned long ProcessID() { return GetCurrentProcessId(); }

bool IsSeparator(char c) { return c == '/' || c == '\\' || c == ':'; }

Failure LastFailure() {
  switch (GetLastError()) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return Failure::kNoSpace;
    case ERROR_FILE_TOO_LARGE:
      return Failure::kTooBig;
    default:
      return Failure::kOther;
  }
}


}  // namespace platform
}  // namespace chanbase

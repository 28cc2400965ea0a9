// The file layer's platform part for Windows.
#include <windows.h>

#include <io.h>

#include <cstdio>
#include <cstring>

#include "Fileio.h"
#include "Memory.h"
#include "chanbase/Chanbase.h"

namespace chanbase {

using fileio_detail::CopyOf;

bool IsRegularFile(std::FILE* f) {
  HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(f)));
  if (h == INVALID_HANDLE_VALUE || GetFileType(h) != FILE_TYPE_DISK)
    return false;
  BY_HANDLE_FILE_INFORMATION info;
  return GetFileInformationByHandle(h, &info) &&
         (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Every allocation here goes through AllocBytes, which reports failure:
// the library is built without exceptions, so a throwing allocation would
// pass every clean-up and leave the host with an exception it cannot take.
struct CAtomicFile::Impl {
  char* target;
  char* temp;  // the new file; null once it is the target
  HANDLE file;
};

CAtomicFile::CAtomicFile() : m_pImpl(nullptr) {}

CAtomicFile::~CAtomicFile() { Discard(); }

void CAtomicFile::Discard() {
  if (m_pImpl == nullptr) return;
  if (m_pImpl->file != INVALID_HANDLE_VALUE) CloseHandle(m_pImpl->file);
  if (m_pImpl->temp != nullptr) DeleteFileA(m_pImpl->temp);
  FreeBytes(m_pImpl->temp);
  FreeBytes(m_pImpl->target);
  FreeBytes(m_pImpl);
  m_pImpl = nullptr;
}

int32_t CAtomicFile::Create(const char* target) {
  Discard();
  if (FileStepFails(FileStep::kCreate)) return RESULT_OPEN_FAILED;
  Impl* impl = static_cast<Impl*>(AllocBytes(sizeof(Impl)));
  if (impl == nullptr) return RESULT_OPEN_FAILED;
  impl->temp = nullptr;
  impl->file = INVALID_HANDLE_VALUE;
  impl->target = CopyOf(target, 0);
  // From here on Discard cleans up whatever the creation got to.
  m_pImpl = impl;
  if (impl->target == nullptr) {
    Discard();
    return RESULT_OPEN_FAILED;
  }
  const DWORD attributes = GetFileAttributesA(target);
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    Discard();
    return RESULT_OPEN_FAILED;
  }
  char* temp = CopyOf(target, fileio_detail::kTemporarySuffixRoom);
  if (temp == nullptr) {
    Discard();
    return RESULT_OPEN_FAILED;
  }
  const std::size_t base = std::strlen(temp);
  for (int attempt = 0; attempt < 100; ++attempt) {
    fileio_detail::NextTemporaryName(temp, base, GetCurrentProcessId());
    // CREATE_NEW: nothing that exists is ever opened.
    impl->file = CreateFileA(temp, GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (impl->file != INVALID_HANDLE_VALUE ||
        GetLastError() != ERROR_FILE_EXISTS)
      break;
  }
  if (impl->file == INVALID_HANDLE_VALUE) {
    FreeBytes(temp);
    Discard();
    return RESULT_OPEN_FAILED;
  }
  impl->temp = temp;  // exists now: Discard removes it
  return RESULT_OK;
}

int32_t CAtomicFile::WriteAll(const uint8_t* data, int32_t length) {
  if (m_pImpl == nullptr || length < 0) return RESULT_FAILED;
  DWORD written = 0;
  if (!WriteFile(m_pImpl->file, data, static_cast<DWORD>(length), &written,
                 nullptr))
    written = 0;
  if (FileStepFails(FileStep::kWrite)) written /= 2;
  if (written != static_cast<DWORD>(length)) return RESULT_FAILED;
  // Unbuffered handle: nothing to flush but the device's cache.
  if (FileStepFails(FileStep::kFlush)) return RESULT_FAILED;
  if (!FlushFileBuffers(m_pImpl->file) || FileStepFails(FileStep::kSync))
    return RESULT_FAILED;
  return RESULT_OK;
}

int32_t CAtomicFile::Commit() {
  if (m_pImpl == nullptr) return RESULT_FAILED;
  const BOOL closed = CloseHandle(m_pImpl->file);
  m_pImpl->file = INVALID_HANDLE_VALUE;
  if (!closed) {
    Discard();
    return RESULT_FAILED;
  }
  if (FileStepFails(FileStep::kRename) ||
      !MoveFileExA(m_pImpl->temp, m_pImpl->target,
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    Discard();
    return RESULT_OPEN_FAILED;
  }
  FreeBytes(m_pImpl->temp);  // it is the target now
  m_pImpl->temp = nullptr;
  Discard();
  return RESULT_OK;
}

}  // namespace chanbase

// The file layer's platform part for Windows.
#include <windows.h>

#include <io.h>

#include <cstdio>
#include <new>
#include <string>

#include "Fileio.h"
#include "chanbase/Chanbase.h"

namespace chanbase {

bool IsRegularFile(std::FILE* f) {
  HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(f)));
  if (h == INVALID_HANDLE_VALUE || GetFileType(h) != FILE_TYPE_DISK)
    return false;
  BY_HANDLE_FILE_INFORMATION info;
  return GetFileInformationByHandle(h, &info) &&
         (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

struct CAtomicFile::Impl {
  std::string target;
  std::string temp;
  HANDLE file = INVALID_HANDLE_VALUE;
};

CAtomicFile::CAtomicFile() : m_pImpl(nullptr) {}

CAtomicFile::~CAtomicFile() { Discard(); }

void CAtomicFile::Discard() {
  if (m_pImpl == nullptr) return;
  if (m_pImpl->file != INVALID_HANDLE_VALUE) CloseHandle(m_pImpl->file);
  if (!m_pImpl->temp.empty()) DeleteFileA(m_pImpl->temp.c_str());
  delete m_pImpl;
  m_pImpl = nullptr;
}

int32_t CAtomicFile::Create(const char* target) {
  Discard();
  if (FileStepFails(FileStep::kCreate)) return RESULT_OPEN_FAILED;
  Impl* impl = new (std::nothrow) Impl;
  if (impl == nullptr) return RESULT_OPEN_FAILED;
  impl->target = target;
  const DWORD attributes = GetFileAttributesA(target);
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    delete impl;
    return RESULT_OPEN_FAILED;
  }
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    impl->temp = impl->target + ".tmp-" +
                 std::to_string(GetCurrentProcessId()) + "-" +
                 std::to_string(++counter);
    // CREATE_NEW: nothing that exists is ever opened.
    impl->file = CreateFileA(impl->temp.c_str(), GENERIC_WRITE, 0, nullptr,
                             CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (impl->file != INVALID_HANDLE_VALUE ||
        GetLastError() != ERROR_FILE_EXISTS)
      break;
  }
  if (impl->file == INVALID_HANDLE_VALUE) {
    delete impl;
    return RESULT_OPEN_FAILED;
  }
  m_pImpl = impl;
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
      !MoveFileExA(m_pImpl->temp.c_str(), m_pImpl->target.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    Discard();
    return RESULT_OPEN_FAILED;
  }
  m_pImpl->temp.clear();
  Discard();
  return RESULT_OK;
}

}  // namespace chanbase

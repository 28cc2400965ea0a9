// The file layer's platform part for POSIX systems.
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "Fileio.h"
#include "Memory.h"
#include "chanbase/Chanbase.h"

namespace chanbase {

using fileio_detail::CopyOf;

bool IsRegularFile(std::FILE* f) {
  struct stat st;
  return fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode);
}

// Every allocation here goes through AllocBytes, which reports failure:
// the library is built without exceptions, so a throwing allocation would
// pass every clean-up and leave the host with an exception it cannot take.
struct CAtomicFile::Impl {
  char* target;  // the file to replace; a link is followed
  char* temp;    // the new file beside it; null once it is the target
  std::FILE* stream;
};

namespace {

// A target that is a symbolic link is replaced where the link points, so
// the link survives the save.
char* ResolveTarget(const char* path) {
  struct stat st;
  if (lstat(path, &st) == 0 && S_ISLNK(st.st_mode)) {
    char resolved[PATH_MAX];
    if (realpath(path, resolved) != nullptr) return CopyOf(resolved, 0);
  }
  return CopyOf(path, 0);
}

// Makes the rename durable; best effort, so a failure changes no result.
void SyncDirectoryOf(const char* path) {
  char* dir = CopyOf(path, 1);
  if (dir == nullptr) return;
  char* slash = std::strrchr(dir, '/');
  if (slash == nullptr) {
    std::strcpy(dir, ".");
  } else {
    slash[slash == dir ? 1 : 0] = '\0';
  }
  const int fd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  FreeBytes(dir);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

CAtomicFile::CAtomicFile() : m_pImpl(nullptr) {}

CAtomicFile::~CAtomicFile() { Discard(); }

void CAtomicFile::Discard() {
  if (m_pImpl == nullptr) return;
  if (m_pImpl->stream != nullptr) std::fclose(m_pImpl->stream);
  if (m_pImpl->temp != nullptr) unlink(m_pImpl->temp);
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
  impl->stream = nullptr;
  impl->target = ResolveTarget(target);
  // From here on Discard cleans up whatever the creation got to.
  m_pImpl = impl;
  if (impl->target == nullptr) {
    Discard();
    return RESULT_OPEN_FAILED;
  }

  struct stat old;
  const bool replacing = stat(impl->target, &old) == 0;
  if (replacing && !S_ISREG(old.st_mode)) {  // never replace a directory
    Discard();
    return RESULT_OPEN_FAILED;
  }
  // O_EXCL on a name of our own: nothing that exists is ever opened. The
  // mode 0666 goes through the umask like any new file's.
  char* temp = CopyOf(impl->target, fileio_detail::kTemporarySuffixRoom);
  if (temp == nullptr) {
    Discard();
    return RESULT_OPEN_FAILED;
  }
  const std::size_t base = std::strlen(temp);
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    fileio_detail::NextTemporaryName(temp, base,
                                     static_cast<unsigned long>(getpid()));
    fd = open(temp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    FreeBytes(temp);
    Discard();
    return RESULT_OPEN_FAILED;
  }
  impl->temp = temp;  // exists now: Discard removes it
  if (replacing) fchmod(fd, old.st_mode & 07777);  // keep the file's mode
  impl->stream = fdopen(fd, "wb");
  if (impl->stream == nullptr) {
    close(fd);
    Discard();
    return RESULT_OPEN_FAILED;
  }
  return RESULT_OK;
}

int32_t CAtomicFile::WriteAll(const uint8_t* data, int32_t length) {
  if (m_pImpl == nullptr || length < 0) return RESULT_FAILED;
  std::size_t written = std::fwrite(data, 1, length, m_pImpl->stream);
  if (FileStepFails(FileStep::kWrite)) written /= 2;
  if (written != static_cast<std::size_t>(length)) return RESULT_FAILED;
  if (std::fflush(m_pImpl->stream) != 0 || FileStepFails(FileStep::kFlush))
    return RESULT_FAILED;
  if (fsync(fileno(m_pImpl->stream)) != 0 || FileStepFails(FileStep::kSync))
    return RESULT_FAILED;
  return RESULT_OK;
}

int32_t CAtomicFile::Commit() {
  if (m_pImpl == nullptr) return RESULT_FAILED;
  const int closed = std::fclose(m_pImpl->stream);
  m_pImpl->stream = nullptr;
  if (closed != 0) {
    Discard();
    return RESULT_FAILED;
  }
  if (FileStepFails(FileStep::kRename) ||
      rename(m_pImpl->temp, m_pImpl->target) != 0) {
    Discard();
    return RESULT_OPEN_FAILED;
  }
  FreeBytes(m_pImpl->temp);  // it is the target now
  m_pImpl->temp = nullptr;
  SyncDirectoryOf(m_pImpl->target);
  Discard();
  return RESULT_OK;
}

}  // namespace chanbase

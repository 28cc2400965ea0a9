// The file layer's platform part for POSIX systems.
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "Fileio.h"
#include "chanbase/Chanbase.h"

namespace chanbase {

bool IsRegularFile(std::FILE* f) {
  struct stat st;
  return fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode);
}

struct CAtomicFile::Impl {
  std::string target;  // the file to replace; a link is followed
  std::string temp;    // the new file beside it
  std::FILE* stream = nullptr;
};

namespace {

// A target that is a symbolic link is replaced where the link points, so
// the link survives the save.
std::string ResolveTarget(const char* path) {
  struct stat st;
  if (lstat(path, &st) == 0 && S_ISLNK(st.st_mode)) {
    char resolved[PATH_MAX];
    if (realpath(path, resolved) != nullptr) return resolved;
  }
  return path;
}

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

void SyncDirectory(const std::string& dir) {
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);  // best effort: the rename is durable once this succeeds
  close(fd);
}

}  // namespace

CAtomicFile::CAtomicFile() : m_pImpl(nullptr) {}

CAtomicFile::~CAtomicFile() { Discard(); }

void CAtomicFile::Discard() {
  if (m_pImpl == nullptr) return;
  if (m_pImpl->stream != nullptr) std::fclose(m_pImpl->stream);
  if (!m_pImpl->temp.empty()) unlink(m_pImpl->temp.c_str());
  delete m_pImpl;
  m_pImpl = nullptr;
}

int32_t CAtomicFile::Create(const char* target) {
  Discard();
  if (FileStepFails(FileStep::kCreate)) return RESULT_OPEN_FAILED;
  Impl* impl = new (std::nothrow) Impl;
  if (impl == nullptr) return RESULT_OPEN_FAILED;
  impl->target = ResolveTarget(target);

  struct stat old;
  const bool replacing = stat(impl->target.c_str(), &old) == 0;
  if (replacing && !S_ISREG(old.st_mode)) {  // never replace a directory
    delete impl;
    return RESULT_OPEN_FAILED;
  }
  // O_EXCL on a name of our own: nothing that exists is ever opened. The
  // mode 0666 goes through the umask like any new file's.
  static unsigned counter = 0;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    impl->temp = impl->target + ".tmp-" + std::to_string(getpid()) + "-" +
                 std::to_string(++counter);
    fd = open(impl->temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
              0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    delete impl;
    return RESULT_OPEN_FAILED;
  }
  if (replacing) fchmod(fd, old.st_mode & 07777);  // keep the file's mode
  impl->stream = fdopen(fd, "wb");
  if (impl->stream == nullptr) {
    close(fd);
    unlink(impl->temp.c_str());
    delete impl;
    return RESULT_OPEN_FAILED;
  }
  m_pImpl = impl;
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
      rename(m_pImpl->temp.c_str(), m_pImpl->target.c_str()) != 0) {
    Discard();
    return RESULT_OPEN_FAILED;
  }
  m_pImpl->temp.clear();  // it is the target now
  SyncDirectory(DirectoryOf(m_pImpl->target));
  Discard();
  return RESULT_OK;
}

}  // namespace chanbase

// The load's read and the save's atomic replacement, written once over the
// platform shim. The order of the save is what makes it safe: the new file
// is created under a name of its own (nothing that exists is opened), is
// written and synced whole, and only then renamed over the target, after
// which the directory is synced; a crash or power loss at any point leaves
// the old file or the new one, never a mixture.
#include "Fileio.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Memory.h"
#include "chanbase/Chanbase.h"
#include "chanbase/ChanbaseFile.h"
#include "chanbase/ChanbaseTemporary.h"

namespace chanbase {

const platform::Calls& platform::System() {
  static constexpr Calls kSystem = {
      OpenRegularForRead, ReadSome, CreateExclusive, HoldLock,
      WriteFully,         Sync,     Close,           Replace,
      Remove,             RemoveLeftover, SyncDirectory, LastFailure,
  };
  return kSystem;
}

namespace {

const platform::Calls* g_calls = nullptr;

// The shim's calls as the sequences make them.
const platform::Calls& Sys() { return g_calls ? *g_calls : platform::System(); }

// A close without a result to report: on the paths that give up anyway.
void Abandon(intptr_t file) { Sys().close(file); }

void SyncDirectory(const char* dir) {
  // Best effort: some file systems refuse to sync a directory, and the save
  // has happened by then.
  (void)Sys().syncDirectory(dir);
}

// ---- names ------------------------------------------------------------------

// A copy of s from AllocBytes with room for extra more bytes, or null. The
// file layer never allocates through operator new: without exceptions a
// failed allocation there would end the host.
char* CopyOf(const char* s, std::size_t extra) {
  const std::size_t n = std::strlen(s);
  char* copy = static_cast<char*>(AllocBytes(n + extra + 1));
  if (copy != nullptr) std::memcpy(copy, s, n + 1);
  return copy;
}

// Where the base name of path begins.
std::size_t BaseOffset(const char* path) {
  std::size_t base = 0;
  for (std::size_t i = 0; path[i] != '\0'; ++i)
    if (platform::IsSeparator(path[i])) base = i + 1;
  return base;
}

// The directory part of path, separator kept ("." for a bare name), from
// AllocBytes; or null.
char* DirectoryOf(const char* path) {
  const std::size_t base = BaseOffset(path);
  if (base == 0) return CopyOf(".", 0);
  char* dir = CopyOf(path, 0);
  if (dir != nullptr) dir[base] = '\0';
  return dir;
}

// Room for ".tmp-PID-N" behind a name.
constexpr std::size_t kSuffixRoom = 48;

struct TemporarySearch {
  const char* dir;  // with its separator, or ""
  const char* base;
  std::size_t nameMax;
  void (*found)(const char* path, const char* name, unsigned long pid,
                void* context);
  void* context;
};

void CheckEntry(const char* name, void* context) {
  const TemporarySearch& s = *static_cast<const TemporarySearch*>(context);
  unsigned long pid;
  if (!ChanbaseIsTemporaryName(name, s.base, s.nameMax, &pid)) return;
  char* path = CopyOf(s.dir, std::strlen(name));
  if (path == nullptr) return;
  std::strcat(path, name);
  s.found(path, name, pid, s.context);
  FreeBytes(path);
}

// Calls found for every entry beside target (links already followed) that
// is named as a temporary file of a write of target.
void ForEachTemporaryOf(const char* target,
                        void (*found)(const char* path, const char* name,
                                      unsigned long pid, void* context),
                        void* context) {
  char* dir = DirectoryOf(target);
  if (dir == nullptr) return;
  const std::size_t baseAt = BaseOffset(target);
  // The bare-name case lists "." but joins names without it.
  TemporarySearch search = {baseAt == 0 ? "" : dir, target + baseAt,
                            platform::NameMax(dir), found, context};
  platform::ForEachEntry(dir, CheckEntry, &search);
  FreeBytes(dir);
}

void RemoveIfLeftover(const char* path, const char*, unsigned long, void*) {
  Sys().removeLeftover(path);
}

}  // namespace

const platform::Calls& FileCalls() { return Sys(); }

void UseFileCalls(const platform::Calls* calls) { g_calls = calls; }

// ---- the load's read ----------------------------------------------------------

int32_t ReadWholeFile(const char* path, uint8_t** data, int32_t* length) {
  *data = nullptr;
  *length = 0;
  const intptr_t file = Sys().openRegularForRead(path);
  if (file == platform::kNoFile) return RESULT_OPEN_FAILED;
  int32_t result = RESULT_READ_FAILED;
  const int64_t size = platform::SizeOf(file);
  uint8_t* buffer = size >= 0 && size <= INT32_MAX
                        ? static_cast<uint8_t*>(AllocBytes(size))
                        : nullptr;
  if (buffer != nullptr) {
    int64_t got = 0;
    long n = 1;
    while (got < size &&
           (n = Sys().readSome(file, buffer + got, size - got)) > 0)
      got += n;
    // One byte more must not arrive either: the file did not grow.
    uint8_t extra;
    if (got == size && n > 0 && Sys().readSome(file, &extra, 1) == 0) {
      *data = buffer;
      *length = static_cast<int32_t>(size);
      result = RESULT_OK;
    } else {
      FreeBytes(buffer);
    }
  }
  Abandon(file);
  return result;
}

// ---- the save's atomic replacement ------------------------------------------

CAtomicFile::CAtomicFile()
    : m_pTarget(nullptr),
      m_pTemp(nullptr),
      m_hFile(platform::kNoFile),
      m_hLock(platform::kNoFile),
      m_failure(platform::Failure::kOther) {}

CAtomicFile::~CAtomicFile() { Discard(); }

void CAtomicFile::Failed() { m_failure = Sys().lastFailure(); }

void CAtomicFile::Discard() {
  if (m_hFile != platform::kNoFile) Abandon(m_hFile);
  m_hFile = platform::kNoFile;
  // Removed before its lock goes: no cleanup takes it for a leftover.
  if (m_pTemp != nullptr) Sys().remove(m_pTemp);
  if (m_hLock != platform::kNoFile) Abandon(m_hLock);
  m_hLock = platform::kNoFile;
  FreeBytes(m_pTemp);
  FreeBytes(m_pTarget);
  m_pTemp = nullptr;
  m_pTarget = nullptr;
}

int32_t CAtomicFile::Create(const char* target, const char* ownerOf) {
  Discard();
  m_failure = platform::Failure::kOther;
  // A target that is a symbolic link is replaced where the link points, so
  // the link survives the save.
  m_pTarget = platform::LinkTarget(target);
  if (m_pTarget == nullptr) m_pTarget = CopyOf(target, 0);
  if (m_pTarget == nullptr) return RESULT_OPEN_FAILED;

  // Never replace what is no regular file, nor a file the caller may not
  // write: opened for writing, as a plain save would, it would refuse too.
  platform::PathFacts old;
  const bool replacing = platform::Stat(m_pTarget, &old);
  if (replacing && (!old.regular || !old.writable)) {
    Discard();
    return RESULT_OPEN_FAILED;
  }
  platform::PathFacts owner = old;
  bool takeOwner = replacing;
  if (ownerOf != nullptr && platform::Stat(ownerOf, &owner) && owner.regular)
    takeOwner = true;

  char* dir = DirectoryOf(m_pTarget);
  char* temp = CopyOf(m_pTarget, kSuffixRoom);
  if (dir == nullptr || temp == nullptr) {
    FreeBytes(dir);
    FreeBytes(temp);
    Discard();
    return RESULT_OPEN_FAILED;
  }
  const std::size_t baseAt = BaseOffset(m_pTarget);
  const char* base = m_pTarget + baseAt;
  const std::size_t nameMax = platform::NameMax(dir);
  const unsigned long pid = platform::ProcessID();

  // What killed writes of this target left.
  ForEachTemporaryOf(m_pTarget, RemoveIfLeftover, nullptr);

  // The temporary name keeps within the directory's name limit, so every
  // name that can exist can be saved: a long base is cut short for it. A
  // name that a cleanup removed before its lock was held is given up for
  // the next one.
  static unsigned counter = 0;
  bool retry = true;
  for (int attempt = 0; attempt < 100 && retry; ++attempt) {
    char suffix[kSuffixRoom];
    std::snprintf(suffix, sizeof suffix, CHANBASE_TEMPORARY_MARK "%lu-%u", pid,
                  ++counter);
    const std::size_t suffixLength = std::strlen(suffix);
    std::size_t keep = std::strlen(base);
    if (nameMax > suffixLength && keep + suffixLength > nameMax)
      keep = nameMax - suffixLength;
    std::memcpy(temp + baseAt + keep, suffix, suffixLength + 1);
    m_hFile = Sys().createExclusive(temp, &retry);
    if (m_hFile == platform::kNoFile) {
      Failed();
      continue;
    }
    if (Sys().holdLock(m_hFile, temp, &m_hLock)) break;
    Abandon(m_hFile);
    m_hFile = platform::kNoFile;
    retry = true;
  }
  FreeBytes(dir);
  if (m_hFile == platform::kNoFile) {
    FreeBytes(temp);
    Discard();
    return RESULT_OPEN_FAILED;
  }
  m_pTemp = temp;  // exists now: Discard removes it
  if (takeOwner) platform::TakeOwnerAndMode(m_hFile, owner);
  return RESULT_OK;
}

int32_t CAtomicFile::WriteAll(const uint8_t* data, std::size_t length) {
  if (m_hFile == platform::kNoFile) return RESULT_FAILED;
  if (!Sys().writeFully(m_hFile, data, length) || !Sys().sync(m_hFile)) {
    Failed();
    return RESULT_FAILED;
  }
  return RESULT_OK;
}

int32_t CAtomicFile::Commit() {
  if (m_hFile == platform::kNoFile) return RESULT_FAILED;
  const bool closed = Sys().close(m_hFile);
  if (!closed) Failed();
  m_hFile = platform::kNoFile;
  if (!closed) {
    Discard();
    return RESULT_FAILED;
  }
  // Renamed under its lock: up to here it is a temporary file in use.
  if (!Sys().replace(m_pTemp, m_pTarget)) {
    Failed();
    Discard();
    return RESULT_OPEN_FAILED;
  }
  FreeBytes(m_pTemp);  // it is the target now
  m_pTemp = nullptr;
  char* dir = DirectoryOf(m_pTarget);
  if (dir != nullptr) SyncDirectory(dir);
  FreeBytes(dir);
  Discard();
  return RESULT_OK;
}

}  // namespace chanbase

// ---- for tools beside the library -------------------------------------------

extern "C" int ChanbaseWriteFileAtomic(const char* path, const void* bytes,
                                       size_t length, const char* owner_of) {
  using chanbase::platform::Failure;
  if (path == nullptr || (bytes == nullptr && length > 0))
    return CHANBASE_WRITE_CANNOT_CREATE;
  chanbase::CAtomicFile file;
  const auto kind = [&file](int otherwise) {
    switch (file.LastFailure()) {
      case Failure::kNoSpace: return static_cast<int>(CHANBASE_WRITE_NO_SPACE);
      case Failure::kTooBig: return static_cast<int>(CHANBASE_WRITE_TOO_BIG);
      case Failure::kOther: break;
    }
    return otherwise;
  };
  if (file.Create(path, owner_of) != RESULT_OK)
    return kind(CHANBASE_WRITE_CANNOT_CREATE);
  if (file.WriteAll(static_cast<const uint8_t*>(bytes), length) != RESULT_OK)
    return kind(CHANBASE_WRITE_FAILED);
  const int32_t committed = file.Commit();
  if (committed == RESULT_OK) return CHANBASE_WRITE_OK;
  return kind(committed == RESULT_FAILED ? CHANBASE_WRITE_FAILED
                                         : CHANBASE_WRITE_CANNOT_REPLACE);
}

namespace {

struct Listing {
  ChanbaseTemporaryFound found;
  void* context;
};

void Report(const char*path, const char* name, unsigned long pid,
            void* context) {
  const Listing& l = *static_cast<const Listing*>(context);
  int state = CHANBASE_TEMPORARY_FOREIGN;
  switch (chanbase::platform::ExamineTemporary(path)) {
    case chanbase::platform::Temporary::kLeftover:
      state = CHANBASE_TEMPORARY_LEFTOVER;
      break;
    case chanbase::platform::Temporary::kInUse:
      state = CHANBASE_TEMPORARY_IN_USE;
      break;
    case chanbase::platform::Temporary::kForeign:
      break;
  }
  l.found(name, pid, state, l.context);
}

}  // namespace

extern "C" void ChanbaseFindTemporaryFiles(const char* target,
                                           ChanbaseTemporaryFound found,
                                           void* context) {
  using chanbase::FreeBytes;
  if (target == nullptr || found == nullptr) return;
  // Beside the file a write replaces, as CAtomicFile::Create looks.
  char* resolved = chanbase::platform::LinkTarget(target);
  Listing listing = {found, context};
  chanbase::ForEachTemporaryOf(resolved != nullptr ? resolved : target,
                               Report, &listing);
  FreeBytes(resolved);
}

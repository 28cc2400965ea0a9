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
#include "chanbase/ChanbaseTemporary.h"

namespace chanbase {

// ---- the system calls, with the test build's faults -------------------------

#ifdef CHANBASE_TEST_HOOKS
namespace {

unsigned g_armed = 0;  // one bit per FileStep
unsigned Bit(FileStep step) { return 1u << static_cast<unsigned>(step); }

bool Armed(FileStep step) {
  if ((g_armed & Bit(step)) == 0) return false;
  g_armed &= ~Bit(step);
  return true;
}

// The simulated power loss. While a cut is armed every change the layer
// makes is journaled with what it takes to undo it; the cut then undoes
// what was not yet durable, through the plain standard streams.
long g_calls = 0;
long g_cutAt = -1;
bool g_cut = false;
bool g_keepDirectory = false;

constexpr int kJournal = 32;
enum class Change { kCreated, kRenamed, kRemoved };
struct Undo {
  Change change;
  char* path;   // created, removed: the name; renamed: the new name
  char* from;   // renamed: the old name
  uint8_t* old;  // renamed over, removed: the bytes that were there
  long oldLength;  // -1: nothing was there
};
Undo g_undo[kJournal];
int g_undoCount = 0;
struct Written {
  intptr_t file;
  char* path;
  long synced;
  long length;
  bool open;
};
Written g_written[4];
int g_writtenCount = 0;

char* Dup(const char* s) {
  char* d = static_cast<char*>(std::malloc(std::strlen(s) + 1));
  if (d != nullptr) std::strcpy(d, s);
  return d;
}

// The bytes of a file, or -1 when there is none.
long Slurp(const char* path, uint8_t** bytes) {
  *bytes = nullptr;
  std::FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return -1;
  long n = 0;
  uint8_t chunk[65536];
  for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, f)) > 0;) {
    *bytes = static_cast<uint8_t*>(std::realloc(*bytes, n + got));
    std::memcpy(*bytes + n, chunk, got);
    n += static_cast<long>(got);
  }
  std::fclose(f);
  return n;
}

void Spill(const char* path, const uint8_t* bytes, long n) {
  std::FILE* f = std::fopen(path, "wb");
  if (f == nullptr) return;
  if (n > 0) std::fwrite(bytes, 1, n, f);
  std::fclose(f);
}

void Journal(Change change, const char* path, const char* from) {
  if (g_undoCount == kJournal) std::abort();
  Undo& u = g_undo[g_undoCount++];
  u.change = change;
  u.path = Dup(path);
  u.from = from ? Dup(from) : nullptr;
  u.oldLength = change == Change::kCreated ? -1 : Slurp(path, &u.old);
}

// The directory's changes so far are durable.
void ForgetJournal() {
  for (int i = 0; i < g_undoCount; ++i) {
    std::free(g_undo[i].path);
    std::free(g_undo[i].from);
    std::free(g_undo[i].old);
  }
  g_undoCount = 0;
}

void ForgetWritten() {
  for (int i = 0; i < g_writtenCount; ++i) std::free(g_written[i].path);
  g_writtenCount = 0;
}

Written* WrittenFile(intptr_t file) {
  for (int i = 0; i < g_writtenCount; ++i)
    if (g_written[i].file == file) return &g_written[i];
  return nullptr;
}

// What the disk holds after the power went at this moment.
void LosePower() {
  g_cut = true;
  for (int i = 0; i < g_writtenCount; ++i) {
    Written& w = g_written[i];
    // Closed first: Windows lets nobody else open them while they are open.
    if (w.open) platform::Close(w.file);
    w.open = false;
    if (w.path == nullptr || w.synced == w.length) continue;
    uint8_t* bytes;
    const long n = Slurp(w.path, &bytes);
    if (n >= 0) Spill(w.path, bytes, w.synced < n ? w.synced : n);
    std::free(bytes);
  }
  for (int i = g_keepDirectory ? -1 : g_undoCount - 1; i >= 0; --i) {
    const Undo& u = g_undo[i];
    switch (u.change) {
      case Change::kCreated:
        std::remove(u.path);
        break;
      case Change::kRenamed:
        std::rename(u.path, u.from);
        if (u.oldLength >= 0) Spill(u.path, u.old, u.oldLength);
        break;
      case Change::kRemoved:
        if (u.oldLength >= 0) Spill(u.path, u.old, u.oldLength);
        break;
    }
  }
  ForgetJournal();
}

// Counts a system call; false when the power is gone.
bool PowerOn() {
  if (g_cut) return false;
  if (g_calls++ == g_cutAt) LosePower();
  return !g_cut;
}

bool Journaling() { return g_cutAt >= 0; }

}  // namespace

void FailFileStepForTesting(FileStep step) { g_armed |= Bit(step); }

void ResetFileFaultsForTesting() {
  g_armed = 0;
  g_cutAt = -1;
  g_cut = false;
  ForgetJournal();
  ForgetWritten();
}

long FileCallCountForTesting() { return g_calls; }

void CutPowerAtFileCallForTesting(long n, bool keepDirectory) {
  // Moving a cut that has not come yet keeps what it would lose.
  if (g_cutAt < 0 || g_cut) {
    ForgetJournal();
    ForgetWritten();
  }
  g_cut = false;
  g_cutAt = n;
  g_keepDirectory = keepDirectory;
}

bool PowerWasCutForTesting() { return g_cut; }
#endif  // CHANBASE_TEST_HOOKS

namespace {

// The shim's calls as the sequence makes them. In the test build each
// counts as a moment the power may go, and each can be made to fail.
#ifdef CHANBASE_TEST_HOOKS
#define CHANBASE_SYSCALL(fail) \
  if (!PowerOn()) return fail
#define CHANBASE_FAULT(step, fail) \
  if (Armed(step)) return fail
#else
#define CHANBASE_SYSCALL(fail)
#define CHANBASE_FAULT(step, fail)
#endif

intptr_t OpenForRead(const char* path) {
  CHANBASE_SYSCALL(platform::kNoFile);
  CHANBASE_FAULT(FileStep::kOpenRead, platform::kNoFile);
  return platform::OpenRegularForRead(path);
}

long ReadSome(intptr_t file, uint8_t* buffer, std::size_t n) {
  CHANBASE_SYSCALL(-1);
  const long got = platform::ReadSome(file, buffer, n);
#ifdef CHANBASE_TEST_HOOKS
  if (got > 0 && Armed(FileStep::kRead)) return -1;
#endif
  return got;
}

intptr_t CreateNew(const char* path, bool* existed) {
  *existed = false;
  CHANBASE_SYSCALL(platform::kNoFile);
  CHANBASE_FAULT(FileStep::kCreate, platform::kNoFile);
  const intptr_t file = platform::CreateExclusive(path, existed);
#ifdef CHANBASE_TEST_HOOKS
  if (file != platform::kNoFile && Journaling()) {
    Journal(Change::kCreated, path, nullptr);
    if (g_writtenCount < 4)
      g_written[g_writtenCount++] = Written{file, Dup(path), 0, 0, true};
  }
#endif
  return file;
}

bool Write(intptr_t file, const uint8_t* data, std::size_t n) {
  CHANBASE_SYSCALL(false);
#ifdef CHANBASE_TEST_HOOKS
  // A short write: half of it reaches the file.
  if (Armed(FileStep::kWrite)) {
    platform::WriteFully(file, data, n / 2);
    return false;
  }
#endif
  const bool ok = platform::WriteFully(file, data, n);
#ifdef CHANBASE_TEST_HOOKS
  if (Written* w = WrittenFile(file)) w->length += static_cast<long>(n);
#endif
  return ok;
}

bool Sync(intptr_t file) {
  CHANBASE_SYSCALL(false);
  CHANBASE_FAULT(FileStep::kSync, false);
  const bool ok = platform::Sync(file);
#ifdef CHANBASE_TEST_HOOKS
  if (Written* w = WrittenFile(file); w != nullptr && ok) w->synced = w->length;
#endif
  return ok;
}

#ifdef CHANBASE_TEST_HOOKS
// False when the power cut closed the file already.
bool StillOpen(intptr_t file) {
  Written* w = WrittenFile(file);
  if (w == nullptr) return true;
  const bool open = w->open;
  w->open = false;
  return open;
}
#endif

// A close without a result to report: on the paths that give up anyway.
// Closing changes nothing on the disk, so it happens with the power gone
// too.
void Abandon(intptr_t file) {
#ifdef CHANBASE_TEST_HOOKS
  if (!StillOpen(file)) return;
#endif
  platform::Close(file);
}

bool Close(intptr_t file) {
#ifdef CHANBASE_TEST_HOOKS
  if (!PowerOn() || Armed(FileStep::kClose)) {
    Abandon(file);
    return false;
  }
  if (!StillOpen(file)) return false;
#endif
  return platform::Close(file);
}

bool Replace(const char* from, const char* to) {
  CHANBASE_SYSCALL(false);
  CHANBASE_FAULT(FileStep::kRename, false);
#ifdef CHANBASE_TEST_HOOKS
  if (Journaling()) {
    Journal(Change::kRenamed, to, from);
    for (int i = 0; i < g_writtenCount; ++i) {
      if (g_written[i].path != nullptr && std::strcmp(g_written[i].path, from) == 0) {
        std::free(g_written[i].path);
        g_written[i].path = Dup(to);
      }
    }
  }
#endif
  return platform::Replace(from, to);
}

bool Remove(const char* path) {
  CHANBASE_SYSCALL(false);
#ifdef CHANBASE_TEST_HOOKS
  if (Journaling()) Journal(Change::kRemoved, path, nullptr);
#endif
  return platform::Remove(path);
}

void SyncDirectory(const char* dir) {
  CHANBASE_SYSCALL();
  // Best effort: some file systems refuse to sync a directory, and the save
  // has happened by then.
  if (!platform::SyncDirectory(dir)) return;
#ifdef CHANBASE_TEST_HOOKS
  ForgetJournal();
#endif
}

#undef CHANBASE_SYSCALL
#undef CHANBASE_FAULT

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

struct StaleSearch {
  const char* dir;  // with its separator, or ""
  const char* base;
  std::size_t nameMax;
  unsigned long self;
};

void RemoveIfStale(const char* name, void* context) {
  const StaleSearch& s = *static_cast<const StaleSearch*>(context);
  unsigned long pid;
  if (!ChanbaseIsTemporaryName(name, s.base, s.nameMax, &pid) ||
      pid == s.self || platform::ProcessRuns(pid))
    return;
  char* path = CopyOf(s.dir, std::strlen(name));
  if (path == nullptr) return;
  std::strcat(path, name);
  Remove(path);
  FreeBytes(path);
}

}  // namespace

// ---- the load's read ----------------------------------------------------------

int32_t ReadWholeFile(const char* path, uint8_t** data, int32_t* length) {
  *data = nullptr;
  *length = 0;
  const intptr_t file = OpenForRead(path);
  if (file == platform::kNoFile) return RESULT_OPEN_FAILED;
  int32_t result = RESULT_READ_FAILED;
  const int64_t size = platform::SizeOf(file);
  uint8_t* buffer = size >= 0 && size <= INT32_MAX
                        ? static_cast<uint8_t*>(AllocBytes(size))
                        : nullptr;
  if (buffer != nullptr) {
    int64_t got = 0;
    long n = 1;
    while (got < size && (n = ReadSome(file, buffer + got, size - got)) > 0)
      got += n;
    // One byte more must not arrive either: the file did not grow.
    uint8_t extra;
    if (got == size && n > 0 && ReadSome(file, &extra, 1) == 0) {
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
    : m_pTarget(nullptr), m_pTemp(nullptr), m_hFile(platform::kNoFile) {}

CAtomicFile::~CAtomicFile() { Discard(); }

void CAtomicFile::Discard() {
  if (m_hFile != platform::kNoFile) Abandon(m_hFile);
  m_hFile = platform::kNoFile;
  if (m_pTemp != nullptr) Remove(m_pTemp);
  FreeBytes(m_pTemp);
  FreeBytes(m_pTarget);
  m_pTemp = nullptr;
  m_pTarget = nullptr;
}

int32_t CAtomicFile::Create(const char* target) {
  Discard();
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

  // What killed saves of this target left: removed when their process is
  // gone. The bare-name case lists "." but joins names without it.
  StaleSearch stale = {baseAt == 0 ? "" : dir, base, nameMax, pid};
  platform::ForEachEntry(dir, RemoveIfStale, &stale);

  // The temporary name keeps within the directory's name limit, so every
  // name that can exist can be saved: a long base is cut short for it.
  static unsigned counter = 0;
  bool existed = true;
  for (int attempt = 0; attempt < 100 && existed; ++attempt) {
    char suffix[kSuffixRoom];
    std::snprintf(suffix, sizeof suffix, CHANBASE_TEMPORARY_MARK "%lu-%u", pid,
                  ++counter);
    const std::size_t suffixLength = std::strlen(suffix);
    std::size_t keep = std::strlen(base);
    if (nameMax > suffixLength && keep + suffixLength > nameMax)
      keep = nameMax - suffixLength;
    std::memcpy(temp + baseAt + keep, suffix, suffixLength + 1);
    m_hFile = CreateNew(temp, &existed);
    if (m_hFile != platform::kNoFile) break;
  }
  FreeBytes(dir);
  if (m_hFile == platform::kNoFile) {
    FreeBytes(temp);
    Discard();
    return RESULT_OPEN_FAILED;
  }
  m_pTemp = temp;  // exists now: Discard removes it
  if (replacing) platform::TakeOwnerAndMode(m_hFile, old);
  return RESULT_OK;
}

int32_t CAtomicFile::WriteAll(const uint8_t* data, int32_t length) {
  if (m_hFile == platform::kNoFile || length < 0) return RESULT_FAILED;
  if (!Write(m_hFile, data, static_cast<std::size_t>(length)))
    return RESULT_FAILED;
  return Sync(m_hFile) ? RESULT_OK : RESULT_FAILED;
}

int32_t CAtomicFile::Commit() {
  if (m_hFile == platform::kNoFile) return RESULT_FAILED;
  const bool closed = Close(m_hFile);
  m_hFile = platform::kNoFile;
  if (!closed) {
    Discard();
    return RESULT_FAILED;
  }
  if (!Replace(m_pTemp, m_pTarget)) {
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

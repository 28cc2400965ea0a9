// The file layer's faults and the simulated power loss: a wrapper around
// the system's calls, put in place of them for the test build. While a cut
// is armed every change the layer makes is journaled with what it takes to
// undo it; the cut then undoes what was not yet durable, through the plain
// standard streams.
#include "Fileio_fault.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Fileio.h"

namespace chanbase {
namespace {

using platform::kNoFile;

const platform::Calls& Real() { return platform::System(); }

unsigned g_armed = 0;  // one bit per FileStep
bool g_injected = false;  // the last failure was made here, not by the system

unsigned Bit(FileStep step) { return 1u << static_cast<unsigned>(step); }

bool Armed(FileStep step) {
  if ((g_armed & Bit(step)) == 0) return false;
  g_armed &= ~Bit(step);
  return true;
}

long g_calls = 0;
long g_cutAt = -1;
bool g_cut = false;
bool g_keepDirectory = false;

constexpr int kJournal = 32;
enum class Change { kCreated, kRenamed, kRemoved };
struct Undo {
  Change change;
  char* path;      // created, removed: the name; renamed: the new name
  char* from;      // renamed: the old name
  uint8_t* old;    // renamed over, removed: the bytes that were there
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

bool Journaling() { return g_cutAt >= 0; }

void Journal(Change change, const char* path, const char* from) {
  if (g_undoCount == kJournal) std::abort();
  Undo& u = g_undo[g_undoCount++];
  u.change = change;
  u.path = Dup(path);
  u.from = from ? Dup(from) : nullptr;
  u.old = nullptr;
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
    if (w.open) Real().close(w.file);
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

// Counts a call as a moment the power may go; false when it is gone.
bool PowerOn() {
  g_injected = false;
  if (g_cut) {
    g_injected = true;
    return false;
  }
  if (g_calls++ == g_cutAt) LosePower();
  g_injected = g_cut;
  return !g_cut;
}

// Whether step was armed, which this run of it then fails.
bool Inject(FileStep step) {
  if (!Armed(step)) return false;
  g_injected = true;
  return true;
}

// ---- the wrapped calls ---------------------------------------------------

intptr_t OpenRegularForRead(const char* path) {
  if (!PowerOn() || Inject(FileStep::kOpenRead)) return kNoFile;
  return Real().openRegularForRead(path);
}

long ReadSome(intptr_t file, void* buffer, std::size_t n) {
  if (!PowerOn()) return -1;
  const long got = Real().readSome(file, buffer, n);
  if (got > 0 && Inject(FileStep::kRead)) return -1;
  return got;
}

intptr_t CreateExclusive(const char* path, bool* existed) {
  *existed = false;
  if (!PowerOn() || Inject(FileStep::kCreate)) return kNoFile;
  const intptr_t file = Real().createExclusive(path, existed);
  if (file != kNoFile && Journaling()) {
    Journal(Change::kCreated, path, nullptr);
    if (g_writtenCount < 4)
      g_written[g_writtenCount++] = Written{file, Dup(path), 0, 0, true};
  }
  return file;
}

// Takes no lock and changes nothing on the disk: no moment of its own.
bool HoldLock(intptr_t file, const char* path, intptr_t* lock) {
  return Real().holdLock(file, path, lock);
}

bool WriteFully(intptr_t file, const void* data, std::size_t n) {
  if (!PowerOn()) return false;
  // A short write: half of it reaches the file.
  if (Inject(FileStep::kWrite)) {
    Real().writeFully(file, data, n / 2);
    return false;
  }
  const bool ok = Real().writeFully(file, data, n);
  if (Written* w = WrittenFile(file)) w->length += static_cast<long>(n);
  return ok;
}

bool Sync(intptr_t file) {
  if (!PowerOn() || Inject(FileStep::kSync)) return false;
  const bool ok = Real().sync(file);
  if (Written* w = WrittenFile(file); w != nullptr && ok) w->synced = w->length;
  return ok;
}

// Closing changes nothing on the disk, so a file is closed with the power
// gone too; once only, when the cut closed it already.
bool Close(intptr_t file) {
  const bool on = PowerOn();
  const bool fail = !on || Inject(FileStep::kClose);
  Written* w = WrittenFile(file);
  if (w != nullptr && !w->open) return false;
  if (w != nullptr) w->open = false;
  const bool closed = Real().close(file);
  return closed && !fail;
}

bool Replace(const char* from, const char* to) {
  if (!PowerOn() || Inject(FileStep::kRename)) return false;
  if (Journaling()) {
    Journal(Change::kRenamed, to, from);
    for (int i = 0; i < g_writtenCount; ++i) {
      if (g_written[i].path != nullptr &&
          std::strcmp(g_written[i].path, from) == 0) {
        std::free(g_written[i].path);
        g_written[i].path = Dup(to);
      }
    }
  }
  return Real().replace(from, to);
}

bool Remove(const char* path) {
  if (!PowerOn()) return false;
  if (Journaling()) Journal(Change::kRemoved, path, nullptr);
  return Real().remove(path);
}

bool RemoveLeftover(const char* path) {
  if (!PowerOn()) return false;
  if (Journaling() &&
      platform::ExamineTemporary(path) == platform::Temporary::kLeftover)
    Journal(Change::kRemoved, path, nullptr);
  return Real().removeLeftover(path);
}

bool SyncDirectory(const char* dir) {
  if (!PowerOn()) return false;
  const bool ok = Real().syncDirectory(dir);
  if (ok) ForgetJournal();
  return ok;
}

platform::Failure LastFailure() {
  return g_injected ? platform::Failure::kOther : Real().lastFailure();
}

constexpr platform::Calls kFaulty = {
    OpenRegularForRead, ReadSome, CreateExclusive, HoldLock,
    WriteFully,         Sync,     Close,           Replace,
    Remove,             RemoveLeftover, SyncDirectory, LastFailure,
};

void Install() { UseFileCalls(&kFaulty); }

}  // namespace

void FailFileStepForTesting(FileStep step) {
  Install();
  g_armed |= Bit(step);
}

void ResetFileFaultsForTesting() {
  Install();
  g_armed = 0;
  g_cutAt = -1;
  g_cut = false;
  ForgetJournal();
  ForgetWritten();
}

long FileCallCountForTesting() {
  Install();
  return g_calls;
}

void CutPowerAtFileCallForTesting(long n, bool keepDirectory) {
  Install();
  // Moving a cut that has not come yet keeps what it would lose.
  if (g_cutAt < 0 || g_cut) {
    ForgetJournal();
    ForgetWritten();
  }
  g_cut = false;
  g_cutAt = n;
  g_keepDirectory = keepDirectory;
}

bool PowerWasCutForTesting() {
  Install();
  return g_cut;
}

}  // namespace chanbase

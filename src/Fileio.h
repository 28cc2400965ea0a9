// The library's file input and output. The load reads a whole file into a
// fresh buffer; the save writes a whole image through CAtomicFile, which
// never touches an existing file at the target path until the new content is
// complete and on disk. Both are written once, here, over the few system
// calls of the platform shim below (Fileio_posix.cc, Fileio_win32.cc). The
// tool's backup reaches the same sequence through ChanbaseWriteFileAtomic
// (chanbase/ChanbaseFile.h).
#ifndef CHANBASE_FILEIO_H_
#define CHANBASE_FILEIO_H_

#include <cstddef>
#include <cstdint>

namespace chanbase {

namespace platform {
struct Calls;
enum class Failure { kOther, kNoSpace, kTooBig };
}  // namespace platform

// Reads the regular file at path into *data (from AllocBytes; the caller
// frees it) and its length into *length. RESULT_OK; RESULT_OPEN_FAILED when
// it cannot be opened or is no regular file (a pipe, a device, a directory:
// refused without waiting for a writer); RESULT_READ_FAILED when its length
// exceeds what a signed 32-bit length holds, no memory is left, or other
// than that many bytes arrive. On failure *data is null.
int32_t ReadWholeFile(const char* path, uint8_t** data, int32_t* length);

// A file that takes the place of the one at a path only when Commit
// succeeds. It is written as a new file beside the target (same directory,
// so the final rename stays on one file system) and synced before the
// rename; a CAtomicFile that is destroyed without a successful Commit
// removes that file again. While it exists, the new file is held under an
// exclusive lock (on Windows: open, which keeps it from being deleted).
//
// Create first removes the leftovers of earlier writes of the same target:
// the files named by ChanbaseIsTemporaryName that are regular, belong to the
// caller's user and whose lock it takes without waiting, so never the
// temporary file of a write that is still going on, in whatever process.
class CAtomicFile {
 public:
  CAtomicFile();
  ~CAtomicFile();

  CAtomicFile(const CAtomicFile&) = delete;
  CAtomicFile& operator=(const CAtomicFile&) = delete;

  // Creates the new file for target. It takes the owner, group and mode of
  // ownerOf when that names a regular file, else those of the target when
  // it exists. RESULT_OK, or RESULT_OPEN_FAILED: also for a target that is
  // no regular file or that the caller may not write, which then stays as
  // it is.
  int32_t Create(const char* target, const char* ownerOf = nullptr);

  // Writes length bytes and syncs them to the device. RESULT_OK, or
  // RESULT_FAILED when any of it falls short.
  int32_t WriteAll(const uint8_t* data, std::size_t length);

  // Renames the new file over the target and closes it. RESULT_OK;
  // RESULT_FAILED when the close loses data; RESULT_OPEN_FAILED when the
  // target cannot be replaced.
  int32_t Commit();

  // What the system said when Create, WriteAll or Commit last failed.
  platform::Failure LastFailure() const { return m_failure; }

 private:
  void Discard();
  void Failed();

  char* m_pTarget;  // the file to replace; a link is followed
  char* m_pTemp;    // the new file beside it; null once it is the target
  intptr_t m_hFile;
  intptr_t m_hLock;  // holds the new file's lock across its close
  platform::Failure m_failure;
};

// The platform shim: every call of the system the file layer makes, and no
// policy. A file is a descriptor on POSIX and a handle on Windows, kept in
// an intptr_t; kNoFile is neither.
namespace platform {

constexpr intptr_t kNoFile = -1;

// What the layer looks at before it replaces a path.
struct PathFacts {
  bool exists;
  bool regular;
  bool writable;  // the calling process may write the file
  // POSIX only: permission bits, owner and group.
  uint32_t mode;
  uint32_t owner;
  uint32_t group;
};

// The system's calls of the layer's two sequences that read or change the
// disk. The sequences make them through a table, FileCalls(), so that a
// test build can wrap them (the fault and power-loss simulator of
// Fileio_fault.cc) as it wraps nothing else.

// Opens an existing file for reading without blocking on it (a pipe with
// no writer), and only when the open file is a regular one; kNoFile else.
intptr_t OpenRegularForRead(const char* path);
// Up to n bytes; 0 at the end of the file, -1 on an error.
long ReadSome(intptr_t file, void* buffer, std::size_t n);
// Creates path, which must not exist yet, for writing (a link planted at
// the name is not followed). kNoFile on failure; *existed then tells
// whether something had the name already.
intptr_t CreateExclusive(const char* path, bool* existed);
// Takes the exclusive lock of a file just created at path, waiting for a
// cleanup that holds it, and keeps it in *lock (kNoFile where the open
// file itself is the lock, or where the file system has no locks). False
// when path no longer names file: a cleanup took it first.
bool HoldLock(intptr_t file, const char* path, intptr_t* lock);
// Writes all n bytes, or returns false.
bool WriteFully(intptr_t file, const void* data, std::size_t n);
bool Sync(intptr_t file);
bool Close(intptr_t file);
// Renames from over to, replacing it.
bool Replace(const char* from, const char* to);
bool Remove(const char* path);
// Removes path when ExamineTemporary would call it a leftover, deciding on
// what it opened and holding its lock over the removal.
bool RemoveLeftover(const char* path);
// Makes the renames, creations and removals in dir durable.
bool SyncDirectory(const char* dir);
// Why the call that failed last failed.
Failure LastFailure();

// The table: one entry for each of the functions above, in their order.
struct Calls {
  intptr_t (*openRegularForRead)(const char* path);
  long (*readSome)(intptr_t file, void* buffer, std::size_t n);
  intptr_t (*createExclusive)(const char* path, bool* existed);
  bool (*holdLock)(intptr_t file, const char* path, intptr_t* lock);
  bool (*writeFully)(intptr_t file, const void* data, std::size_t n);
  bool (*sync)(intptr_t file);
  bool (*close)(intptr_t file);
  bool (*replace)(const char* from, const char* to);
  bool (*remove)(const char* path);
  bool (*removeLeftover)(const char* path);
  bool (*syncDirectory)(const char* dir);
  Failure (*lastFailure)();
};

// The system's calls.
const Calls& System();

// What the file at path, named as a temporary file, is: a leftover when it
// is a regular file (no link followed) of the caller's user whose lock can
// be taken without waiting, in use when its lock is held, foreign else. On
// Windows a leftover is a file without the directory or reparse attribute
// that nothing holds open, and an open one is in use.
enum class Temporary { kLeftover, kInUse, kForeign };
Temporary ExamineTemporary(const char* path);

// The size of an open file, or -1.
int64_t SizeOf(intptr_t file);
// Facts of what path names, links followed; false when nothing is there.
bool Stat(const char* path, PathFacts* facts);
// Gives an open new file the owner, group and mode of an old one, as far as
// the process may.
void TakeOwnerAndMode(intptr_t file, const PathFacts& old);

// The file a save of path replaces: where path leads when it is a link
// (from AllocBytes), or null when that cannot be told (then path itself).
char* LinkTarget(const char* path);
// The longest name the directory takes.
std::size_t NameMax(const char* dir);
// Calls f for the name of every entry of dir.
void ForEachEntry(const char* dir, void (*f)(const char* name, void* context),
                  void* context);
unsigned long ProcessID();
// Whether c ends a directory part of a path.
bool IsSeparator(char c);

}  // namespace platform

// The calls the file layer makes: the system's, or the ones a test put in
// their place with UseFileCalls (null: the system's again). Not to be
// changed while a file of the layer is open.
const platform::Calls& FileCalls();
void UseFileCalls(const platform::Calls* calls);

}  // namespace chanbase

#endif  // CHANBASE_FILEIO_H_

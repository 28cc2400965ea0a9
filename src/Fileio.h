// The library's file input and output. The load reads a whole file into a
// fresh buffer; the save writes a whole image through CAtomicFile, which
// never touches an existing file at the target path until the new content is
// complete and on disk. Both are written once, here, over the few system
// calls of the platform shim below (Fileio_posix.cc, Fileio_win32.cc).
#ifndef CHANBASE_FILEIO_H_
#define CHANBASE_FILEIO_H_

#include <cstddef>
#include <cstdint>

namespace chanbase {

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
// removes that file again. Temporary files that saves of the same target
// in processes that have died left behind are removed by Create.
class CAtomicFile {
 public:
  CAtomicFile();
  ~CAtomicFile();

  CAtomicFile(const CAtomicFile&) = delete;
  CAtomicFile& operator=(const CAtomicFile&) = delete;

  // Creates the new file for target. RESULT_OK, or RESULT_OPEN_FAILED:
  // also for a target that is no regular file or that the caller may not
  // write, which then stays as it is.
  int32_t Create(const char* target);

  // Writes length bytes and syncs them to the device. RESULT_OK, or
  // RESULT_FAILED when any of it falls short.
  int32_t WriteAll(const uint8_t* data, int32_t length);

  // Closes the new file and renames it over the target. RESULT_OK;
  // RESULT_FAILED when the close loses data; RESULT_OPEN_FAILED when the
  // target cannot be replaced.
  int32_t Commit();

 private:
  void Discard();

  char* m_pTarget;  // the file to replace; a link is followed
  char* m_pTemp;    // the new file beside it; null once it is the target
  intptr_t m_hFile;
};

// The steps of the file layer, each of which a test build can make fail.
enum class FileStep { kOpenRead, kRead, kCreate, kWrite, kSync, kClose,
                      kRename };

#ifdef CHANBASE_TEST_HOOKS
// Makes the next run of step fail (a read or write then falls short).
void FailFileStepForTesting(FileStep step);
// Disarms every failure still armed, and ends a simulated power loss.
void ResetFileFaultsForTesting();

// Power loss: the system calls the file layer makes, counted from 0, and a
// cut at one of them. At the cut, and for every call after it until
// ResetFileFaultsForTesting, nothing reaches the disk any more; what the
// disk held at that moment is left as a power loss may leave it: every file
// written since it was last synced loses what it was not synced with (as
// if those writes never happened), and every rename, creation and removal
// since the directory was last synced is undone, or, with keepDirectory,
// kept (the disk may have written either). Then the disk is as the machine
// would find it on the next boot.
long FileCallCountForTesting();
void CutPowerAtFileCallForTesting(long n, bool keepDirectory);
bool PowerWasCutForTesting();
#endif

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

// Opens an existing file for reading without blocking on it (a pipe with
// no writer), and only when the open file is a regular one; kNoFile else.
intptr_t OpenRegularForRead(const char* path);
// The size of an open file, or -1.
int64_t SizeOf(intptr_t file);
// Up to n bytes; 0 at the end of the file, -1 on an error.
long ReadSome(intptr_t file, void* buffer, std::size_t n);

// Creates path, which must not exist yet, for writing (a link planted at
// the name is not followed). kNoFile on failure; *existed then tells
// whether something had the name already.
intptr_t CreateExclusive(const char* path, bool* existed);
// Writes all n bytes, or returns false.
bool WriteFully(intptr_t file, const void* data, std::size_t n);
bool Sync(intptr_t file);
bool Close(intptr_t file);
// Renames from over to, replacing it.
bool Replace(const char* from, const char* to);
bool Remove(const char* path);
// Makes the renames, creations and removals in dir durable.
bool SyncDirectory(const char* dir);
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
// False only when no process of that ID runs on this machine.
bool ProcessRuns(unsigned long pid);

}  // namespace platform

}  // namespace chanbase

#endif  // CHANBASE_FILEIO_H_

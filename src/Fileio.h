// The library's file input and output. The load reads a whole file into a
// fresh buffer; the save writes a whole image through CAtomicFile, which
// never touches an existing file at the target path until the new content is
// complete and on disk.
#ifndef CHANBASE_FILEIO_H_
#define CHANBASE_FILEIO_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace chanbase {

// Reads the file at path into *data (from AllocBytes; the caller frees it)
// and its length into *length. RESULT_OK; RESULT_OPEN_FAILED when it cannot
// be opened; RESULT_READ_FAILED when its length cannot be told or exceeds
// what a signed 32-bit length holds, no memory is left, or fewer bytes
// arrive than the file holds. On failure *data is null.
int32_t ReadWholeFile(const char* path, uint8_t** data, int32_t* length);

// A file that takes the place of the one at a path only when Commit
// succeeds. It is written as a new file beside the target (same directory,
// so the final rename stays on one file system); a CAtomicFile that is
// destroyed without a successful Commit removes that file again.
class CAtomicFile {
 public:
  CAtomicFile();
  ~CAtomicFile();

  CAtomicFile(const CAtomicFile&) = delete;
  CAtomicFile& operator=(const CAtomicFile&) = delete;

  // Creates the new file for target. RESULT_OK, or RESULT_OPEN_FAILED.
  int32_t Create(const char* target);

  // Writes length bytes, then flushes and syncs them to the device.
  // RESULT_OK, or RESULT_FAILED when any of it falls short.
  int32_t WriteAll(const uint8_t* data, int32_t length);

  // Closes the new file and renames it over the target. RESULT_OK;
  // RESULT_FAILED when the close loses data; RESULT_OPEN_FAILED when the
  // target cannot be replaced.
  int32_t Commit();

 private:
  void Discard();

  struct Impl;
  Impl* m_pImpl;
};

// The steps of the file layer, each of which a test build can make fail.
enum class FileStep { kOpenRead, kRead, kCreate, kWrite, kFlush, kSync,
                      kRename };

#ifdef CHANBASE_TEST_HOOKS
// Makes the next run of step fail (a read or write then falls short).
void FailFileStepForTesting(FileStep step);
// Disarms every failure still armed.
void ResetFileFaultsForTesting();
#endif

// Helpers that both platform parts of CAtomicFile use.
namespace fileio_detail {
// Room that NextTemporaryName needs behind a path.
constexpr std::size_t kTemporarySuffixRoom = 48;
// A copy of s from AllocBytes with room for extra more bytes, or null. The
// file layer never allocates through operator new: without exceptions a
// failed allocation there would end the host.
char* CopyOf(const char* s, std::size_t extra);
// Writes the next name of this process's temporary files behind the first
// base bytes of name: ".tmp-PID-N", N counting up across the process.
void NextTemporaryName(char* name, std::size_t base, unsigned long pid);
}  // namespace fileio_detail

// Whether an open stream reads a regular file (platform part).
bool IsRegularFile(std::FILE* f);

// True when a test has armed a failure of this step; it fires once. Always
// false outside test builds.
bool FileStepFails(FileStep step);

}  // namespace chanbase

#endif  // CHANBASE_FILEIO_H_

#include "Fileio.h"

#include <cstdio>
#include <cstring>

#include "Memory.h"
#include "chanbase/Chanbase.h"

namespace chanbase {

#ifdef CHANBASE_TEST_HOOKS
namespace {
unsigned g_armed = 0;  // one bit per FileStep
unsigned Bit(FileStep step) { return 1u << static_cast<unsigned>(step); }
}  // namespace

void FailFileStepForTesting(FileStep step) { g_armed |= Bit(step); }
void ResetFileFaultsForTesting() { g_armed = 0; }

bool FileStepFails(FileStep step) {
  if ((g_armed & Bit(step)) == 0) return false;
  g_armed &= ~Bit(step);
  return true;
}
#else
bool FileStepFails(FileStep) { return false; }
#endif

namespace fileio_detail {

char* CopyOf(const char* s, std::size_t extra) {
  const std::size_t n = std::strlen(s);
  char* copy = static_cast<char*>(AllocBytes(n + extra + 1));
  if (copy != nullptr) std::memcpy(copy, s, n + 1);
  return copy;
}

void NextTemporaryName(char* name, std::size_t base, unsigned long pid) {
  static unsigned counter = 0;
  std::snprintf(name + base, kTemporarySuffixRoom, ".tmp-%lu-%u", pid,
                ++counter);
}

}  // namespace fileio_detail

int32_t ReadWholeFile(const char* path, uint8_t** data, int32_t* length) {
  *data = nullptr;
  *length = 0;
  std::FILE* f = FileStepFails(FileStep::kOpenRead) ? nullptr
                                                    : std::fopen(path, "rb");
  if (f == nullptr) return RESULT_OPEN_FAILED;
  if (!IsRegularFile(f)) {  // a directory, a device: no database in there
    std::fclose(f);
    return RESULT_OPEN_FAILED;
  }
  int32_t result = RESULT_READ_FAILED;
  long size = -1;
  if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
  if (size >= 0 && size <= INT32_MAX && std::fseek(f, 0, SEEK_SET) == 0) {
    uint8_t* buffer = static_cast<uint8_t*>(AllocBytes(size));
    if (buffer != nullptr) {
      std::size_t got = std::fread(buffer, 1, size, f);
      if (FileStepFails(FileStep::kRead)) got /= 2;
      // One byte more must not arrive either: the file did not grow.
      if (got == static_cast<std::size_t>(size) && std::fgetc(f) == EOF &&
          !std::ferror(f)) {
        *data = buffer;
        *length = static_cast<int32_t>(size);
        result = RESULT_OK;
      } else {
        FreeBytes(buffer);
      }
    }
  }
  std::fclose(f);
  return result;
}

}  // namespace chanbase

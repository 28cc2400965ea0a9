// The least a load can do, the floor both benchmark programs time a load
// against: read the file into a buffer and copy every slot into flat arrays.
#ifndef CHANBASE_BENCH_LOAD_FLOOR_H_
#define CHANBASE_BENCH_LOAD_FLOOR_H_

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Checksum.h"
#include "Fileformat.h"
#include "chanbase/Chanbase.h"

namespace chanbase_bench {

template <class Rec>
Rec* CopySlots(const uint8_t* payload,
               const chanbase::format::RegionLayout& r) {
  Rec* out = static_cast<Rec*>(std::malloc(sizeof(Rec) * r.slotCount));
  const uint8_t* slot = payload + r.payloadOffset + r.slotsOffset;
  for (int32_t i = 0; i < r.slotCount; ++i, slot += r.slotSize)
    std::memcpy(&out[i], slot, r.slotSize);
  return out;
}

// One load's floor; with sumPayload also the payload's byte sum, as the
// check of its checksum does (by the library's own sum).
inline void LoadFloorOnce(const char* path, bool sumPayload) {
  namespace fmt = chanbase::format;
  const int fd = open(path, O_RDONLY);
  struct stat st;
  fstat(fd, &st);
  uint8_t* image = static_cast<uint8_t*>(std::malloc(st.st_size));
  for (off_t got = 0; got < st.st_size;) {
    const ssize_t n = read(fd, image + got, st.st_size - got);
    if (n <= 0) std::abort();
    got += n;
  }
  close(fd);
  const uint8_t* payload = image + fmt::kHeaderSize;
  if (sumPayload)
    benchmark::DoNotOptimize(chanbase::ByteSum(
        payload, static_cast<int32_t>(st.st_size) - fmt::kHeaderSize));
  SatNodeParam* sats = CopySlots<SatNodeParam>(payload, fmt::kSatRegion);
  TPNodeParam* tps = CopySlots<TPNodeParam>(payload, fmt::kTPRegion);
  ProgNodeParam* progs = CopySlots<ProgNodeParam>(payload, fmt::kProgRegion);
  benchmark::DoNotOptimize(sats);
  benchmark::DoNotOptimize(tps);
  benchmark::DoNotOptimize(progs);
  benchmark::ClobberMemory();
  std::free(progs);
  std::free(tps);
  std::free(sats);
  std::free(image);
}

}  // namespace chanbase_bench

#endif  // CHANBASE_BENCH_LOAD_FLOOR_H_

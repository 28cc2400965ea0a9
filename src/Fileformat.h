// The receiver's channel database file, as the load and the save see it:
// the public numbers of chanbase/ChanbaseFormat.h (which draws the file)
// gathered per region.
#ifndef CHANBASE_FILEFORMAT_H_
#define CHANBASE_FILEFORMAT_H_

#include <cstdint>
#include <cstdlib>

#include "chanbase/ChanbaseFormat.h"

namespace chanbase {
namespace format {

constexpr int32_t kChecksumOffset = CHANBASE_CHECKSUM_OFFSET;
constexpr int32_t kPayloadLengthOffset = CHANBASE_PAYLOAD_LENGTH_OFFSET;
constexpr int32_t kHeaderSize = CHANBASE_HEADER_SIZE;
constexpr uint32_t kChecksumSeed = CHANBASE_CHECKSUM_SEED;

// One region: its bitmap and slots, at offsets from the region's start.
struct RegionLayout {
  int32_t payloadOffset;  // where the region starts in the payload
  int32_t size;           // the region's length
  int32_t bitmapOffset;
  int32_t bitmapBytes;
  int32_t slotsOffset;
  int32_t slotSize;
  int32_t slotCount;
};

#define CHANBASE_REGION_LAYOUT(R)                                      \
  {CHANBASE_##R##_REGION_OFFSET, CHANBASE_##R##_REGION_SIZE,           \
   CHANBASE_##R##_BITMAP_OFFSET, CHANBASE_##R##_BITMAP_SIZE,           \
   CHANBASE_##R##_SLOTS_OFFSET,  CHANBASE_##R##_SLOT_SIZE,             \
   CHANBASE_##R##_SLOT_COUNT}
constexpr RegionLayout kSatRegion = CHANBASE_REGION_LAYOUT(SAT);
constexpr RegionLayout kTPRegion = CHANBASE_REGION_LAYOUT(TP);
constexpr RegionLayout kProgRegion = CHANBASE_REGION_LAYOUT(PROG);
#undef CHANBASE_REGION_LAYOUT

constexpr int32_t kRegionsEnd = CHANBASE_REGIONS_END;
constexpr int32_t kMinFileLength = CHANBASE_MIN_FILE_LENGTH;

// Byte sums for the checksum, in loops that compilers vectorize: fixed
// lengths that are multiples of the vector width, each byte written as its
// distance from zero (the shape of sum-of-absolute-differences
// instructions), and two sums side by side, so that one does not wait for
// the other. Unsigned wrap-around keeps them right modulo 65536.
inline constexpr uint8_t kZeroBytes[128] = {};

template <int32_t kLength>
uint32_t ByteSum(const uint8_t* p) {
  constexpr int32_t kHalf = kLength / 32 * 16;
  constexpr int32_t kRest = kLength - 2 * kHalf;
  static_assert(kHalf <= 128, "the halves fit kZeroBytes");
  uint32_t low = 0;
  uint32_t high = 0;
  for (int32_t i = 0; i < kHalf; ++i) {
    low += static_cast<uint32_t>(std::abs(p[i] - kZeroBytes[i]));
    high += static_cast<uint32_t>(std::abs(p[kHalf + i] - kZeroBytes[i]));
  }
  const uint8_t* rest = p + 2 * kHalf;
  if (kRest >= 16) {
    for (int32_t i = 0; i < 16; ++i)
      low += static_cast<uint32_t>(std::abs(rest[i] - kZeroBytes[i]));
    rest += 16;
  }
  for (int32_t i = 0; i < kRest % 16; ++i) high += rest[i];
  return low + high;
}

inline uint32_t ByteSum(const uint8_t* p, int32_t length) {
  uint32_t sum = 0;
  int32_t i = 0;
  for (; length - i >= 256; i += 256) sum += ByteSum<256>(p + i);
  for (; i < length; ++i) sum += p[i];
  return sum;
}

}  // namespace format
}  // namespace chanbase

#endif  // CHANBASE_FILEFORMAT_H_

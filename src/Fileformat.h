// The receiver's channel database file. Every offset and size of the format
// is named here, once.
//
//   offset 0      u16  checksum: (0x55 + sum of the payload bytes) mod 65536
//   offset 2      i32  payload length N
//   offset 6      N    payload; the three regions lie at fixed payload
//                      offsets, whatever N says
//   offset 6+N    0-2  trailer bytes; the first selects the program layout
//   behind them        anything, carried through untouched
//
// Multi-byte numbers are little-endian.
#ifndef CHANBASE_FILEFORMAT_H_
#define CHANBASE_FILEFORMAT_H_

#include <cstdint>
#include <cstdlib>

#include "chanbase/Chanbase.h"

namespace chanbase {
namespace format {

constexpr int32_t kChecksumOffset = 0;
constexpr int32_t kPayloadLengthOffset = 2;
constexpr int32_t kHeaderSize = 6;  // the payload starts here
constexpr uint32_t kChecksumSeed = 0x55;

// One region: an occupancy bitmap (bit i % 8 of byte i / 8 is slot i, least
// significant bit first) and fixed-size slots, at offsets from the region's
// start. Bytes between and before them are not interpreted.
struct RegionLayout {
  int32_t payloadOffset;  // where the region starts in the payload
  int32_t size;           // the region's length
  int32_t bitmapOffset;
  int32_t bitmapBytes;
  int32_t slotsOffset;
  int32_t slotSize;
  int32_t slotCount;
};

constexpr RegionLayout kSatRegion = {0, 16828, 0, 25, 28,
                                     CHANBASE_SAT_SLOT_SIZE, 200};
constexpr RegionLayout kTPRegion = {16828, 108376, 0, 375, 376,
                                    CHANBASE_TP_SLOT_SIZE, 3000};
constexpr RegionLayout kProgRegion = {125204, 656524, 22, 500, 524,
                                      CHANBASE_PROG_SLOT_SIZE, 4000};

// Payload bytes the three regions cover, and so the shortest valid file.
constexpr int32_t kRegionsEnd = kProgRegion.payloadOffset + kProgRegion.size;
constexpr int32_t kMinFileLength = kHeaderSize + kRegionsEnd;

constexpr bool Consistent(const RegionLayout& r) {
  return r.bitmapBytes * 8 == r.slotCount &&
         r.bitmapOffset + r.bitmapBytes <= r.slotsOffset &&
         r.slotsOffset + r.slotSize * r.slotCount == r.size;
}
static_assert(Consistent(kSatRegion), "satellite region");
static_assert(Consistent(kTPRegion), "transponder region");
static_assert(Consistent(kProgRegion), "program region");
static_assert(kTPRegion.payloadOffset ==
                  kSatRegion.payloadOffset + kSatRegion.size,
              "regions are contiguous");
static_assert(kProgRegion.payloadOffset ==
                  kTPRegion.payloadOffset + kTPRegion.size,
              "regions are contiguous");
static_assert(kRegionsEnd == 781728 && kMinFileLength == 781734,
              "region extent");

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

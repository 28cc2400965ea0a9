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

}  // namespace format
}  // namespace chanbase

#endif  // CHANBASE_FILEFORMAT_H_

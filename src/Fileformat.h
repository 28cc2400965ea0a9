// The receiver's channel database file, as the load and the save see it:
// the public numbers of chanbase/ChanbaseFormat.h (which draws the file)
// gathered per region.
#ifndef CHANBASE_FILEFORMAT_H_
#define CHANBASE_FILEFORMAT_H_

#include <cstdint>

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

}  // namespace format
}  // namespace chanbase

#endif  // CHANBASE_FILEFORMAT_H_

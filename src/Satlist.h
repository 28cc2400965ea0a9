// CSatList: the satellites. Node IDs are one byte; after a load a
// satellite's ID is its slot number.
#ifndef CHANBASE_SATLIST_H_
#define CHANBASE_SATLIST_H_

#include <cstddef>

#include "Keyedlist.h"

namespace chanbase {

struct SatTraits : WriteEveryRecord {
  static constexpr int32_t kCapacity = 200;
  static constexpr int32_t kRecordSize = sizeof(SatNodeParam);
  static constexpr int32_t kUsedOffset = offsetof(SatNodeParam, Used);
  static constexpr int32_t kNodeIDOffset = offsetof(SatNodeParam, NodeID);
  static constexpr int32_t kNodeIDWidth = 1;
  static constexpr bool kSelectAnyID = false;
  static constexpr bool kMoveByIDRangeChecked = true;
  static constexpr format::RegionLayout kRegion = format::kSatRegion;
  using LoadIDRule = SlotNumberIDs;
};

class CSatList : public CKeyedList<SatTraits> {};

}  // namespace chanbase

#endif  // CHANBASE_SATLIST_H_

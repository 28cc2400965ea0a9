// CTPList: the transponders. A transponder names its satellite by the
// satellite's one-byte node ID (SatNodeID).
#ifndef CHANBASE_TPLIST_H_
#define CHANBASE_TPLIST_H_

#include <cstddef>

#include "Keyedlist.h"

namespace chanbase {

struct TPTraits : WriteEveryRecord {
  static constexpr int32_t kCapacity = 3000;
  static constexpr int32_t kRecordSize = sizeof(TPNodeParam);
  static constexpr int32_t kUsedOffset = offsetof(TPNodeParam, Used);
  static constexpr int32_t kNodeIDOffset = offsetof(TPNodeParam, NodeID);
  static constexpr int32_t kNodeIDWidth = 4;
  static constexpr bool kSelectAnyID = false;
  static constexpr bool kMoveByIDRangeChecked = false;
  static constexpr format::RegionLayout kRegion = format::kTPRegion;
  using LoadIDRule = SlotNumberIDs;
};

class CTPList : public CKeyedList<TPTraits> {
 public:
  // Marks unused every transponder of the satellite, then packs. Always 0.
  int32_t DeleteNodesOfSat(uint8_t satNodeId);
};

}  // namespace chanbase

#endif  // CHANBASE_TPLIST_H_

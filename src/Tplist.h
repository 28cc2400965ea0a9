// CTPList: the transponders. A transponder names its satellite by the
// satellite's one-byte node ID (SatNodeID).
#ifndef CHANBASE_TPLIST_H_
#define CHANBASE_TPLIST_H_

#include "Keyedlist.h"

namespace chanbase {

struct TPTraits : RecordFields<TPNodeParam>, WriteEveryRecord {
  static constexpr format::RegionLayout kRegion = format::kTPRegion;
  static constexpr int32_t kCapacity = kRegion.slotCount;
  static constexpr bool kSelectAnyID = false;
  static constexpr bool kMoveByIDRangeChecked = false;
  using LoadIDRule = SlotNumberIDs;
};

extern template class CKeyedList<TPTraits>;

class CTPList : public CKeyedList<TPTraits> {
 public:
  // Marks unused every transponder of the satellite, then packs. Always 0.
  int32_t DeleteNodesOfSat(uint8_t satNodeId);
};

}  // namespace chanbase

#endif  // CHANBASE_TPLIST_H_

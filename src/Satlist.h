// CSatList: the satellites. Node IDs are one byte; after a load a
// satellite's ID is its slot number.
#ifndef CHANBASE_SATLIST_H_
#define CHANBASE_SATLIST_H_

#include "Keyedlist.h"

namespace chanbase {

struct SatTraits : RecordFields<SatNodeParam>, WriteEveryRecord {
  static constexpr format::RegionLayout kRegion = format::kSatRegion;
  static constexpr int32_t kCapacity = kRegion.slotCount;
  static constexpr bool kSelectAnyID = false;
  static constexpr bool kMoveByIDRangeChecked = true;
  using LoadIDRule = SlotNumberIDs;
};

extern template class CKeyedList<SatTraits>;

class CSatList : public CKeyedList<SatTraits> {};

}  // namespace chanbase

#endif  // CHANBASE_SATLIST_H_

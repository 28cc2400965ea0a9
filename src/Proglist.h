// CProgList: the programs. A program names its satellite (SatNodeID, one
// byte) and its transponder (TPNodeID, 16 bits) by node ID. Program node IDs
// come from the file's program numbers, so they may reach 65535; IDs of
// capacity and more are in no table and found only by scanning.
#ifndef CHANBASE_PROGLIST_H_
#define CHANBASE_PROGLIST_H_

#include <cstddef>

#include "Keyedlist.h"

namespace chanbase {

// Node IDs of a loaded program region, in slot order: a used slot keeps its
// ProgNumber unless an earlier used slot already keeps that number; every
// other slot takes the highest ID in 0..capacity-1 that no used slot keeps
// and no earlier slot was given. So no two nodes share an ID, and a file
// whose used slots hold 0..k-1 gives its unused slots capacity-1 down to k.
// First tells the kept numbers in the load's one pass over the slots;
// the other slots can only be numbered once all kept numbers are known, by
// Later, in slot order.
class ProgNumberIDs {
 public:
  ProgNumberIDs() : m_seen{}, m_kept{}, m_nNextFree(kSlots - 1) {}
  // The slot's number when it keeps it, else kLater.
  int32_t First(int32_t slot, bool used, const uint8_t* slotBytes) {
    static_cast<void>(slot);
    if (!used) return kLater;
    const int32_t number =
        ChanbaseLoadLE16(slotBytes + offsetof(ProgNodeParam, ProgNumber));
    // A flag per ID below the capacity, where most numbers lie: setting
    // one does not wait for the byte of the number before it.
    if (number < kSlots) {
      if (m_kept[number]) return kLater;
      m_kept[number] = 1;
    } else {
      if (Bit(m_seen, number)) return kLater;
      SetBit(m_seen, number);
    }
    return number;
  }
  int32_t Later();

  static constexpr int32_t kLater = -1;

 private:
  static constexpr int32_t kSlots = format::kProgRegion.slotCount;

  static bool Bit(const uint8_t* bits, int32_t i) {
    return (bits[i / 8] >> (i % 8)) & 1;
  }
  static void SetBit(uint8_t* bits, int32_t i) {
    bits[i / 8] |= static_cast<uint8_t>(1u << (i % 8));
  }

  uint8_t m_seen[65536 / 8];   // number of capacity or more kept by a slot
  uint8_t m_kept[kSlots];      // nonzero: ID kept by some used slot
  int32_t m_nNextFree;         // next candidate for slots without a number
};

// Program records are written in two passes, TV then radio, numbered
// across both by their slot; other service types are not written.
struct ProgTraits : RecordFields<ProgNodeParam> {
  static constexpr format::RegionLayout kRegion = format::kProgRegion;
  static constexpr int32_t kCapacity = kRegion.slotCount;
  static constexpr bool kSelectAnyID = true;
  static constexpr bool kMoveByIDRangeChecked = false;
  using LoadIDRule = ProgNumberIDs;
  static constexpr int32_t kWritePasses = 2;
  static bool WrittenInPass(const uint8_t* rec, int32_t pass) {
    return rec[offsetof(ProgNodeParam, ServiceType)] ==
           (pass == 0 ? CHANBASE_SERVICE_TV : CHANBASE_SERVICE_RADIO);
  }
  static void PatchSlot(uint8_t* slot, int32_t k) {
    ChanbaseStoreLE16(slot + offsetof(ProgNodeParam, ProgNumber),
                      static_cast<uint16_t>(k));
  }
};

extern template class CKeyedList<ProgTraits>;

class CProgList : public CKeyedList<ProgTraits> {
 public:
  CProgList() : m_bTrailerFlag1(0), m_bTrailerFlag2(0) {}

  // Marks unused every program of the satellite, then packs. Always 0.
  int32_t DeleteNodesOfSat(uint8_t satNodeId);
  // Marks unused every program whose TPNodeID, widened, equals tpNodeId,
  // then packs. Always 0.
  int32_t DeleteNodesOfTP(int32_t tpNodeId);

  // Puts the records of the selected programs into ascending order of the
  // sort key (a SORT_BY_ value): a quicksort over the selected positions
  // (pivot first, Hoare's two scans) that copies whole records between
  // nodes and relinks none, so selection flags stay with their positions
  // and unselected nodes keep their records. Not stable; hosts see the
  // exact order this algorithm gives, so it must not be replaced by
  // another. 0, with the tables rebuilt and nothing selected; 5 for a bad
  // key or no selection, with nothing changed.
  //
  // What costs in it is the compare, on its worst inputs (in order, or all
  // alike) once per pair. So every selected record's key is ranked once
  // (equal keys, equal ranks) and the quicksort runs on the ranks, each
  // compare an integer compare of the same outcome; the records are then
  // moved once each into the order it reached. A name is compared from its
  // first byte up to its NUL, on into the bytes behind its field when it
  // fills it, but never past the record.
  int32_t SortSelected(int32_t sortKey);

  // A selected record in the sort: its key's rank, and its rank among the
  // selected positions when the sort began.
  struct SortItem {
    int32_t rank;
    int32_t from;
  };
  // A selected record's name while the names are ranked.
  struct NameRank {
    uint64_t head;  // the first 8 bytes, as NameHead gives them
    int32_t from;
    bool whole;     // the name ends within them
  };

  // Exchanges content, trailer flags included, with another program list.
  void SwapList(CProgList& other);

  // Set by the load from the file's trailer bytes; read by nothing inside
  // the library (the first tells the program slot layout).
  uint8_t m_bTrailerFlag1;
  uint8_t m_bTrailerFlag2;

 private:
  // The records of the selected nodes in position order, gathered by
  // SortSelected. The sort steps only from one selected position to the
  // next or the one before, so it runs on their ranks in here, with no walk
  // over the unselected positions between them.
  uint8_t* m_pSortRecords[kCapacity];
  SortItem m_SortItems[kCapacity];
  NameRank m_SortRanking[kCapacity];  // the name ranking's scratch
};

}  // namespace chanbase

#endif  // CHANBASE_PROGLIST_H_

// CKeyedList: the design shared by the satellite, transponder and program
// lists. A Traits class supplies what differs: capacity, record size, where
// Used and NodeID live, which keys some operations accept, the node IDs a
// load gives, and which records the region writer puts in which slot.
//
// On top of CNormallist the list keeps two tables, from node ID and from
// visible index (rank among the used nodes) to position. Invariants, while
// m_bTablesValid is 1:
//  - m_IDTable[k], 0 <= k < capacity, is the position of the last node in
//    list order whose NodeID is k, or -1 when no node bears k.
//  - m_VisibleTable[v] is the position of the v-th node that was used at the
//    last BuildTables, or -1. Only UpdateNodeParam changes Used without a
//    rebuild, so until the next one the table answers by the old flags.
// Every operation that adds, reorders or renumbers nodes ends by rebuilding
// the tables. Lookups take the table when it answers and scan the list from
// the head otherwise. The list never holds more than capacity nodes.
#ifndef CHANBASE_KEYEDLIST_H_
#define CHANBASE_KEYEDLIST_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Fileformat.h"
#include "Normallist.h"
#include "chanbase/Chanbase.h"

namespace chanbase {

// Traits give, as static constexpr members: kCapacity, kRecordSize,
// kUsedOffset, kNodeIDOffset, kNodeIDWidth (1 or 4), kSelectAnyID (SelectNode
// reaches IDs outside 0..capacity-1 by scan), kMoveByIDRangeChecked (a move
// by an ID outside 0..capacity-1 fails), kRegion (format::RegionLayout),
// kWritePasses; and as static functions:
//   LoadIDRule(region)              an object whose Next(slot, used) gives
//                                   the node ID of each slot, in slot order
//   bool WrittenInPass(rec, pass)   whether pass puts the record in the file
//   void PatchSlot(slot, k)         last touch of the slot bytes written
//                                   into slot k
template <class Traits>
class CKeyedList : public CNormallist {
 public:
  static constexpr int32_t kCapacity = Traits::kCapacity;
  static constexpr int32_t kRecordSize = Traits::kRecordSize;

  CKeyedList() : CNormallist(kCapacity), m_bTablesValid(0) { ClearTables(); }

  // Refills the index and both tables from the records.
  void BuildTables();

  // Moves the unused nodes, in their order, behind the last used one; ends
  // with nothing selected and the tables rebuilt.
  void PackUnused();

  // Position of the used node bearing id, or -1 (free, unknown, out of
  // 0..capacity-1). Like the two lookups below, the satellite list reads
  // only the low byte of the key.
  int32_t FindPosByID(int32_t id) const;

  int32_t GetNodeParamByNodeID(void* dst, int32_t id) const;
  int32_t GetNodeParamByVisibleIndex(void* dst, int32_t index) const;

  // Fills the first unused node with record, else appends it; writes Used =
  // 1 and the node's ID into record. 5, with list and record unchanged, when
  // the list is full or memory runs out.
  int32_t AddNode(void* record);

  // Replaces the record bearing record's NodeID, Used included. Leaves the
  // tables alone.
  int32_t UpdateNodeParam(const void* record);

  int32_t SelectNode(int32_t id);
  int32_t UnSelectAllNodes();
  int32_t DeleteSelectedNodes();
  int32_t MoveSelectedNodesToPositionByID(int32_t id);
  int32_t MoveSelectedNodesToPositionByVisibleIndex(int32_t index);

  // Every node's ID becomes its position.
  int32_t ResetNodeIDs();

  // Fills this list, which must be empty, with one node per slot of the
  // region, the used ones first. RESULT_OK, or RESULT_READ_FAILED when
  // memory runs out (the list is then emptied again).
  int32_t LoadFromImage(const uint8_t* region);

  // Writes the used records into the region's bitmap and slots from slot 0,
  // zeroing the rest of both. Always RESULT_OK.
  int32_t SaveToImage(uint8_t* region) const;

  // Exchanges content with another list of the same kind.
  void SwapList(CKeyedList& other);

 protected:
  static bool IsUsed(const uint8_t* r) { return r[Traits::kUsedOffset] != 0; }
  static void SetUsed(uint8_t* r, uint8_t used) {
    r[Traits::kUsedOffset] = used;
  }
  static int32_t NodeIDOf(const uint8_t* r) {
    if (Traits::kNodeIDWidth == 1) return r[Traits::kNodeIDOffset];
    int32_t id;
    std::memcpy(&id, r + Traits::kNodeIDOffset, sizeof id);
    return id;
  }
  // The key of the lookups by node ID or visible index. Satellite keys are
  // one byte wide, like the satellite references that name them: only the
  // low 8 bits of the caller's value count. SelectNode, UpdateNodeParam and
  // the moves take keys whole.
  static int32_t LookupKey(int32_t key) {
    return Traits::kNodeIDWidth == 1 ? (key & 0xFF) : key;
  }
  static void SetNodeID(uint8_t* r, int32_t id) {
    if (Traits::kNodeIDWidth == 1) {
      r[Traits::kNodeIDOffset] = static_cast<uint8_t>(id);
    } else {
      std::memcpy(r + Traits::kNodeIDOffset, &id, sizeof id);
    }
  }

  // Marks unused every record whose owner field (an unsigned field of the
  // given width, 1 or 2 bytes) equals owner, then packs. Positions
  // 0..capacity-1 are each examined once, whatever the order.
  int32_t RemoveOwnedBy(int32_t fieldOffset, int32_t fieldWidth,
                        int32_t owner);

 private:
  void ClearTables();
  // The table's position for key when the tables are current, else -1.
  int32_t TablePos(const int32_t* table, int32_t key) const {
    if (!m_bTablesValid || key < 0 || key >= kCapacity) return -1;
    return table[key];
  }
  int32_t ScanForID(int32_t id) const;
  int32_t ScanForVisible(int32_t index) const;
  // The position of the node bearing id, or -1: the table's node when it
  // has one (and, with matchID, that node bears id), else the first node a
  // scan finds.
  int32_t PosOfID(int32_t id, bool matchID) const;
  // The position of the used node of this visible index, or -1: the table's
  // node when it has one, else the one a scan counts to.
  int32_t PosOfVisible(int32_t index) const;
  // The host-driven moves: the run goes next to the node at target, or,
  // when no node was found (-1), next to the position the key names.
  int32_t MoveSelectedNear(int32_t target, int32_t key);

  uint8_t m_bTablesValid;
  int32_t m_IDTable[kCapacity + 1];
  int32_t m_VisibleTable[kCapacity + 1];
};

template <class T>
void CKeyedList<T>::ClearTables() {
  for (int32_t i = 0; i <= kCapacity; ++i) {
    m_IDTable[i] = -1;
    m_VisibleTable[i] = -1;
  }
}

template <class T>
void CKeyedList<T>::BuildTables() {
  BuildIndex();
  ClearTables();
  int32_t visible = 0;
  for (int32_t p = 0;; ++p) {
    const uint8_t* r = RecordAt(p);
    if (r == nullptr) break;
    if (IsUsed(r) && visible < kCapacity) m_VisibleTable[visible++] = p;
    const int32_t id = NodeIDOf(r);
    if (id >= 0 && id < kCapacity) m_IDTable[id] = p;
  }
  m_bTablesValid = 1;
}

template <class T>
void CKeyedList<T>::PackUnused() {
  UnSelectAll();
  int32_t lastUsed = -1;
  for (int32_t p = 0;; ++p) {
    const uint8_t* r = RecordAt(p);
    if (r == nullptr) break;
    if (IsUsed(r)) {
      lastUsed = p;
    } else {
      SelectAt(p);
    }
  }
  if (lastUsed >= 0) MoveSelectedTo(lastUsed, 1);
  UnSelectAllNodes();
}

template <class T>
int32_t CKeyedList<T>::ScanForID(int32_t id) const {
  for (int32_t p = 0;; ++p) {
    const uint8_t* r = RecordAt(p);
    if (r == nullptr) return -1;
    if (NodeIDOf(r) == id) return p;
  }
}

template <class T>
int32_t CKeyedList<T>::ScanForVisible(int32_t index) const {
  int32_t seen = 0;
  for (int32_t p = 0;; ++p) {
    const uint8_t* r = RecordAt(p);
    if (r == nullptr) return -1;
    if (IsUsed(r) && seen++ == index) return p;
  }
}

template <class T>
int32_t CKeyedList<T>::PosOfID(int32_t id, bool matchID) const {
  const int32_t p = TablePos(m_IDTable, id);
  const uint8_t* r = p >= 0 ? RecordAt(p) : nullptr;
  if (r != nullptr && (!matchID || NodeIDOf(r) == id)) return p;
  return ScanForID(id);
}

template <class T>
int32_t CKeyedList<T>::PosOfVisible(int32_t index) const {
  const int32_t p = TablePos(m_VisibleTable, index);
  if (p >= 0 && RecordAt(p) != nullptr) return p;
  return ScanForVisible(index);
}

template <class T>
int32_t CKeyedList<T>::FindPosByID(int32_t id) const {
  id = LookupKey(id);
  if (id < 0 || id >= kCapacity) return -1;
  const int32_t p = PosOfID(id, true);
  return p >= 0 && IsUsed(RecordAt(p)) ? p : -1;
}

template <class T>
int32_t CKeyedList<T>::GetNodeParamByNodeID(void* dst, int32_t id) const {
  id = LookupKey(id);
  if (dst == nullptr || id < 0 || id >= kCapacity) return RESULT_FAILED;
  const int32_t p = PosOfID(id, true);
  return p >= 0 && GetAt(dst, p, kRecordSize) ? RESULT_OK : RESULT_FAILED;
}

template <class T>
int32_t CKeyedList<T>::GetNodeParamByVisibleIndex(void* dst,
                                                  int32_t index) const {
  index = LookupKey(index);
  if (dst == nullptr || index < 0 || index >= kCapacity) return RESULT_FAILED;
  const int32_t p = PosOfVisible(index);
  return p >= 0 && GetAt(dst, p, kRecordSize) ? RESULT_OK : RESULT_FAILED;
}

template <class T>
int32_t CKeyedList<T>::AddNode(void* record) {
  if (record == nullptr) return RESULT_FAILED;
  uint8_t* rec = static_cast<uint8_t*>(record);
  for (int32_t p = 0;; ++p) {
    uint8_t* r = MutableRecordAt(p);
    if (r == nullptr) break;
    if (!IsUsed(r)) {
      SetUsed(rec, 1);
      SetNodeID(rec, NodeIDOf(r));
      std::memmove(r, rec, kRecordSize);
      BuildTables();
      return RESULT_OK;
    }
  }
  // Every node is used: append, unless the list is full. The host's record
  // is written only once the node exists.
  if (Count() >= kCapacity) return RESULT_FAILED;
  uint8_t copy[kRecordSize];
  std::memcpy(copy, rec, kRecordSize);
  SetUsed(copy, 1);
  SetNodeID(copy, Count());
  if (!AddTail(copy, kRecordSize, 0)) return RESULT_FAILED;
  SetUsed(rec, 1);
  SetNodeID(rec, NodeIDOf(copy));
  BuildTables();
  return RESULT_OK;
}

template <class T>
int32_t CKeyedList<T>::UpdateNodeParam(const void* record) {
  if (record == nullptr) return RESULT_FAILED;
  const int32_t p = PosOfID(NodeIDOf(static_cast<const uint8_t*>(record)), false);
  return p >= 0 && SetAt(record, p, kRecordSize) ? RESULT_OK : RESULT_FAILED;
}

template <class T>
int32_t CKeyedList<T>::SelectNode(int32_t id) {
  if (!T::kSelectAnyID && (id < 0 || id >= kCapacity)) return RESULT_FAILED;
  const int32_t p = PosOfID(id, false);
  return p >= 0 && SelectAt(p) ? RESULT_OK : RESULT_FAILED;
}

template <class T>
int32_t CKeyedList<T>::UnSelectAllNodes() {
  BuildTables();
  UnSelectAll();
  return RESULT_OK;
}

template <class T>
int32_t CKeyedList<T>::DeleteSelectedNodes() {
  for (int32_t p = 0; p < kCapacity; ++p) {
    if (!IsSelectedAt(p)) continue;
    uint8_t* r = MutableRecordAt(p);
    if (r != nullptr) SetUsed(r, 0);
  }
  UnSelectAllNodes();
  PackUnused();
  return RESULT_OK;
}

template <class T>
int32_t CKeyedList<T>::MoveSelectedNear(int32_t target, int32_t key) {
  // A key that names no node is taken as a position.
  MoveSelectedTo(target >= 0 ? target : key, 0);
  UnSelectAllNodes();
  return RESULT_OK;
}

template <class T>
int32_t CKeyedList<T>::MoveSelectedNodesToPositionByID(int32_t id) {
  if (T::kMoveByIDRangeChecked && (id < 0 || id >= kCapacity))
    return RESULT_FAILED;
  return MoveSelectedNear(PosOfID(id, false), id);
}

template <class T>
int32_t CKeyedList<T>::MoveSelectedNodesToPositionByVisibleIndex(
    int32_t index) {
  return MoveSelectedNear(PosOfVisible(index), index);
}

template <class T>
int32_t CKeyedList<T>::ResetNodeIDs() {
  for (int32_t p = 0;; ++p) {
    uint8_t* r = MutableRecordAt(p);
    if (r == nullptr) break;
    SetNodeID(r, p);
  }
  BuildTables();
  return RESULT_OK;
}

template <class T>
int32_t CKeyedList<T>::RemoveOwnedBy(int32_t fieldOffset, int32_t fieldWidth,
                                     int32_t owner) {
  for (int32_t p = 0; p < kCapacity; ++p) {
    uint8_t* r = MutableRecordAt(p);
    if (r == nullptr) break;  // no node at p, nor behind it
    int32_t value = r[fieldOffset];
    if (fieldWidth == 2) value |= static_cast<int32_t>(r[fieldOffset + 1]) << 8;
    if (value == owner) SetUsed(r, 0);
  }
  PackUnused();
  return RESULT_OK;
}

template <class T>
int32_t CKeyedList<T>::LoadFromImage(const uint8_t* region) {
  constexpr format::RegionLayout kRegion = T::kRegion;
  static_assert(kRegion.slotCount == kCapacity, "one node per slot");
  static_assert(kRegion.slotSize < kRecordSize, "slot is the record's head");
  RemoveAll();
  if (!HasIndex() || !ReserveNodes(kRegion.slotCount, kRecordSize))
    return RESULT_READ_FAILED;
  typename T::LoadIDRule ids(region);
  uint8_t rec[kRecordSize] = {};  // the tail bytes that carry nothing are 0
  const uint8_t* bitmap = region + kRegion.bitmapOffset;
  for (int32_t i = 0; i < kRegion.slotCount; ++i) {
    std::memcpy(rec, region + kRegion.slotsOffset + i * kRegion.slotSize,
                kRegion.slotSize);
    const uint8_t used = (bitmap[i / 8] >> (i % 8)) & 1;
    SetUsed(rec, used);
    SetNodeID(rec, ids.Next(i, used != 0));
    if (!AddTail(rec, kRecordSize, 0)) {
      RemoveAll();
      return RESULT_READ_FAILED;
    }
  }
  BuildTables();
  PackUnused();
  return RESULT_OK;
}

template <class T>
int32_t CKeyedList<T>::SaveToImage(uint8_t* region) const {
  constexpr format::RegionLayout kRegion = T::kRegion;
  uint8_t* bitmap = region + kRegion.bitmapOffset;
  uint8_t* slots = region + kRegion.slotsOffset;
  std::memset(bitmap, 0, kRegion.bitmapBytes);
  std::memset(slots, 0,
              static_cast<std::size_t>(kRegion.slotSize) * kRegion.slotCount);
  int32_t k = 0;
  uint8_t rec[kRecordSize];
  for (int32_t pass = 0; pass < T::kWritePasses; ++pass) {
    for (int32_t v = 0; GetNodeParamByVisibleIndex(rec, v) == RESULT_OK; ++v) {
      if (!T::WrittenInPass(rec, pass) || k >= kRegion.slotCount) continue;
      uint8_t* slot = slots + k * kRegion.slotSize;
      std::memcpy(slot, rec, kRegion.slotSize);
      T::PatchSlot(slot, k);
      bitmap[k / 8] |= static_cast<uint8_t>(1u << (k % 8));
      ++k;
    }
  }
  return RESULT_OK;
}

template <class T>
void CKeyedList<T>::SwapList(CKeyedList& other) {
  Swap(other);
  uint8_t valid = m_bTablesValid;
  m_bTablesValid = other.m_bTablesValid;
  other.m_bTablesValid = valid;
  for (int32_t i = 0; i <= kCapacity; ++i) {
    int32_t t = m_IDTable[i];
    m_IDTable[i] = other.m_IDTable[i];
    other.m_IDTable[i] = t;
    t = m_VisibleTable[i];
    m_VisibleTable[i] = other.m_VisibleTable[i];
    other.m_VisibleTable[i] = t;
  }
}

// The constants a list takes from its parameter record.
template <class Rec>
struct RecordFields {
  static constexpr int32_t kRecordSize = sizeof(Rec);
  static constexpr int32_t kUsedOffset = offsetof(Rec, Used);
  static constexpr int32_t kNodeIDOffset = offsetof(Rec, NodeID);
  static constexpr int32_t kNodeIDWidth = sizeof(Rec::NodeID);
};

// Satellite and transponder slots keep their slot number as node ID.
struct SlotNumberIDs {
  explicit SlotNumberIDs(const uint8_t*) {}
  int32_t Next(int32_t slot, bool) { return slot; }
};

// Region writers of lists that write every used record, as it is.
struct WriteEveryRecord {
  static constexpr int32_t kWritePasses = 1;
  static bool WrittenInPass(const uint8_t*, int32_t) { return true; }
  static void PatchSlot(uint8_t*, int32_t) {}
};

}  // namespace chanbase

#endif  // CHANBASE_KEYEDLIST_H_

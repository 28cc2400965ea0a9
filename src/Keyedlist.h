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
//
// The tables are exact (TablesExact()) while they, the index and the facts
// kept beside them (m_nUsed, m_nFirstUnused, m_nOutOfRangeIDs,
// m_bIDsArePositions) are what a BuildTables would make of the list as it
// stands: m_bTablesExact is set by BuildTables together with the list's
// Changes() count, and it lapses when the list changes through CNormallist
// (that count moves on) or when a write of this class in place changes a
// Used flag or a NodeID (it clears the flag). While they are exact a
// rebuild is skipped, a scan that the tables already answer is not run,
// and AddNode brings them up to date itself instead of rebuilding them.
#ifndef CHANBASE_KEYEDLIST_H_
#define CHANBASE_KEYEDLIST_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "Checksum.h"
#include "Fileformat.h"
#include "Memory.h"
#include "Normallist.h"
#include "chanbase/Chanbase.h"

// Keeps a rarely taken path out of line, so that the path that callers
// take nearly always saves no registers for it. Without the compiler's
// attribute the function is merely a function.
#if defined(__GNUC__) || defined(__clang__)
#define CHANBASE_APART __attribute__((noinline))
#elif defined(_MSC_VER)
#define CHANBASE_APART __declspec(noinline)
#else
#define CHANBASE_APART
#endif

namespace chanbase {

// Traits give, as static constexpr members: kCapacity, kRecordSize,
// kUsedOffset, kNodeIDOffset, kNodeIDWidth (1 or 4), kSelectAnyID (SelectNode
// reaches IDs outside 0..capacity-1 by scan), kMoveByIDRangeChecked (a move
// by an ID outside 0..capacity-1 fails), kRegion (format::RegionLayout),
// kWritePasses; and as static functions:
//   LoadIDRule                      an object whose First(slot, used,
//                                   slot bytes), called in slot order,
//                                   gives each slot's node ID or kLater;
//                                   Later() then gives those of the kLater
//                                   slots, in slot order
//   bool WrittenInPass(rec, pass)   whether pass puts the record in the file
//   void PatchSlot(slot, k)         last touch of the slot bytes written
//                                   into slot k
template <class Traits>
class CKeyedList : public CNormallist {
 public:
  using Record = typename Traits::Record;
  static constexpr int32_t kCapacity = Traits::kCapacity;
  static constexpr int32_t kRecordSize = Traits::kRecordSize;

  CKeyedList()
      : CNormallist(kCapacity),
        m_bTablesValid(0),
        m_bTablesExact(0),
        m_nExactAt(0),
        m_nUsed(0),
        m_nFirstUnused(0),
        m_nOutOfRangeIDs(0),
        m_bIDsArePositions(0) {
    ClearTables();
  }

  // Refills the index and both tables from the records.
  void BuildTables();

  // Moves the unused nodes, in their order, behind the last used one; ends
  // with nothing selected and the tables rebuilt.
  void PackUnused();

  // Position of the used node bearing id, or -1 (free, unknown, out of
  // 0..capacity-1). Like the two lookups below, the satellite list reads
  // only the low byte of the key.
  int32_t FindPosByID(int32_t id) const;

  // FindPosByID for a run of calls during which the list does not change:
  // where the list is packed and its tables exact, the answer is one table
  // entry, and the test for that is made once, here.
  class PosFinder {
   public:
    explicit PosFinder(const CKeyedList& list)
        : m_list(list),
          m_packed(list.TablesExact() &&
                   list.m_nFirstUnused >= list.m_nUsed),
          m_used(list.m_nUsed) {}
    int32_t operator()(int32_t id) const {
      if (!m_packed) return m_list.FindPosByID(id);
      id = LookupKey(id);
      if (id < 0 || id >= kCapacity) return -1;
      const int32_t p = m_list.m_IDTable[id];
      return p < m_used ? p : -1;
    }

   private:
    const CKeyedList& m_list;
    bool m_packed;
    int32_t m_used;
  };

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
  // memory runs out (the list is then emptied again). With slotSum, also
  // stores there the sum of the bytes of all the region's slots.
  int32_t LoadFromImage(const uint8_t* region, uint32_t* slotSum = nullptr);

  // Writes the used records into the region's bitmap and slots from slot 0,
  // zeroing the rest of both. Always RESULT_OK.
  int32_t SaveToImage(uint8_t* region) const;

  // Exchanges content with another list of the same kind.
  void SwapList(CKeyedList& other);

  // What ConsolidateForSave does with a list: for visible index v = 0, 1,
  // ... as long as GetNodeParamByVisibleIndex yields a record, edit(record)
  // on a copy of it, then UpdateNodeParam with the copy. edit gets the
  // record's bytes; it must leave NodeID alone, must not use this list, and
  // returns true when it may have changed Used.
  template <class Edit>
  void EditEachVisible(Edit&& edit);
  // EditEachVisible's way for a record that UpdateNodeParam would write
  // elsewhere; apart, so that the common way stays small.
  template <class Edit>
  void EditCopy(const uint8_t* r, Edit& edit);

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

  // For writes in place that may have changed a Used flag or a NodeID.
  void RecordsChanged() { m_bTablesExact = 0; }

 private:
  bool TablesExact() const {
    return m_bTablesExact && m_nExactAt == Changes();
  }
  void MarkTablesExact() {
    m_bTablesValid = 1;
    m_bTablesExact = 1;
    m_nExactAt = Changes();
  }
  // The position of the record GetNodeParamByVisibleIndex copies for
  // index, or -1; and that record, or null.
  // Slot k of a region writer: the record's file part, patched.
  static void WriteSlot(uint8_t* slots, int32_t k, const uint8_t* r) {
    uint8_t* slot = slots + k * Traits::kRegion.slotSize;
    std::memcpy(slot, r, Traits::kRegion.slotSize);
    Traits::PatchSlot(slot, k);
  }
  int32_t VisiblePos(int32_t index) const {
    index = LookupKey(index);
    return index >= 0 && index < kCapacity ? PosOfVisible(index) : -1;
  }
  const uint8_t* VisibleRecord(int32_t index) const {
    const int32_t p = VisiblePos(index);
    return p >= 0 ? RecordAt(p) : nullptr;
  }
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
  // scan finds. Every position below the node count has a node.
  int32_t PosOfID(int32_t id, bool matchID) const {
    const int32_t p = TablePos(m_IDTable, id);
    // An exact table's node bears the ID; only a stale one needs the check.
    if (p >= 0 && p < Count() &&
        (!matchID || TablesExact() || NodeIDOf(RecordAt(p)) == id))
      return p;
    return UnlistedID(id);
  }
  // The position of the used node of this visible index, or -1: the table's
  // node when it has one, else the one a scan counts to.
  int32_t PosOfVisible(int32_t index) const {
    const int32_t p = TablePos(m_VisibleTable, index);
    return p >= 0 && p < Count() ? p : UnlistedVisible(index);
  }
  // The two reads for the host where the table has no answer at once:
  // apart, and called last, so that the table paths need no registers
  // kept across a call.
  CHANBASE_APART int32_t CopyByID(void* dst, int32_t id) const;
  CHANBASE_APART int32_t CopyVisible(void* dst, int32_t index) const;
  // The two lookups where the table has no answer.
  int32_t UnlistedID(int32_t id) const;
  int32_t UnlistedVisible(int32_t index) const;
  // The host-driven moves: the run goes next to the node at target, or,
  // when no node was found (-1), next to the position the key names.
  int32_t MoveSelectedNear(int32_t target, int32_t key);

  uint8_t m_bTablesValid;
  uint8_t m_bTablesExact;
  uint32_t m_nExactAt;       // Changes() when the tables were made exact
  int32_t m_nUsed;           // used nodes; all of them if at most capacity
                             // are listed in m_VisibleTable
  int32_t m_nFirstUnused;    // position of the first unused node, or Count()
  int32_t m_nOutOfRangeIDs;  // nodes whose NodeID is in no m_IDTable entry
  uint8_t m_bIDsArePositions;  // every node's NodeID is its position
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
  if (TablesExact()) return;  // a rebuild would write what they hold
  BuildIndex();
  ClearTables();
  int32_t used = 0;
  int32_t firstUnused = -1;
  int32_t outOfRange = 0;
  bool idsArePositions = true;
  const int32_t count = Count();
  for (int32_t p = 0; p < count; ++p) {
    const uint8_t* r = RecordAt(p);
    if (IsUsed(r)) {
      if (used < kCapacity) m_VisibleTable[used] = p;
      ++used;
    } else if (firstUnused < 0) {
      firstUnused = p;
    }
    const int32_t id = NodeIDOf(r);
    if (id >= 0 && id < kCapacity) m_IDTable[id] = p;
    else ++outOfRange;
    if (id != p) idsArePositions = false;
  }
  m_nUsed = used;
  m_nFirstUnused = firstUnused < 0 ? count : firstUnused;
  m_nOutOfRangeIDs = outOfRange;
  m_bIDsArePositions = idsArePositions;
  MarkTablesExact();
}

template <class T>
void CKeyedList<T>::PackUnused() {
  UnSelectAll();
  BuildTables();
  // Positions before the first unused node are all used, so the list is
  // packed exactly when that node's position is the number of used nodes;
  // then there is nothing to move. Otherwise the unused nodes are gathered,
  // in their order, directly behind the last used one L, which is what
  // selecting them and MoveSelectedTo(L, after) do: the used nodes, all at
  // or before L, keep their order in front, and the selection that the
  // move would leave is cleared here already.
  if (m_nFirstUnused >= m_nUsed) return;
  StablePartition([](const uint8_t* r) { return IsUsed(r); });
  BuildTables();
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
int32_t CKeyedList<T>::UnlistedID(int32_t id) const {
  // Exact tables name the last bearer of every ID in the table's range and
  // count the nodes with any other ID: a scan would find no bearer.
  if (TablesExact() &&
      ((id >= 0 && id < kCapacity) || m_nOutOfRangeIDs == 0))
    return -1;
  return ScanForID(id);
}

template <class T>
int32_t CKeyedList<T>::UnlistedVisible(int32_t index) const {
  // Exact tables know the used nodes, which are all a scan would count.
  if (TablesExact() && (index < 0 || index >= m_nUsed)) return -1;
  return ScanForVisible(index);
}

template <class T>
int32_t CKeyedList<T>::FindPosByID(int32_t id) const {
  id = LookupKey(id);
  if (id < 0 || id >= kCapacity) return -1;
  // In a packed list with exact tables the used nodes are the positions
  // below the used count, so the table alone tells.
  if (TablesExact() && m_nFirstUnused >= m_nUsed) {
    const int32_t p = m_IDTable[id];
    return p < m_nUsed ? p : -1;
  }
  const int32_t p = PosOfID(id, true);
  return p >= 0 && IsUsed(RecordAt(p)) ? p : -1;
}

template <class T>
int32_t CKeyedList<T>::GetNodeParamByNodeID(void* dst, int32_t id) const {
  id = LookupKey(id);
  if (dst == nullptr || id < 0 || id >= kCapacity) return RESULT_FAILED;
  // The table path of PosOfID, written out for the host's every read.
  // An exact table's node bears the ID; only a stale one needs the check.
  const uint8_t* r = m_bTablesValid ? IndexedRecord(m_IDTable[id]) : nullptr;
  if (r == nullptr || (!TablesExact() && NodeIDOf(r) != id))
    return CopyByID(dst, id);
  std::memcpy(dst, r, kRecordSize);
  return RESULT_OK;
}

template <class T>
int32_t CKeyedList<T>::CopyByID(void* dst, int32_t id) const {
  const int32_t p = PosOfID(id, true);
  if (p < 0) return RESULT_FAILED;
  std::memcpy(dst, RecordAt(p), kRecordSize);
  return RESULT_OK;
}

template <class T>
int32_t CKeyedList<T>::GetNodeParamByVisibleIndex(void* dst,
                                                  int32_t index) const {
  if (dst == nullptr) return RESULT_FAILED;
  // The table path of VisibleRecord, written out for the host's every read.
  const int32_t key = LookupKey(index);
  const uint8_t* r = m_bTablesValid && key >= 0 && key < kCapacity
                         ? IndexedRecord(m_VisibleTable[key])
                         : nullptr;
  if (r == nullptr) return CopyVisible(dst, index);
  std::memcpy(dst, r, kRecordSize);
  return RESULT_OK;
}

template <class T>
int32_t CKeyedList<T>::CopyVisible(void* dst, int32_t index) const {
  const uint8_t* r = VisibleRecord(index);
  if (r == nullptr) return RESULT_FAILED;
  std::memcpy(dst, r, kRecordSize);
  return RESULT_OK;
}

template <class T>
int32_t CKeyedList<T>::AddNode(void* record) {
  if (record == nullptr) return RESULT_FAILED;
  uint8_t* rec = static_cast<uint8_t*>(record);
  const bool exact = TablesExact();
  int32_t p = exact ? m_nFirstUnused : 0;
  if (!exact) {
    while (p < Count() && IsUsed(RecordAt(p))) ++p;
  }
  if (p < Count()) {
    uint8_t* r = MutableRecordAt(p);
    SetUsed(rec, 1);
    SetNodeID(rec, NodeIDOf(r));
    std::memmove(r, rec, kRecordSize);
    if (!exact || m_nUsed >= kCapacity) {
      RecordsChanged();
      BuildTables();
      return RESULT_OK;
    }
    // What BuildTables would make of it: the node keeps its position and
    // its ID, and as every node before it is used it takes visible index
    // p, the later used nodes one more each. The next unused node lies
    // behind it, so a run of AddNode calls looks at each node once.
    std::memmove(&m_VisibleTable[p + 1], &m_VisibleTable[p],
                 sizeof(int32_t) * (m_nUsed - p));
    m_VisibleTable[p] = p;
    ++m_nUsed;
    do {
      ++p;
    } while (p < Count() && IsUsed(RecordAt(p)));
    m_nFirstUnused = p;
    return RESULT_OK;
  }
  // Every node is used: append, unless the list is full. The host's record
  // is written only once the node exists.
  if (Count() >= kCapacity) return RESULT_FAILED;
  uint8_t copy[kRecordSize];
  std::memcpy(copy, rec, kRecordSize);
  SetUsed(copy, 1);
  SetNodeID(copy, Count());
  if (!AddTailIndexed(copy, kRecordSize)) return RESULT_FAILED;
  SetUsed(rec, 1);
  SetNodeID(rec, NodeIDOf(copy));
  if (!exact || !HasIndex()) {
    BuildTables();
    return RESULT_OK;
  }
  // What BuildTables would make of it: the new last node is used and the
  // last to bear its ID, which is its position.
  const int32_t pos = Count() - 1;
  const int32_t id = NodeIDOf(copy);
  if (id >= 0 && id < kCapacity) m_IDTable[id] = pos;
  else ++m_nOutOfRangeIDs;
  m_VisibleTable[m_nUsed++] = pos;
  m_nFirstUnused = Count();
  MarkTablesExact();
  return RESULT_OK;
}

template <class T>
int32_t CKeyedList<T>::UpdateNodeParam(const void* record) {
  if (record == nullptr) return RESULT_FAILED;
  const uint8_t* rec = static_cast<const uint8_t*>(record);
  const int32_t p = PosOfID(NodeIDOf(rec), false);
  uint8_t* r = p >= 0 ? MutableRecordAt(p) : nullptr;
  if (r == nullptr) return RESULT_FAILED;
  if (IsUsed(r) != IsUsed(rec) || NodeIDOf(r) != NodeIDOf(rec))
    RecordsChanged();
  std::memmove(r, rec, kRecordSize);
  return RESULT_OK;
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
  for (int32_t p = 0; p < kCapacity && AnySelected(); ++p) {
    if (!IsSelectedAt(p)) continue;
    uint8_t* r = MutableRecordAt(p);
    if (r == nullptr) continue;
    if (IsUsed(r)) RecordsChanged();
    SetUsed(r, 0);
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
  // Every NodeID is its position already: the writes would change nothing,
  // and the rebuild would make the tables that are there.
  if (TablesExact() && m_bIDsArePositions) return RESULT_OK;
  for (int32_t p = 0; p < Count(); ++p) {
    uint8_t* r = MutableRecordAt(p);
    const int32_t old = NodeIDOf(r);
    SetNodeID(r, p);
    if (NodeIDOf(r) != old) RecordsChanged();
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
    const int32_t value = fieldWidth == 1 ? r[fieldOffset]
                                          : ChanbaseLoadLE16(r + fieldOffset);
    if (value != owner) continue;
    if (IsUsed(r)) RecordsChanged();
    SetUsed(r, 0);
  }
  PackUnused();
  return RESULT_OK;
}

template <class T>
int32_t CKeyedList<T>::LoadFromImage(const uint8_t* region,
                                     uint32_t* slotSum) {
  constexpr format::RegionLayout kRegion = T::kRegion;
  constexpr int32_t kSlotSize = kRegion.slotSize;
  static_assert(kRegion.slotCount == kCapacity, "one node per slot");
  static_assert(kSlotSize < kRecordSize, "slot is the record's head");
  RemoveAll();
  // The node IDs' bookkeeping and the slots numbered after the pass take
  // 20 KB for programs: heap, not a host's stack.
  struct Scratch {
    typename T::LoadIDRule ids;
    uint16_t later[kCapacity];
  };
  void* scratchMemory = HasIndex() ? AllocBytes(sizeof(Scratch)) : nullptr;
  unsigned char* nodes = scratchMemory != nullptr
                             ? NewNodes(kRegion.slotCount, kRecordSize)
                             : nullptr;
  if (nodes == nullptr) {
    FreeBytes(scratchMemory);
    return RESULT_READ_FAILED;
  }
  Scratch* scratch = new (scratchMemory) Scratch;
  typename T::LoadIDRule& ids = scratch->ids;
  uint16_t* later = scratch->later;
  // One pass over the slots places the nodes, copies each slot's bytes into
  // its node's record, whose tail bytes that carry nothing are 0, and
  // builds the tables as a BuildTables over the nodes in slot order would;
  // the slot bytes are summed a batch at a time, just before they are
  // copied. Slots whose ID rests on all the slots are numbered after it.
  ClearTables();
  constexpr int32_t kBatch = 64;
  constexpr std::size_t kStride = NodeStride(kRecordSize);
  static_assert(kCapacity <= 65535, "slot numbers fit 16 bits");
  int32_t laterCount = 0;
  int32_t used = 0;
  int32_t firstUnused = -1;
  int32_t outOfRange = 0;
  bool idsArePositions = true;
  uint32_t sum = 0;
  const uint8_t* bitmap = region + kRegion.bitmapOffset;
  const uint8_t* slot = region + kRegion.slotsOffset;
  unsigned char* at = nodes;
  ListNode* prev = nullptr;
  for (int32_t i = 0; i < kRegion.slotCount;
       ++i, slot += kSlotSize, at += kStride) {
    if (i % kBatch == 0) {
      const int32_t n = kRegion.slotCount - i < kBatch ? kRegion.slotCount - i
                                                       : kBatch;
      sum += ByteSum(slot, n * kSlotSize);
    }
    prev = PlaceNode(at, prev);
    uint8_t* r = RecordOf(prev);
    std::memcpy(r, slot, kSlotSize);
    std::memset(r + kSlotSize, 0, kRecordSize - kSlotSize);
    const uint8_t isUsed = (bitmap[i / 8] >> (i % 8)) & 1;
    SetUsed(r, isUsed);
    if (isUsed) m_VisibleTable[used++] = i;
    else if (firstUnused < 0) firstUnused = i;
    const int32_t id = ids.First(i, isUsed != 0, slot);
    if (id == T::LoadIDRule::kLater) {
      later[laterCount++] = static_cast<uint16_t>(i);
      continue;
    }
    SetNodeID(r, id);
    if (id >= 0 && id < kCapacity) m_IDTable[id] = i;
    else ++outOfRange;
    if (NodeIDOf(r) != i) idsArePositions = false;
  }
  for (int32_t k = 0; k < laterCount; ++k) {
    const int32_t i = later[k];
    uint8_t* r = RecordOf(reinterpret_cast<ListNode*>(nodes + kStride * i));
    SetNodeID(r, ids.Later());
    const int32_t id = NodeIDOf(r);
    // The table names the last node in slot order that bears the ID.
    if (id >= 0 && id < kCapacity) {
      if (m_IDTable[id] < i) m_IDTable[id] = i;
    } else {
      ++outOfRange;
    }
    if (id != i) idsArePositions = false;
  }
  scratch->~Scratch();
  FreeBytes(scratch);
  AdoptNodes(nodes, kRegion.slotCount, kRecordSize);
  m_nUsed = used;
  m_nFirstUnused = firstUnused < 0 ? kRegion.slotCount : firstUnused;
  m_nOutOfRangeIDs = outOfRange;
  m_bIDsArePositions = idsArePositions;
  MarkTablesExact();
  PackUnused();
  if (slotSum != nullptr) *slotSum = sum;
  return RESULT_OK;
}

template <class T>
int32_t CKeyedList<T>::SaveToImage(uint8_t* region) const {
  constexpr format::RegionLayout kRegion = T::kRegion;
  static_assert(T::kWritePasses == 1 || T::kWritePasses == 2, "passes");
  uint8_t* bitmap = region + kRegion.bitmapOffset;
  uint8_t* slots = region + kRegion.slotsOffset;
  // One walk over the visible records: the second pass's records are
  // noted on the way and written after the first pass's, in the order in
  // which a walk of their own would have met them.
  // Visible indexes, not pointers, keep this small on a host's stack.
  static_assert(kCapacity <= 65535, "visible indexes fit 16 bits");
  uint16_t second[T::kWritePasses > 1 ? kCapacity : 1];
  int32_t seconds = 0;
  int32_t k = 0;
  for (int32_t v = 0;; ++v) {
    const uint8_t* r = VisibleRecord(v);
    if (r == nullptr) break;
    if (T::kWritePasses > 1 && T::WrittenInPass(r, 1))
      second[seconds++] = static_cast<uint16_t>(v);
    if (!T::WrittenInPass(r, 0) || k >= kRegion.slotCount) continue;
    WriteSlot(slots, k++, r);
  }
  for (int32_t i = 0; i < seconds && k < kRegion.slotCount; ++i)
    WriteSlot(slots, k++, VisibleRecord(second[i]));
  // The slots are filled from 0 without gaps: the bits of slots 0 .. k - 1
  // are set, every other bit is clear.
  std::memset(bitmap, 0xFF, k / 8);
  std::memset(bitmap + k / 8, 0, kRegion.bitmapBytes - k / 8);
  if (k % 8 != 0) bitmap[k / 8] = static_cast<uint8_t>((1u << (k % 8)) - 1);
  // The slots written are overwritten whole, so only the rest is cleared.
  std::memset(slots + static_cast<std::size_t>(kRegion.slotSize) * k, 0,
              static_cast<std::size_t>(kRegion.slotSize) *
                  (kRegion.slotCount - k));
  return RESULT_OK;
}

template <class T>
void CKeyedList<T>::SwapList(CKeyedList& other) {
  const bool exact = TablesExact();
  const bool otherExact = other.TablesExact();
  Swap(other);
  using std::swap;
  swap(m_bTablesValid, other.m_bTablesValid);
  swap(m_IDTable, other.m_IDTable);
  swap(m_VisibleTable, other.m_VisibleTable);
  swap(m_nUsed, other.m_nUsed);
  swap(m_nFirstUnused, other.m_nFirstUnused);
  swap(m_nOutOfRangeIDs, other.m_nOutOfRangeIDs);
  swap(m_bIDsArePositions, other.m_bIDsArePositions);
  // The tables went with the content they describe.
  m_bTablesExact = 0;
  other.m_bTablesExact = 0;
  if (otherExact) MarkTablesExact();
  if (exact) other.MarkTablesExact();
}

template <class T>
template <class Edit>
void CKeyedList<T>::EditEachVisible(Edit&& edit) {
  // UpdateNodeParam with the copy overwrites the node that PosOfID finds for
  // the copy's NodeID. Where that is the node the copy came from, editing
  // the record in place leaves the same bytes. For an ID in the table's
  // range the lookup is one table entry; for any other it is the first
  // node bearing the ID, which, with the IDs below 65536, one walk over
  // the list tells for every node. When every ID is its node's position,
  // the table names each node for its own ID. No NodeID changes and no
  // node moves during the pass.
  const bool self = TablesExact() && m_bIDsArePositions;
  uint8_t firstBearer[(kCapacity + 8) / 8] = {};
  const bool other = !self && !(TablesExact() && m_nOutOfRangeIDs == 0);
  if (other) {
    uint8_t seen[65536 / 8] = {};
    for (int32_t p = 0; p < Count(); ++p) {
      const int32_t id = NodeIDOf(RecordAt(p));
      if (id < kCapacity || id >= 65536) continue;
      if (seen[id / 8] & (1u << (id % 8))) continue;
      seen[id / 8] |= static_cast<uint8_t>(1u << (id % 8));
      firstBearer[p / 8] |= static_cast<uint8_t>(1u << (p % 8));
    }
  }
  for (int32_t v = 0;; ++v) {
    const int32_t p = VisiblePos(v);
    if (p < 0) return;
    uint8_t* r = MutableRecordAt(p);
    int32_t target = p;
    if (!self) {
      const int32_t id = NodeIDOf(r);
      if (!other || id < kCapacity || id >= 65536)
        target = PosOfID(id, false);
      else
        target = (firstBearer[p / 8] >> (p % 8)) & 1 ? p : -1;
    }
    if (target == p) {
      if (edit(r)) RecordsChanged();
    } else {
      EditCopy(r, edit);
    }
  }
}

template <class T>
template <class Edit>
void CKeyedList<T>::EditCopy(const uint8_t* r, Edit& edit) {
  uint8_t copy[kRecordSize];
  std::memcpy(copy, r, kRecordSize);
  edit(copy);
  UpdateNodeParam(copy);
}

// The constants a list takes from its parameter record.
template <class Rec>
struct RecordFields {
  using Record = Rec;
  static constexpr int32_t kRecordSize = sizeof(Rec);
  static constexpr int32_t kUsedOffset = offsetof(Rec, Used);
  static constexpr int32_t kNodeIDOffset = offsetof(Rec, NodeID);
  static constexpr int32_t kNodeIDWidth = sizeof(Rec::NodeID);
};

// Satellite and transponder slots keep their slot number as node ID.
struct SlotNumberIDs {
  static constexpr int32_t kLater = -1;
  int32_t First(int32_t slot, bool, const uint8_t*) { return slot; }
  int32_t Later() { return kLater; }
};

// Region writers of lists that write every used record, as it is.
struct WriteEveryRecord {
  static constexpr int32_t kWritePasses = 1;
  static bool WrittenInPass(const uint8_t*, int32_t) { return true; }
  static void PatchSlot(uint8_t*, int32_t) {}
};

}  // namespace chanbase

#endif  // CHANBASE_KEYEDLIST_H_

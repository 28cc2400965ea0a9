// CKeyedList: the design shared by the satellite, transponder and program
// lists. A Traits class supplies what differs: capacity, record size, where
// Used and NodeID live, which keys some operations accept, the node IDs a
// load gives, and which records the region writer puts in which slot.
//
// Node IDs are unique within a list: a load numbers satellites and
// transponders by slot and gives programs distinct IDs (ProgNumberIDs),
// AddNode either keeps the ID of the unused node it fills or appends with
// ID = node count (the IDs of a list that only AddNode filled are 0 ..
// count - 1, and a loaded list is full), a save renumbers every node to
// its position, and UpdateNodeParam writes the record back under the ID it
// was found by. Lookups by node ID therefore find at most one node.
//
// On top of CNormallist the list keeps two tables, from node ID and from
// visible index (rank among the used nodes) to the node itself, so that a
// lookup is one entry. They are the index's extra entries (IDTable(),
// VisibleTable()), so they go wherever the content goes in a swap, and a
// list without an index has none. While m_bTablesValid is 0 (before the first load or
// BuildTables, and after a load that failed) every entry of both is null.
// Invariants, while m_bTablesValid is 1:
//  - IDTable()[k], 0 <= k < capacity, is the node whose NodeID is k, or
//    null when no node bears k.
//  - VisibleTable()[v] is the v-th node that was used at the last
//    BuildTables, or null. Only UpdateNodeParam changes Used without a
//    rebuild, so until the next one the table answers by the old flags.
// Every operation that adds, reorders or renumbers nodes ends by bringing
// the tables up to date before anything looks them up, so a node a table
// names stands where a table of positions would have pointed. Lookups take
// the table when it answers and scan the list from the head otherwise. The
// list never holds more than capacity nodes.
//
// The tables are exact (TablesExact()) while they, the index and the facts
// kept beside them (m_nUsed, m_nFirstUnused, m_nOutOfRangeIDs,
// m_bIDsArePositions, which may say 0 where a rebuild would say 1) are what
// a BuildTables would make of the list as it stands: m_bTablesExact is set by BuildTables together with the list's
// Changes() count, and it lapses when the list changes through CNormallist
// (that count moves on) or when a write in place changes a Used flag or a
// NodeID: every such write goes through WriteRecord, which sees the change
// itself. While they are exact a rebuild is skipped, a scan that the tables
// already answer is not run, and AddNode brings them up to date itself
// instead of rebuilding them, and so do a move of one used node within the
// used ones of a packed list and a sort that permutes used records only
// (RecordsPermuted). The test build checks the tables against a
// fresh rebuild at the end of every operation that changes the list
// (TablesCheck).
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
//   LoadIDRule                      an object whose First(slot, used,
//                                   slot bytes), called in slot order,
//                                   gives each slot's node ID or kLater;
//                                   Later() then gives those of the kLater
//                                   slots, in slot order
//   bool WrittenInPass(rec, pass)   whether pass puts the record in the file
//   void PatchSlot(slot, k)         last touch of the slot bytes written
//                                   into slot k
//
// The operations, the region reader and writer among them, are defined in
// Keyedlist.cc and instantiated there for the three lists' traits (their
// headers declare the instantiations extern).
template <class Traits>
class CKeyedList : public CNormallist {
 public:
  using Record = typename Traits::Record;
  static constexpr int32_t kCapacity = Traits::kCapacity;
  static constexpr int32_t kRecordSize = Traits::kRecordSize;

  CKeyedList()
      : CNormallist(kCapacity, 2 * (kCapacity + 1)),
        m_bTablesValid(0),
        m_bTablesExact(0),
        m_nExactAt(0),
        m_nUsed(0),
        m_nFirstUnused(0),
        m_nOutOfRangeIDs(0),
        m_bIDsArePositions(0) {}  // the index's extra entries start null

  // Refills the index and both tables from the records.
  void BuildTables();

  // Moves the unused nodes, in their order, behind the last used one; ends
  // with nothing selected, the tables rebuilt and the positions current.
  void PackUnused();

  // Position of the used node bearing id, or -1 (free, unknown, out of
  // 0..capacity-1). Like the two lookups below, the satellite list reads
  // only the low byte of the key.
  int32_t FindPosByID(int32_t id) const;

  // FindPosByID for a run of calls during which the list does not change:
  // where the list is packed, its tables exact and its positions current
  // (as PackUnused leaves them), the answer is one table entry and the
  // node's position, and the test for that is made once, here.
  class PosFinder {
   public:
    explicit PosFinder(const CKeyedList& list)
        : m_list(list),
          m_packed(list.TablesExact() && list.PositionsCurrent() &&
                   list.m_nFirstUnused >= list.m_nUsed),
          m_used(list.m_nUsed) {}
    int32_t operator()(int32_t id) const {
      id = LookupKey(id);
      if (id < 0 || id >= kCapacity) return -1;
      // In a packed list with exact tables the used nodes are the positions
      // below the used count, so the table alone tells.
      if (m_packed) {
        const ListNode* n = m_list.IDTable()[id];
        return n != nullptr && n->nPos < m_used ? n->nPos : -1;
      }
      const ListNode* n = m_list.NodeOfID(id);
      return n != nullptr && IsUsed(RecordOf(n)) ? m_list.PositionOf(n) : -1;
    }

   private:
    const CKeyedList& m_list;
    bool m_packed;
    int32_t m_used;
  };

  // The host's reads, one record copied out. The common case, where the
  // table names a node, is defined here so that the export compiles it in
  // whole: one load and one copy of known size, with nothing to keep across
  // a call (tables that are not valid are null throughout). Everything else
  // takes the whole lookup (NodeOfID, VisibleNode), which gives the same
  // node there.
  int32_t GetNodeParamByNodeID(void* dst, int32_t id) const {
    return CopyListed(IDTable(), dst, id) ? RESULT_OK : CopyByID(dst, id);
  }
  int32_t GetNodeParamByVisibleIndex(void* dst, int32_t index) const {
    return CopyListed(VisibleTable(), dst, index) ? RESULT_OK
                                                  : CopyVisible(dst, index);
  }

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
  // ... as long as GetNodeParamByVisibleIndex would yield a record,
  // edit(record) on the stored record itself, as an UpdateNodeParam of an
  // edited copy would leave it. The visible table stays as it was, so the
  // walk visits exactly the nodes that were used when it began. edit gets
  // the record's bytes; it must leave NodeID alone and must not use this
  // list.
  template <class Edit>
  void EditEachVisible(Edit&& edit);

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

  // Every write of a stored record in place goes through here: a change of
  // its Used flag or its NodeID makes the tables inexact without the writer
  // having to say so.
  template <class Write>
  void WriteRecord(uint8_t* r, Write&& write) {
    const bool used = IsUsed(r);
    const int32_t id = NodeIDOf(r);
    write(r);
    if (IsUsed(r) != used || NodeIDOf(r) != id) m_bTablesExact = 0;
  }
  // For the sort, which moves whole records between nodes, their IDs with
  // them: recs are the records of the n nodes among which it permuted the
  // records, the nodes' own order unchanged. Where the tables were exact and
  // every one of those records is used, the used nodes stay where they were,
  // so the visible table and the counts beside it hold as they are and only
  // the ID table's entries for those records need to name their new nodes:
  // a sort of the whole list then skips the rebuild over every node. Else
  // the tables lapse, for the rebuild that follows.
  void RecordsPermuted(uint8_t* const* recs, int32_t n);

  // Made at the start of each operation that changes the list: in the test
  // build its end checks the tables against what a fresh BuildTables would
  // make of the list; otherwise it is nothing.
  class TablesCheck {
   public:
#ifdef CHANBASE_CHECK_TABLES
    explicit TablesCheck(const CKeyedList& list) : m_list(list) {}
    ~TablesCheck() { m_list.VerifyTables(); }

   private:
    const CKeyedList& m_list;
#else
    explicit TablesCheck(const CKeyedList&) {}
#endif
  };

 private:
  bool TablesExact() const {
    return m_bTablesExact && m_nExactAt == Changes();
  }
  void MarkTablesExact() {
    m_bTablesValid = 1;
    m_bTablesExact = 1;
    m_nExactAt = Changes();
  }
  // Slot k of a region writer: the record's file part, patched.
  static void WriteSlot(uint8_t* slots, int32_t k, const uint8_t* r) {
    uint8_t* slot = slots + k * Traits::kRegion.slotSize;
    std::memcpy(slot, r, Traits::kRegion.slotSize);
    Traits::PatchSlot(slot, k);
  }
  // The node whose record GetNodeParamByVisibleIndex copies for index, or
  // null.
  ListNode* VisibleNode(int32_t index) const {
    index = LookupKey(index);
    return index >= 0 && index < kCapacity ? NodeOfVisible(index) : nullptr;
  }
  // The tables, kCapacity + 1 entries each behind the index's; null
  // without an index.
  ListNode** IDTable() const {
    ListNode** index = IndexMemory();
    return index != nullptr ? index + (kCapacity + 1) : nullptr;
  }
  ListNode** VisibleTable() const {
    ListNode** index = IndexMemory();
    return index != nullptr ? index + 2 * (kCapacity + 1) : nullptr;
  }
  // The reads' common case: the record of the node that table's entry for
  // key names; false when it names none.
  bool CopyListed(ListNode* const* table, void* dst, int32_t key) const {
    const uint32_t k = static_cast<uint32_t>(LookupKey(key));
    if (dst == nullptr || table == nullptr ||
        k >= static_cast<uint32_t>(kCapacity))
      return false;
    const ListNode* n = table[k];
    if (n == nullptr) return false;
    std::memcpy(dst, RecordOf(n), kRecordSize);
    return true;
  }
  // The two reads by the whole lookup.
  int32_t CopyByID(void* dst, int32_t id) const;
  int32_t CopyVisible(void* dst, int32_t index) const;
  void ClearTables();
  // What a rebuild makes of the records as they stand: it fills ids and
  // visible, which hold kCapacity + 1 null entries, and tells the facts
  // kept beside them.
  struct TableFacts {
    int32_t used;
    int32_t firstUnused;  // position, or Count()
    int32_t outOfRange;
    bool idsArePositions;
    bool sharedID;  // two nodes bear one ID of the table's range
  };
  TableFacts TablesOf(ListNode** ids, ListNode** visible) const;
#ifdef CHANBASE_CHECK_TABLES
  void VerifyTables() const;
  [[noreturn]] static void Drift(const char* what);
#endif
  // The table's node for key when the tables are current, else null.
  ListNode* TableNode(ListNode* const* table, int32_t key) const {
    if (!m_bTablesValid || key < 0 || key >= kCapacity) return nullptr;
    return table[key];
  }
  ListNode* ScanForID(int32_t id) const;
  ListNode* ScanForVisible(int32_t index) const;
  // The node bearing id, or null: the table's node when it has one, else
  // the node a scan finds.
  ListNode* NodeOfID(int32_t id) const {
    ListNode* n = TableNode(IDTable(), id);
    return n != nullptr ? n : UnlistedID(id);
  }
  // The used node of this visible index, or null: the table's node when it
  // has one, else the one a scan counts to.
  ListNode* NodeOfVisible(int32_t index) const {
    ListNode* n = TableNode(VisibleTable(), index);
    return n != nullptr ? n : UnlistedVisible(index);
  }
  // The two lookups where the table has no answer.
  ListNode* UnlistedID(int32_t id) const;
  ListNode* UnlistedVisible(int32_t index) const;
  // The host-driven moves: the run goes next to the target node, or, when
  // no node was found (null), next to the position the key names.
  int32_t MoveSelectedNear(ListNode* target, int32_t key);

  uint8_t m_bTablesValid;
  uint8_t m_bTablesExact;
  uint32_t m_nExactAt;       // Changes() when the tables were made exact
  int32_t m_nUsed;           // used nodes; all of them if at most capacity
                             // are listed in the visible table
  int32_t m_nFirstUnused;    // position of the first unused node, or Count()
  int32_t m_nOutOfRangeIDs;  // nodes whose NodeID is in no ID table entry
  uint8_t m_bIDsArePositions;  // 1: every node's NodeID is its position;
                               // 0: not so, or not known
};

template <class T>
template <class Edit>
void CKeyedList<T>::EditEachVisible(Edit&& edit) {
  const TablesCheck check(*this);
  for (int32_t v = 0;; ++v) {
    ListNode* n = VisibleNode(v);
    if (n == nullptr) return;
    WriteRecord(RecordOf(n), edit);
  }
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

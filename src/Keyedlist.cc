// The keyed lists' operations, for the three lists' traits, the region
// reader and writer that the load and the save call among them.
#include "Keyedlist.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>
#ifdef CHANBASE_CHECK_TABLES
#include <cstdio>
#include <cstdlib>
#endif

#include "Checksum.h"
#include "Memory.h"
#include "Proglist.h"
#include "Satlist.h"
#include "Tplist.h"

namespace chanbase {

template <class T>
void CKeyedList<T>::ClearTables() {
  ListNode** const tables = IDTable();
  if (tables == nullptr) return;
  std::fill(tables, tables + 2 * (kCapacity + 1), nullptr);
}

template <class T>
typename CKeyedList<T>::TableFacts CKeyedList<T>::TablesOf(
    ListNode** ids, ListNode** visible) const {
  TableFacts f{0, -1, 0, true, false};
  const int32_t count = Count();
  ListNode* n = Head();
  for (int32_t p = 0; p < count; ++p, n = n->pNext) {
    const uint8_t* r = RecordOf(n);
    if (IsUsed(r)) {
      if (f.used < kCapacity) visible[f.used] = n;
      ++f.used;
    } else if (f.firstUnused < 0) {
      f.firstUnused = p;
    }
    const int32_t id = NodeIDOf(r);
    if (id >= 0 && id < kCapacity) {
      if (ids[id] != nullptr) f.sharedID = true;
      ids[id] = n;
    } else {
      ++f.outOfRange;
    }
    if (id != p) f.idsArePositions = false;
  }
  if (f.firstUnused < 0) f.firstUnused = count;
  return f;
}

template <class T>
void CKeyedList<T>::BuildTables() {
  // A rebuild would write what exact tables hold; a list without an index
  // has neither tables nor nodes.
  if (TablesExact() || !HasIndex()) return;
  BuildIndex();
  ClearTables();
  const TableFacts f = TablesOf(IDTable(), VisibleTable());
  m_nUsed = f.used;
  m_nFirstUnused = f.firstUnused;
  m_nOutOfRangeIDs = f.outOfRange;
  m_bIDsArePositions = f.idsArePositions;
  MarkTablesExact();
}

#ifdef CHANBASE_CHECK_TABLES
template <class T>
void CKeyedList<T>::VerifyTables() const {
  ListNode** const tables = IDTable();
  if (tables == nullptr) return;
  // The reads trust any entry they find.
  if (!m_bTablesValid) {
    if (std::any_of(tables, tables + 2 * (kCapacity + 1),
                    [](const ListNode* n) { return n != nullptr; }))
      Drift("tables that are not valid name a node");
    return;
  }
  // Beside the library's own allocations, which tests count and fail.
  ListNode** const ids = static_cast<ListNode**>(
      std::malloc(2 * sizeof(ListNode*) * (kCapacity + 1)));
  if (ids == nullptr) Drift("no memory to check the tables");
  ListNode** const visible = ids + kCapacity + 1;
  std::fill(ids, visible + kCapacity + 1, nullptr);
  const TableFacts f = TablesOf(ids, visible);
  const bool idsMatch = std::equal(ids, ids + kCapacity + 1, IDTable());
  const bool visibleMatches =
      std::equal(visible, visible + kCapacity + 1, VisibleTable());
  std::free(ids);
  if (f.sharedID) Drift("two nodes bear one node ID");
  // Only the visible table may fall behind, and only while the tables are
  // not exact: UpdateNodeParam changes Used without a rebuild.
  if (!idsMatch) Drift("the ID table differs from a rebuild");
  if (!TablesExact()) return;
  if (!visibleMatches) Drift("the exact visible table differs from a rebuild");
  // Node IDs that are positions may go unnoticed, never the reverse.
  if (f.used != m_nUsed || f.firstUnused != m_nFirstUnused ||
      f.outOfRange != m_nOutOfRangeIDs ||
      (m_bIDsArePositions && !f.idsArePositions))
    Drift("the facts kept beside exact tables differ from a rebuild");
  if (PositionsCurrent()) {
    int32_t p = 0;
    for (const ListNode* n = Head(); n != nullptr; n = n->pNext, ++p)
      if (n->nPos != p) Drift("a node's position is not its place");
  }
}

template <class T>
void CKeyedList<T>::Drift(const char* what) {
  std::fprintf(stderr, "keyed list of %d: %s\n", kCapacity, what);
  std::abort();
}
#endif

template <class T>
void CKeyedList<T>::PackUnused() {
  const TablesCheck check(*this);
  UnSelectAll();
  BuildTables();
  // Positions before the first unused node are all used, so the list is
  // packed exactly when that node's position is the number of used nodes;
  // then there is nothing to move. Otherwise the unused nodes are gathered,
  // in their order, directly behind the last used one L, which is what
  // selecting them and MoveSelectedTo(L, after) do: the used nodes, all at
  // or before L, keep their order in front, and the selection that the
  // move would leave is cleared here already.
  if (m_nFirstUnused < m_nUsed) {
    StablePartition([](const uint8_t* r) { return IsUsed(r); });
    BuildTables();
  }
  MakePositionsCurrent();
}

template <class T>
void CKeyedList<T>::RecordsPermuted(uint8_t* const* recs, int32_t n) {
  if (!TablesExact()) return;
  ListNode** const ids = IDTable();
  bool allUsed = true;
  bool moved = false;
  for (int32_t k = 0; k < n; ++k) {
    const uint8_t* r = recs[k];
    allUsed = allUsed && IsUsed(r);
    const int32_t id = NodeIDOf(r);
    if (id < 0 || id >= kCapacity) continue;
    ListNode* node = NodeOfRecord(recs[k]);
    if (ids[id] != node) {
      ids[id] = node;
      moved = true;
    }
  }
  if (!allUsed) {
    m_bTablesExact = 0;
    return;
  }
  // Node IDs that were positions are so no longer once a record moved; an
  // out-of-range ID, which no entry notes moving, was never a position.
  if (moved) m_bIDsArePositions = 0;
}

template <class T>
ListNode* CKeyedList<T>::ScanForID(int32_t id) const {
  for (ListNode* n = Head(); n != nullptr; n = n->pNext)
    if (NodeIDOf(RecordOf(n)) == id) return n;
  return nullptr;
}

template <class T>
ListNode* CKeyedList<T>::ScanForVisible(int32_t index) const {
  int32_t seen = 0;
  for (ListNode* n = Head(); n != nullptr; n = n->pNext)
    if (IsUsed(RecordOf(n)) && seen++ == index) return n;
  return nullptr;
}

template <class T>
ListNode* CKeyedList<T>::UnlistedID(int32_t id) const {
  // Exact tables name the bearer of every ID in the table's range and count
  // the nodes with any other ID: a scan would find no bearer.
  if (TablesExact() &&
      ((id >= 0 && id < kCapacity) || m_nOutOfRangeIDs == 0))
    return nullptr;
  return ScanForID(id);
}

template <class T>
ListNode* CKeyedList<T>::UnlistedVisible(int32_t index) const {
  // Exact tables know the used nodes, which are all a scan would count.
  if (TablesExact() && (index < 0 || index >= m_nUsed)) return nullptr;
  return ScanForVisible(index);
}

template <class T>
int32_t CKeyedList<T>::FindPosByID(int32_t id) const {
  return PosFinder(*this)(id);
}

template <class T>
int32_t CKeyedList<T>::CopyByID(void* dst, int32_t id) const {
  id = LookupKey(id);
  if (dst == nullptr || id < 0 || id >= kCapacity) return RESULT_FAILED;
  const ListNode* n = NodeOfID(id);
  if (n == nullptr) return RESULT_FAILED;
  std::memcpy(dst, RecordOf(n), kRecordSize);
  return RESULT_OK;
}

template <class T>
int32_t CKeyedList<T>::CopyVisible(void* dst, int32_t index) const {
  const ListNode* n = dst != nullptr ? VisibleNode(index) : nullptr;
  if (n == nullptr) return RESULT_FAILED;
  std::memcpy(dst, RecordOf(n), kRecordSize);
  return RESULT_OK;
}

template <class T>
int32_t CKeyedList<T>::AddNode(void* record) {
  if (record == nullptr) return RESULT_FAILED;
  const TablesCheck check(*this);
  uint8_t* rec = static_cast<uint8_t*>(record);
  const bool exact = TablesExact();
  int32_t p = exact ? m_nFirstUnused : 0;
  if (!exact) {
    while (p < Count() && IsUsed(RecordAt(p))) ++p;
  }
  if (p < Count()) {
    ListNode* node = NodeAt(p);
    uint8_t* r = RecordOf(node);
    SetUsed(rec, 1);
    SetNodeID(rec, NodeIDOf(r));
    WriteRecord(r, [rec](uint8_t* w) { std::memmove(w, rec, kRecordSize); });
    if (!exact || m_nUsed >= kCapacity) {
      BuildTables();
      return RESULT_OK;
    }
    // What BuildTables would make of it: the node keeps its position and
    // its ID, and as every node before it is used it takes visible index
    // p, the later used nodes one more each. The next unused node lies
    // behind it, so a run of AddNode calls looks at each node once.
    std::memmove(&VisibleTable()[p + 1], &VisibleTable()[p],
                 sizeof(ListNode*) * (m_nUsed - p));
    VisibleTable()[p] = node;
    ++m_nUsed;
    do {
      ++p;
    } while (p < Count() && IsUsed(RecordAt(p)));
    m_nFirstUnused = p;
    MarkTablesExact();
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
  // What BuildTables would make of it: the new last node is used and bears
  // its position as ID, which the full-list test above keeps in the table.
  const int32_t pos = Count() - 1;
  IDTable()[pos] = Tail();
  VisibleTable()[m_nUsed++] = Tail();
  m_nFirstUnused = Count();
  MarkTablesExact();
  return RESULT_OK;
}

template <class T>
int32_t CKeyedList<T>::UpdateNodeParam(const void* record) {
  if (record == nullptr) return RESULT_FAILED;
  const TablesCheck check(*this);
  const uint8_t* rec = static_cast<const uint8_t*>(record);
  ListNode* n = NodeOfID(NodeIDOf(rec));
  if (n == nullptr) return RESULT_FAILED;
  WriteRecord(RecordOf(n),
              [rec](uint8_t* w) { std::memmove(w, rec, kRecordSize); });
  return RESULT_OK;
}

template <class T>
int32_t CKeyedList<T>::SelectNode(int32_t id) {
  if (!T::kSelectAnyID && (id < 0 || id >= kCapacity)) return RESULT_FAILED;
  ListNode* n = NodeOfID(id);
  if (n == nullptr) return RESULT_FAILED;
  Select(n);
  return RESULT_OK;
}

template <class T>
int32_t CKeyedList<T>::UnSelectAllNodes() {
  const TablesCheck check(*this);
  BuildTables();
  UnSelectAll();
  return RESULT_OK;
}

template <class T>
int32_t CKeyedList<T>::DeleteSelectedNodes() {
  const TablesCheck check(*this);
  for (int32_t p = 0; p < kCapacity && AnySelected(); ++p) {
    if (!IsSelectedAt(p)) continue;
    uint8_t* r = MutableRecordAt(p);
    if (r != nullptr) WriteRecord(r, [](uint8_t* w) { SetUsed(w, 0); });
  }
  UnSelectAllNodes();
  PackUnused();
  return RESULT_OK;
}

template <class T>
int32_t CKeyedList<T>::MoveSelectedNear(ListNode* target, int32_t key) {
  const TablesCheck check(*this);
  const bool packed = TablesExact() && m_nFirstUnused >= m_nUsed;
  // A key that names no node is taken as a position.
  int32_t from, to;
  MoveSelectedNextTo(target, key, 0, &from, &to);
  // One used node that stays among the used ones of a packed list: the
  // used nodes are still the positions below the used count, each one's
  // visible index its position, so the visible table shifts as the index
  // did; the ID table names nodes, which kept their IDs.
  if (packed && from >= 0 && from < m_nUsed && to < m_nUsed) {
    if (from != to) {
      if (to > from)
        std::memmove(&VisibleTable()[from], &VisibleTable()[from + 1],
                     sizeof(ListNode*) * (to - from));
      else
        std::memmove(&VisibleTable()[to + 1], &VisibleTable()[to],
                     sizeof(ListNode*) * (from - to));
      VisibleTable()[to] = NodeAt(to);
      m_bIDsArePositions = 0;
    }
    MarkTablesExact();
  }
  UnSelectAllNodes();
  return RESULT_OK;
}

template <class T>
int32_t CKeyedList<T>::MoveSelectedNodesToPositionByID(int32_t id) {
  if (T::kMoveByIDRangeChecked && (id < 0 || id >= kCapacity))
    return RESULT_FAILED;
  return MoveSelectedNear(NodeOfID(id), id);
}

template <class T>
int32_t CKeyedList<T>::MoveSelectedNodesToPositionByVisibleIndex(
    int32_t index) {
  // In a packed list with exact tables the used node of visible index v
  // stands at position v: the move takes it by its position, which it then
  // need not look for.
  if (TablesExact() && m_nFirstUnused >= m_nUsed && index >= 0 &&
      index < m_nUsed)
    return MoveSelectedNear(nullptr, index);
  return MoveSelectedNear(NodeOfVisible(index), index);
}

template <class T>
int32_t CKeyedList<T>::ResetNodeIDs() {
  // Every NodeID is its position already: the writes would change nothing,
  // and the rebuild would make the tables that are there.
  if (TablesExact() && m_bIDsArePositions) return RESULT_OK;
  const TablesCheck check(*this);
  for (int32_t p = 0; p < Count(); ++p)
    WriteRecord(MutableRecordAt(p), [p](uint8_t* w) { SetNodeID(w, p); });
  BuildTables();
  return RESULT_OK;
}

template <class T>
int32_t CKeyedList<T>::RemoveOwnedBy(int32_t fieldOffset, int32_t fieldWidth,
                                     int32_t owner) {
  const TablesCheck check(*this);
  for (int32_t p = 0; p < kCapacity; ++p) {
    uint8_t* r = MutableRecordAt(p);
    if (r == nullptr) break;  // no node at p, nor behind it
    const int32_t value = fieldWidth == 1 ? r[fieldOffset]
                                          : ChanbaseLoadLE16(r + fieldOffset);
    if (value == owner) WriteRecord(r, [](uint8_t* w) { SetUsed(w, 0); });
  }
  PackUnused();
  return RESULT_OK;
}

template <class T>
void CKeyedList<T>::SwapList(CKeyedList& other) {
  const TablesCheck check(*this);
  const TablesCheck checkOther(other);
  const bool exact = TablesExact();
  const bool otherExact = other.TablesExact();
  Swap(other);
  using std::swap;
  swap(m_bTablesValid, other.m_bTablesValid);
  swap(m_nUsed, other.m_nUsed);
  swap(m_nFirstUnused, other.m_nFirstUnused);
  swap(m_nOutOfRangeIDs, other.m_nOutOfRangeIDs);
  swap(m_bIDsArePositions, other.m_bIDsArePositions);
  // The tables went with the index, and with the content they describe.
  m_bTablesExact = 0;
  other.m_bTablesExact = 0;
  if (otherExact) MarkTablesExact();
  if (exact) other.MarkTablesExact();
}

// ---- The region reader and writer ------------------------------------------
// What the load makes of a list's region of the file, and what the save
// writes back into it: the list's own tables are filled here, by itself.

template <class T>
int32_t CKeyedList<T>::LoadFromImage(const uint8_t* region,
                                     uint32_t* slotSum) {
  constexpr format::RegionLayout kRegion = T::kRegion;
  constexpr int32_t kSlotSize = kRegion.slotSize;
  static_assert(kRegion.slotCount == kCapacity, "one node per slot");
  static_assert(kSlotSize < kRecordSize, "slot is the record's head");
  const TablesCheck check(*this);
  RemoveAll();
  // Tables that are not valid are null already (a staged list's are).
  if (m_bTablesValid) ClearTables();
  m_bTablesValid = 0;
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
    prev = PlaceNode(at, prev, i);
    uint8_t* r = RecordOf(prev);
    std::memcpy(r, slot, kSlotSize);
    std::memset(r + kSlotSize, 0, kRecordSize - kSlotSize);
    const uint8_t isUsed = (bitmap[i / 8] >> (i % 8)) & 1;
    SetUsed(r, isUsed);
    if (isUsed) VisibleTable()[used++] = prev;
    else if (firstUnused < 0) firstUnused = i;
    const int32_t id = ids.First(i, isUsed != 0, slot);
    if (id == T::LoadIDRule::kLater) {
      later[laterCount++] = static_cast<uint16_t>(i);
      continue;
    }
    SetNodeID(r, id);
    if (id >= 0 && id < kCapacity) IDTable()[id] = prev;
    else ++outOfRange;
    if (NodeIDOf(r) != i) idsArePositions = false;
  }
  for (int32_t k = 0; k < laterCount; ++k) {
    const int32_t i = later[k];
    ListNode* node = reinterpret_cast<ListNode*>(nodes + kStride * i);
    uint8_t* r = RecordOf(node);
    SetNodeID(r, ids.Later());
    const int32_t id = NodeIDOf(r);
    if (id >= 0 && id < kCapacity) IDTable()[id] = node;
    else ++outOfRange;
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
    const ListNode* n = VisibleNode(v);
    if (n == nullptr) break;
    const uint8_t* r = RecordOf(n);
    if (T::kWritePasses > 1 && T::WrittenInPass(r, 1))
      second[seconds++] = static_cast<uint16_t>(v);
    if (!T::WrittenInPass(r, 0) || k >= kRegion.slotCount) continue;
    WriteSlot(slots, k++, r);
  }
  for (int32_t i = 0; i < seconds && k < kRegion.slotCount; ++i)
    WriteSlot(slots, k++, RecordOf(VisibleNode(second[i])));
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

template class CKeyedList<SatTraits>;
template class CKeyedList<TPTraits>;
template class CKeyedList<ProgTraits>;

}  // namespace chanbase

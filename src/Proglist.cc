#include "Proglist.h"

#include <cstring>
#include <utility>

namespace chanbase {

int32_t ProgNumberIDs::Later() {
  // Each kept ID below the capacity belongs to one used slot that keeps it,
  // so the slots that take a free ID never outnumber the free IDs.
  while (m_nNextFree >= 0 && m_kept[m_nNextFree]) --m_nNextFree;
  return m_nNextFree--;
}

int32_t CProgList::DeleteNodesOfSat(uint8_t satNodeId) {
  return RemoveOwnedBy(offsetof(ProgNodeParam, SatNodeID), 1, satNodeId);
}

int32_t CProgList::DeleteNodesOfTP(int32_t tpNodeId) {
  return RemoveOwnedBy(offsetof(ProgNodeParam, TPNodeID), 2, tpNodeId);
}

namespace {

constexpr int32_t kSize = sizeof(ProgNodeParam);

// The value that a numeric sort key compares.
template <int32_t kKey>
int32_t KeyValue(const uint8_t* r) {
  switch (kKey) {
    case SORT_BY_NODEID: {
      int32_t id;
      std::memcpy(&id, r + offsetof(ProgNodeParam, NodeID), sizeof id);
      return id;
    }
    case SORT_BY_TP:
      return ChanbaseLoadLE16(r + offsetof(ProgNodeParam, TPNodeID));
    case SORT_BY_SAT:
      return r[offsetof(ProgNodeParam, SatNodeID)];
    default:  // SORT_BY_FLAG_BIT6
      return (r[offsetof(ProgNodeParam, ProgFlags)] >> 6) & 1;
  }
}

// The compare of one key, on records in place.
template <int32_t kKey>
int32_t Compare(const uint8_t* a, const uint8_t* b) {
  // A name that fills its field without a NUL is compared on into the bytes
  // behind it, as hosts expect, but never past the record.
  if (kKey == SORT_BY_NAME) return CNormallist::CompareStrings(a, b, kSize);
  return CNormallist::CompareInts(KeyValue<kKey>(a), KeyValue<kKey>(b));
}

// The sort's partition on the ranks lo < hi of the selected records:
// moves the record at lo, the pivot, to a rank of the range with only
// records that sort before or alike in front of it and only records that
// sort alike or after behind it, and returns that rank. Only the pivot
// needs a copy, as its record is overwritten first; the moving record is
// always the one at the rank just scanned, so it is compared and copied
// from its node, which nothing writes in between.
template <int32_t kKey>
int32_t Partition(uint8_t* const* recs, int32_t lo, int32_t hi) {
  uint8_t pivot[kSize];
  std::memcpy(pivot, recs[lo], kSize);
  while (lo != hi) {
    const uint8_t* t = recs[hi];
    while (lo != hi && Compare<kKey>(t, pivot) >= 0) t = recs[--hi];
    std::memmove(recs[lo], t, kSize);
    while (lo != hi && Compare<kKey>(pivot, t) >= 0) t = recs[++lo];
    std::memmove(recs[hi], t, kSize);
  }
  std::memcpy(recs[lo], pivot, kSize);
  return lo;
}

template <int32_t kKey>
void SortRange(uint8_t* const* recs, int32_t lo, int32_t hi) {
  // The two parts are disjoint sets of positions, so the order in which they
  // are sorted does not change the outcome. Recursing into the one with
  // fewer records and looping over the other keeps the depth at most log2
  // of the selection, where a selection already in order would otherwise
  // recurse once per program. A part of one record is sorted already.
  while (lo < hi) {
    const int32_t mid = Partition<kKey>(recs, lo, hi);
    const int32_t below = mid - lo;
    const int32_t above = hi - mid;
    if (below <= above) {
      if (below > 1) SortRange<kKey>(recs, lo, mid - 1);
      if (above <= 1) return;
      lo = mid + 1;
    } else {
      if (above > 1) SortRange<kKey>(recs, mid + 1, hi);
      if (below <= 1) return;
      hi = mid - 1;
    }
  }
}

}  // namespace

int32_t CProgList::CompareByKey(const uint8_t* a, const uint8_t* b,
                                int32_t sortKey) {
  switch (sortKey) {
    case SORT_BY_NODEID: return Compare<SORT_BY_NODEID>(a, b);
    case SORT_BY_NAME: return Compare<SORT_BY_NAME>(a, b);
    case SORT_BY_TP: return Compare<SORT_BY_TP>(a, b);
    case SORT_BY_SAT: return Compare<SORT_BY_SAT>(a, b);
    default: return Compare<SORT_BY_FLAG_BIT6>(a, b);
  }
}

int32_t CProgList::SortSelected(int32_t sortKey) {
  if (sortKey < SORT_BY_NODEID || sortKey > SORT_BY_FLAG_BIT6)
    return RESULT_FAILED;
  if (!AnySelected()) return RESULT_FAILED;
  const TablesCheck check(*this);
  // The records are reached through a current index.
  BuildIndex();
  const int32_t end = Count() < kCapacity ? Count() : kCapacity;
  int32_t n = 0;
  for (int32_t p = 0; p < end; ++p) {
    ListNode* node = NodeAt(p);
    if (node->bSelected) m_pSortRecords[n++] = RecordOf(node);
  }
  if (n == 0) return RESULT_FAILED;
  switch (sortKey) {
    case SORT_BY_NODEID: SortRange<SORT_BY_NODEID>(m_pSortRecords, 0, n - 1);
      break;
    case SORT_BY_NAME: SortRange<SORT_BY_NAME>(m_pSortRecords, 0, n - 1);
      break;
    case SORT_BY_TP: SortRange<SORT_BY_TP>(m_pSortRecords, 0, n - 1);
      break;
    case SORT_BY_SAT: SortRange<SORT_BY_SAT>(m_pSortRecords, 0, n - 1);
      break;
    default: SortRange<SORT_BY_FLAG_BIT6>(m_pSortRecords, 0, n - 1);
  }
  RecordsMoved();
  UnSelectAllNodes();
  return RESULT_OK;
}

void CProgList::SwapList(CProgList& other) {
  CKeyedList<ProgTraits>::SwapList(other);
  std::swap(m_bTrailerFlag1, other.m_bTrailerFlag1);
  std::swap(m_bTrailerFlag2, other.m_bTrailerFlag2);
}

}  // namespace chanbase

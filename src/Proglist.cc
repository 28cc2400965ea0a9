#include "Proglist.h"

#include <algorithm>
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

using SortItem = CProgList::SortItem;

// The sort's partition on the ranks lo < hi of the selected records, run on
// their items: moves the item at lo, the pivot, to a rank of the range with
// only items that sort before or alike in front of it and only items that
// sort alike or after behind it, and returns that rank. The moving item is
// always the one at the rank just scanned.
int32_t Partition(SortItem* items, int32_t lo, int32_t hi) {
  const SortItem pivot = items[lo];
  while (lo != hi) {
    SortItem t = items[hi];
    while (lo != hi && t.rank >= pivot.rank) t = items[--hi];
    items[lo] = t;
    while (lo != hi && pivot.rank >= t.rank) t = items[++lo];
    items[hi] = t;
  }
  items[lo] = pivot;
  return lo;
}

void SortRange(SortItem* items, int32_t lo, int32_t hi) {
  // The two parts are disjoint sets of positions, so the order in which they
  // are sorted does not change the outcome. Recursing into the one with
  // fewer records and looping over the other keeps the depth at most log2
  // of the selection, where a selection already in order would otherwise
  // recurse once per program. A part of one record is sorted already.
  while (lo < hi) {
    const int32_t mid = Partition(items, lo, hi);
    const int32_t below = mid - lo;
    const int32_t above = hi - mid;
    if (below <= above) {
      if (below > 1) SortRange(items, lo, mid - 1);
      if (above <= 1) return;
      lo = mid + 1;
    } else {
      if (above > 1) SortRange(items, mid + 1, hi);
      if (below <= 1) return;
      hi = mid - 1;
    }
  }
}

// A name's first 8 bytes as one number that orders as the bytes do, bytes
// behind its NUL as 0; whole when the NUL is among them.
uint64_t NameHead(const uint8_t* r, bool* whole) {
  uint64_t head = 0;
  bool ended = false;
  for (int i = 0; i < 8; ++i) {
    ended = ended || r[i] == 0;
    head = head << 8 | (ended ? 0 : r[i]);
  }
  *whole = ended;
  return head;
}

// Gives every item the rank of its record's key: numeric keys are their own
// ranks; names are ranked by sorting them once, by their heads first,
// equal names sharing a rank. ranking is scratch for n entries.
template <int32_t kKey>
void RankKeys(uint8_t* const* recs, SortItem* items,
              CProgList::NameRank* ranking, int32_t n) {
  if (kKey != SORT_BY_NAME) {
    for (int32_t i = 0; i < n; ++i) items[i] = {KeyValue<kKey>(recs[i]), i};
    return;
  }
  for (int32_t i = 0; i < n; ++i) {
    bool whole;
    ranking[i].head = NameHead(recs[i], &whole);
    ranking[i].from = i;
    ranking[i].whole = whole;
    items[i].from = i;
  }
  const auto compare = [recs](const CProgList::NameRank& x,
                              const CProgList::NameRank& y) -> int32_t {
    if (x.head != y.head) return x.head < y.head ? -1 : 1;
    if (x.whole) return 0;  // and so is y, with the same bytes
    return CNormallist::CompareStrings(recs[x.from] + 8, recs[y.from] + 8,
                                       kSize - 8);
  };
  std::sort(ranking, ranking + n,
            [&compare](const CProgList::NameRank& x,
                       const CProgList::NameRank& y) {
              return compare(x, y) < 0;
            });
  int32_t rank = 0;
  for (int32_t k = 0; k < n; ++k) {
    if (k > 0 && compare(ranking[k - 1], ranking[k]) != 0) ++rank;
    items[ranking[k].from].rank = rank;
  }
}

// Puts record items[k].from, by its rank at the start, at rank k, for every
// k: each cycle of the permutation with one record's copy on the side.
void ApplyOrder(uint8_t* const* recs, SortItem* items, int32_t n) {
  uint8_t saved[kSize];
  for (int32_t i = 0; i < n; ++i) {
    if (items[i].from == i) continue;
    std::memcpy(saved, recs[i], kSize);
    int32_t j = i;
    while (items[j].from != i) {
      const int32_t from = items[j].from;
      std::memcpy(recs[j], recs[from], kSize);
      items[j].from = j;
      j = from;
    }
    std::memcpy(recs[j], saved, kSize);
    items[j].from = j;
  }
}

template <int32_t kKey>
void SortRecords(uint8_t* const* recs, SortItem* items,
                 CProgList::NameRank* ranking, int32_t n) {
  RankKeys<kKey>(recs, items, ranking, n);
  SortRange(items, 0, n - 1);
  ApplyOrder(recs, items, n);
}

}  // namespace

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
  uint8_t* const* recs = m_pSortRecords;
  switch (sortKey) {
    case SORT_BY_NODEID:
      SortRecords<SORT_BY_NODEID>(recs, m_SortItems, m_SortRanking, n);
      break;
    case SORT_BY_NAME:
      SortRecords<SORT_BY_NAME>(recs, m_SortItems, m_SortRanking, n);
      break;
    case SORT_BY_TP:
      SortRecords<SORT_BY_TP>(recs, m_SortItems, m_SortRanking, n);
      break;
    case SORT_BY_SAT:
      SortRecords<SORT_BY_SAT>(recs, m_SortItems, m_SortRanking, n);
      break;
    default:
      SortRecords<SORT_BY_FLAG_BIT6>(recs, m_SortItems, m_SortRanking, n);
  }
  RecordsPermuted(m_pSortRecords, n);
  UnSelectAllNodes();
  return RESULT_OK;
}

void CProgList::SwapList(CProgList& other) {
  CKeyedList<ProgTraits>::SwapList(other);
  std::swap(m_bTrailerFlag1, other.m_bTrailerFlag1);
  std::swap(m_bTrailerFlag2, other.m_bTrailerFlag2);
}

}  // namespace chanbase

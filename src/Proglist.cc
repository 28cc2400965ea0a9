#include "Proglist.h"

#include <cstring>

namespace chanbase {

template class CKeyedList<ProgTraits>;

namespace {
constexpr format::RegionLayout kRegion = format::kProgRegion;
constexpr int32_t kSlots = kRegion.slotCount;
}  // namespace

uint16_t ProgNumberIDs::NumberAt(const uint8_t* region, int32_t slot) {
  const uint8_t* p = region + kRegion.slotsOffset + slot * kRegion.slotSize +
                     offsetof(ProgNodeParam, ProgNumber);
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

ProgNumberIDs::ProgNumberIDs(const uint8_t* region)
    : m_pRegion(region), m_keeps{}, m_kept{}, m_nNextFree(kSlots - 1) {
  static_assert(sizeof(m_keeps) * 8 == kSlots, "one bit per slot");
  uint8_t seen[65536 / 8] = {};
  const uint8_t* bitmap = region + kRegion.bitmapOffset;
  for (int32_t i = 0; i < kSlots; ++i) {
    if (!Bit(bitmap, i)) continue;
    const uint16_t number = NumberAt(region, i);
    if (Bit(seen, number)) continue;
    SetBit(seen, number);
    SetBit(m_keeps, i);
    if (number < kSlots) SetBit(m_kept, number);
  }
}

int32_t ProgNumberIDs::Next(int32_t slot, bool used) {
  if (used && Bit(m_keeps, slot)) return NumberAt(m_pRegion, slot);
  // Each kept ID below the capacity belongs to one used slot that keeps it,
  // so the slots that take a free ID never outnumber the free IDs.
  while (m_nNextFree >= 0 && Bit(m_kept, m_nNextFree)) --m_nNextFree;
  return m_nNextFree--;
}

int32_t CProgList::DeleteNodesOfSat(uint8_t satNodeId) {
  return RemoveOwnedBy(offsetof(ProgNodeParam, SatNodeID), 1, satNodeId);
}

int32_t CProgList::DeleteNodesOfTP(int32_t tpNodeId) {
  return RemoveOwnedBy(offsetof(ProgNodeParam, TPNodeID), 2, tpNodeId);
}

namespace {

int32_t KeyValue(const uint8_t* r, int32_t sortKey) {
  switch (sortKey) {
    case SORT_BY_NODEID: {
      int32_t id;
      std::memcpy(&id, r + offsetof(ProgNodeParam, NodeID), sizeof id);
      return id;
    }
    case SORT_BY_TP: {
      const uint8_t* f = r + offsetof(ProgNodeParam, TPNodeID);
      return f[0] | (f[1] << 8);
    }
    case SORT_BY_SAT:
      return r[offsetof(ProgNodeParam, SatNodeID)];
    default:  // SORT_BY_FLAG_BIT6
      return (r[offsetof(ProgNodeParam, ProgFlags)] >> 6) & 1;
  }
}

}  // namespace

int32_t CProgList::CompareByKey(const uint8_t* a, const uint8_t* b,
                                int32_t sortKey) {
  // A name that fills its field without a NUL is compared on into the bytes
  // behind it, as hosts expect, but never past the record.
  if (sortKey == SORT_BY_NAME) return CompareStrings(a, b, kRecordSize);
  return CompareInts(KeyValue(a, sortKey), KeyValue(b, sortKey));
}

int32_t CProgList::NextSelected(int32_t p) const {
  const int32_t end = Count() < kCapacity ? Count() : kCapacity;
  for (int32_t q = p < 0 ? 0 : p + 1; q < end; ++q) {
    if (IsSelectedAt(q)) return q;
  }
  return -1;
}

int32_t CProgList::PrevSelected(int32_t p) const {
  for (int32_t q = (p > Count() ? Count() : p) - 1; q >= 0; --q) {
    if (IsSelectedAt(q)) return q;
  }
  return -1;
}

int32_t CProgList::LastSelected(int32_t p) const {
  for (int32_t q = NextSelected(p); q >= 0; q = NextSelected(q)) p = q;
  return p;
}

int32_t CProgList::Partition(int32_t lo, int32_t hi, int32_t sortKey,
                             int32_t* below, int32_t* above) {
  // Only the pivot needs a copy: its position is overwritten first. The
  // moving record is always the one at the position just scanned, so it is
  // compared and copied from its node, which nothing writes in between.
  uint8_t pivot[kRecordSize];
  GetAt(pivot, lo, kRecordSize);
  int32_t nBelow = 0;
  int32_t nAbove = 0;
  while (lo != hi) {
    const uint8_t* t = RecordAt(hi);
    while (lo != hi && CompareByKey(t, pivot, sortKey) >= 0) {
      hi = PrevSelected(hi);
      ++nAbove;
      t = RecordAt(hi);
    }
    SetAtDirect(lo, t, kRecordSize);
    while (lo != hi && CompareByKey(pivot, t, sortKey) >= 0) {
      lo = NextSelected(lo);
      ++nBelow;
      t = RecordAt(lo);
    }
    SetAtDirect(hi, t, kRecordSize);
  }
  SetAtDirect(lo, pivot, kRecordSize);
  *below = nBelow;
  *above = nAbove;
  return lo;
}

void CProgList::SortRange(int32_t lo, int32_t hi, int32_t sortKey) {
  // The two parts are disjoint sets of positions, so the order in which they
  // are sorted does not change the outcome. Recursing into the one with
  // fewer selected positions and looping over the other keeps the depth at
  // most log2 of the selection, where a selection already in order would
  // otherwise recurse once per program.
  while (lo != hi) {
    int32_t below;
    int32_t above;
    const int32_t mid = Partition(lo, hi, sortKey, &below, &above);
    // A part of one selected position is sorted already.
    if (below <= above) {
      if (below > 1) SortRange(lo, PrevSelected(mid), sortKey);
      if (above <= 1) return;
      lo = NextSelected(mid);
    } else {
      if (above > 1) SortRange(NextSelected(mid), hi, sortKey);
      if (below <= 1) return;
      hi = PrevSelected(mid);
    }
  }
}

int32_t CProgList::SortSelected(int32_t sortKey) {
  if (sortKey < SORT_BY_NODEID || sortKey > SORT_BY_FLAG_BIT6)
    return RESULT_FAILED;
  const int32_t first = NextSelected(-1);
  if (first < 0) return RESULT_FAILED;
  // SetAtDirect writes through the index alone; make sure it is current.
  BuildIndex();
  SortRange(first, LastSelected(first), sortKey);
  UnSelectAllNodes();
  return RESULT_OK;
}

void CProgList::SwapList(CProgList& other) {
  CKeyedList<ProgTraits>::SwapList(other);
  uint8_t t = m_bTrailerFlag1;
  m_bTrailerFlag1 = other.m_bTrailerFlag1;
  other.m_bTrailerFlag1 = t;
  t = m_bTrailerFlag2;
  m_bTrailerFlag2 = other.m_bTrailerFlag2;
  other.m_bTrailerFlag2 = t;
}

}  // namespace chanbase

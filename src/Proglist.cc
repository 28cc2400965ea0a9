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

int32_t CProgList::SortSelected(int32_t sortKey) {
  (void)sortKey;
  return RESULT_FAILED;  // the sort is not built yet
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

#include "Dbmanagement.h"

#include <cstddef>
#include <cstring>
#include <cstdlib>
#include <new>

#include "Checksum.h"
#include "Fileio.h"
#include "Memory.h"

namespace chanbase {

CDBManagement::CDBManagement()
    : m_pImage(nullptr), m_nPayloadLength(0), m_nFileLength(0) {}

CDBManagement::~CDBManagement() { FreeBytes(m_pImage); }

int32_t CDBManagement::SelectNode(int32_t kind, int32_t nodeId) {
  return WithList(kind, [&](auto& list) { return list.SelectNode(nodeId); });
}

int32_t CDBManagement::UnSelectAllNodes(int32_t kind) {
  return WithList(kind, [](auto& list) { return list.UnSelectAllNodes(); });
}

int32_t CDBManagement::DeleteSelectedNodes(int32_t kind) {
  return WithList(kind, [](auto& list) { return list.DeleteSelectedNodes(); });
}

int32_t CDBManagement::DeleteNodesOfSat(int32_t kind, uint8_t satNodeId) {
  if (kind == LIST_TP && m_TPList.HasIndex())
    return m_TPList.DeleteNodesOfSat(satNodeId);
  if (kind == LIST_PROG && m_ProgList.HasIndex())
    return m_ProgList.DeleteNodesOfSat(satNodeId);
  return RESULT_FAILED;
}

int32_t CDBManagement::DeleteNodesOfTP(int32_t kind, int32_t tpNodeId) {
  if (kind == LIST_PROG && m_ProgList.HasIndex())
    return m_ProgList.DeleteNodesOfTP(tpNodeId);
  return RESULT_FAILED;
}

int32_t CDBManagement::UpdateNodeParam(int32_t kind, void* record) {
  return WithList(kind,
                  [&](auto& list) { return list.UpdateNodeParam(record); });
}

int32_t CDBManagement::AddNode(int32_t kind, void* record) {
  return WithList(kind, [&](auto& list) { return list.AddNode(record); });
}

int32_t CDBManagement::MoveSelectedNodesToPositionByID(int32_t kind,
                                                       int32_t nodeId) {
  return WithList(kind, [&](auto& list) {
    return list.MoveSelectedNodesToPositionByID(nodeId);
  });
}

int32_t CDBManagement::MoveSelectedNodesToPositionByVisibleIndex(
    int32_t kind, int32_t index) {
  return WithList(kind, [&](auto& list) {
    return list.MoveSelectedNodesToPositionByVisibleIndex(index);
  });
}

int32_t CDBManagement::SortSelected(int32_t kind, int32_t sortKey) {
  if (kind == LIST_PROG && m_ProgList.HasIndex())
    return m_ProgList.SortSelected(sortKey);
  return RESULT_FAILED;
}

namespace {

// A load fills lists of its own and hands them over only when the whole file
// has been read, so a failed load leaves the database as it was.
struct StagedLists {
  CSatList sats;
  CTPList tps;
  CProgList progs;
};

StagedLists* NewStagedLists() {
  void* memory = AllocBytes(sizeof(StagedLists));
  return memory == nullptr ? nullptr : new (memory) StagedLists;
}

// The bytes of a region in front of its slots: its bitmap and the bytes
// around it that nothing interprets.
uint32_t RegionHeadSum(const uint8_t* payload, const format::RegionLayout& r) {
  return ByteSum(payload + r.payloadOffset, r.slotsOffset);
}

void DeleteStagedLists(StagedLists* lists) {
  if (lists == nullptr) return;
  lists->~StagedLists();
  FreeBytes(lists);
}

}  // namespace

// ---- The load --------------------------------------------------------------

int32_t CDBManagement::LoadDBFromFile(const char* path) {
  if (path == nullptr) return RESULT_OPEN_FAILED;
  uint8_t* image = nullptr;
  int32_t length = 0;
  const int32_t result = ReadWholeFile(path, &image, &length);
  return result == RESULT_OK ? LoadImage(image, length) : result;
}

#ifdef CHANBASE_TEST_HOOKS
int32_t CDBManagement::LoadDBFromMemoryForTesting(const uint8_t* data,
                                                  int32_t length) {
  if (length < 0) return RESULT_READ_FAILED;
  uint8_t* image = static_cast<uint8_t*>(AllocBytes(length));
  if (image == nullptr) return RESULT_READ_FAILED;
  if (length > 0) std::memcpy(image, data, static_cast<std::size_t>(length));
  return LoadImage(image, length);
}
#endif

int32_t CDBManagement::LoadImage(uint8_t* image, int32_t length) {
  int32_t result;

  // Limits of the format: the header and all three regions lie inside the
  // file, and so does the payload the checksum covers.
  const int64_t payload =
      length >= format::kHeaderSize
          ? static_cast<int32_t>(
                ChanbaseLoadLE32(image + format::kPayloadLengthOffset))
          : -1;
  if (length < format::kMinFileLength || payload < 0 ||
      format::kHeaderSize + payload > length) {
    FreeBytes(image);
    return RESULT_READ_FAILED;
  }
  const uint8_t* p = image + format::kHeaderSize;
  const uint16_t stored = ChanbaseLoadLE16(image + format::kChecksumOffset);

  // The lists are built aside first, and their readers sum the slot bytes
  // as they copy them, so that the checksum needs a pass over the rest of
  // the payload only. Nothing outside them changes before the sum is known
  // to match, and a mismatch yields 4 whether or not they could be built.
  StagedLists* staged = NewStagedLists();
  uint32_t slotSums[3] = {};
  const bool built =
      staged != nullptr &&
      staged->sats.LoadFromImage(p + format::kSatRegion.payloadOffset,
                                 &slotSums[0]) == RESULT_OK &&
      staged->tps.LoadFromImage(p + format::kTPRegion.payloadOffset,
                                &slotSums[1]) == RESULT_OK &&
      staged->progs.LoadFromImage(p + format::kProgRegion.payloadOffset,
                                  &slotSums[2]) == RESULT_OK;
  uint32_t sum;
  if (built && payload >= format::kRegionsEnd) {
    // The payload covers the regions whole: their slots, the bytes in
    // front of each region's slots, and whatever follows the regions.
    sum = slotSums[0] + slotSums[1] + slotSums[2] +
          RegionHeadSum(p, format::kSatRegion) +
          RegionHeadSum(p, format::kTPRegion) +
          RegionHeadSum(p, format::kProgRegion) +
          ByteSum(p + format::kRegionsEnd,
                          static_cast<int32_t>(payload) - format::kRegionsEnd);
  } else {
    sum = ByteSum(p, static_cast<int32_t>(payload));
  }
  if (ChecksumOfSum(sum) != stored) {
    result = RESULT_BAD_CHECKSUM;
  } else if (!built) {
    result = RESULT_READ_FAILED;
  } else {
    // The trailer bytes, when present, follow the payload.
    const int64_t trailer = format::kHeaderSize + payload;
    staged->progs.m_bTrailerFlag1 = trailer < length && image[trailer] != 0;
    staged->progs.m_bTrailerFlag2 =
        trailer + 1 < length && image[trailer + 1] != 0;
    m_SatList.SwapList(staged->sats);
    m_TPList.SwapList(staged->tps);
    m_ProgList.SwapList(staged->progs);
    FreeBytes(m_pImage);
    m_pImage = image;
    image = nullptr;
    m_nFileLength = length;
    m_nPayloadLength = static_cast<int32_t>(payload);
    result = RESULT_OK;
  }
  DeleteStagedLists(staged);  // after a success: the lists of before
  FreeBytes(image);
  return result;
}

// ---- The save --------------------------------------------------------------

int32_t CDBManagement::SaveDBToFile(const char* path) {
  ConsolidateForSave();
  if (m_pImage == nullptr) return RESULT_FAILED;
  if (path == nullptr) return RESULT_OPEN_FAILED;
  CAtomicFile file;
  int32_t result = file.Create(path);
  if (result != RESULT_OK) return result;

  // The image is rewritten only once the new file exists, so a save that
  // cannot create it leaves the image as it was.
  RewriteImage();
  result = file.WriteAll(m_pImage, m_nFileLength);
  if (result == RESULT_OK) result = file.Commit();
  return result;
}

int32_t CDBManagement::PrepareSaveImage() {
  ConsolidateForSave();
  if (m_pImage == nullptr) return RESULT_FAILED;
  RewriteImage();
  return RESULT_OK;
}

void CDBManagement::RewriteImage() {
  uint8_t* p = m_pImage + format::kHeaderSize;
  m_SatList.SaveToImage(p + format::kSatRegion.payloadOffset);
  m_TPList.SaveToImage(p + format::kTPRegion.payloadOffset);
  m_ProgList.SaveToImage(p + format::kProgRegion.payloadOffset);
  ChanbaseStoreLE16(m_pImage + format::kChecksumOffset,
                    CalcChecksum(p, m_nPayloadLength));
  ChanbaseStoreLE32(m_pImage + format::kPayloadLengthOffset,
                    static_cast<uint32_t>(m_nPayloadLength));
}

namespace {

// Rewrites a reference field to the position of the used record it names,
// as found by FindPosByID of its owners' list; false when it names none, and
// the field then keeps its value.
template <class Finder>
inline bool Relink(const Finder& findPos, uint8_t* field, int32_t width) {
  const int32_t id = width == 1 ? field[0] : ChanbaseLoadLE16(field);
  const int32_t pos = findPos(id);
  if (pos < 0) return false;
  // Mostly the reference names its owner's position already: leave the
  // record's memory clean then.
  if (pos == id) return true;
  if (width == 1) field[0] = static_cast<uint8_t>(pos);
  else ChanbaseStoreLE16(field, static_cast<uint16_t>(pos));
  return true;
}

}  // namespace

void CDBManagement::ConsolidateForSave() {
  m_ProgList.PackUnused();
  m_TPList.PackUnused();
  m_SatList.PackUnused();

  // Transponders go first, and their list is packed before the programs are
  // looked at: a program whose transponder is dropped is dropped with it,
  // and every program reference names the final transponder position.
  // Each pass edits one list and only looks up the others, which stay as
  // they are while it runs.
  const CSatList::PosFinder satPos(m_SatList);
  m_TPList.EditEachVisible([&satPos](uint8_t* tp) {
    if (!Relink(satPos, tp + offsetof(TPNodeParam, SatNodeID), 1))
      tp[offsetof(TPNodeParam, Used)] = 0;
  });
  m_TPList.PackUnused();

  // EditEachVisible leaves the visible table alone, so this walk visits
  // exactly the programs that were used when it began.
  const CTPList::PosFinder tpPos(m_TPList);
  m_ProgList.EditEachVisible([&satPos, &tpPos](uint8_t* prog) {
    const bool sat =
        Relink(satPos, prog + offsetof(ProgNodeParam, SatNodeID), 1);
    const bool tp = Relink(tpPos, prog + offsetof(ProgNodeParam, TPNodeID), 2);
    if (!sat || !tp) prog[offsetof(ProgNodeParam, Used)] = 0;
  });

  m_ProgList.PackUnused();
  m_TPList.PackUnused();
  m_SatList.PackUnused();
  m_ProgList.ResetNodeIDs();
  m_TPList.ResetNodeIDs();
  m_SatList.ResetNodeIDs();
}

}  // namespace chanbase

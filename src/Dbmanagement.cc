#include "Dbmanagement.h"

#include "Memory.h"

namespace chanbase {

namespace {

// Satellite node IDs and visible indexes are one byte wide at the boundary:
// only the low 8 bits of the caller's value count.
int32_t ListKey(const CSatList&, int32_t value) { return value & 0xFF; }
template <class List>
int32_t ListKey(const List&, int32_t value) {
  return value;
}

}  // namespace

CDBManagement::CDBManagement()
    : m_pImage(nullptr), m_nPayloadLength(0), m_nFileLength(0) {}

CDBManagement::~CDBManagement() { FreeBytes(m_pImage); }

template <class F>
int32_t CDBManagement::WithList(int32_t kind, F&& f) {
  // A list whose index could not be allocated at start-up serves nothing.
  switch (kind) {
    case LIST_SAT:
      return m_SatList.HasIndex() ? f(m_SatList) : RESULT_FAILED;
    case LIST_TP:
      return m_TPList.HasIndex() ? f(m_TPList) : RESULT_FAILED;
    case LIST_PROG:
      return m_ProgList.HasIndex() ? f(m_ProgList) : RESULT_FAILED;
    default:
      return RESULT_FAILED;
  }
}

int32_t CDBManagement::GetNodeParamByNodeID(int32_t kind, void* record,
                                            int32_t nodeId) {
  return WithList(kind, [&](auto& list) {
    return list.GetNodeParamByNodeID(record, ListKey(list, nodeId));
  });
}

int32_t CDBManagement::GetNodeParamByVisibleIndex(int32_t kind, void* record,
                                                  int32_t index) {
  return WithList(kind, [&](auto& list) {
    return list.GetNodeParamByVisibleIndex(record, ListKey(list, index));
  });
}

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

int32_t CDBManagement::CalcChecksum(const uint8_t* payload, int32_t length) {
  // Unsigned wrap-around keeps the sum right modulo 65536 for any length.
  uint32_t sum = 0;
  for (int32_t i = 0; i < length; ++i) sum += payload[i];
  return static_cast<int32_t>((sum + format::kChecksumSeed) & 0xFFFFu);
}

int32_t CDBManagement::LoadDBFromFile(const char* path) {
  (void)path;
  return RESULT_FAILED;  // the loader is not built yet
}

int32_t CDBManagement::SaveDBToFile(const char* path) {
  (void)path;
  return RESULT_FAILED;  // the save is not built yet
}

void CDBManagement::ConsolidateForSave() {}

}  // namespace chanbase

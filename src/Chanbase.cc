// The exported functions. Each forwards to the one database manager; the
// manager is constructed when the library is attached and destroyed when it
// is detached, like any object of static storage duration here.
#include "chanbase/Chanbase.h"

#include "Dbmanagement.h"

namespace {
// Holds no image until a load succeeds, so a save before that returns 5 even with records added.
chanbase::CDBManagement g_db;
}  // namespace

extern "C" {

ChanbaseResult CHANBASE_CALL
LoadDBFromFile(const char* path) {
  return g_db.LoadDBFromFile(path);
}

ChanbaseResult CHANBASE_CALL
SaveDBToFile(const char* path) {
  // Consolidation comes before every check, so even a refused save may drop records and renumber
  // node IDs.
  return g_db.SaveDBToFile(path);
}

ChanbaseResult CHANBASE_CALL
GetNodeParamByNodeID(int32_t kind, void* record, int32_t nodeId) {
  return g_db.GetNodeParamByNodeID(kind, record, nodeId);
}

ChanbaseResult CHANBASE_CALL
GetNodeParamByVisibleIndex(int32_t kind, void* record, int32_t index) {
  return g_db.GetNodeParamByVisibleIndex(kind, record, index);
}

ChanbaseResult CHANBASE_CALL
SelectNode(int32_t kind, int32_t nodeId) {
  return g_db.SelectNode(kind, nodeId);
}

ChanbaseResult CHANBASE_CALL
UnSelectAllNodes(int32_t kind) {
  return g_db.UnSelectAllNodes(kind);
}

ChanbaseResult CHANBASE_CALL
DeleteSelectedNodes(int32_t kind) {
  // Touches the named list only; records whose reference no longer names a used one stay until a
  // save drops them.
  return g_db.DeleteSelectedNodes(kind);
}

ChanbaseResult CHANBASE_CALL
DeleteNodesOfSat(int32_t kind, int32_t satNodeId) {
  // Records keep the satellite ID in one byte, so only the low byte counts: 257 acts as 1, -1 as
  // 255.
  return g_db.DeleteNodesOfSat(kind, static_cast<uint8_t>(satNodeId & 0xFF));
}

ChanbaseResult CHANBASE_CALL
DeleteNodesOfTP(int32_t kind, int32_t tpNodeId) {
  // A transponder reference takes two bytes, so this ID passes uncut; any kind but 2 gets 5.
  return g_db.DeleteNodesOfTP(kind, tpNodeId);
}

ChanbaseResult CHANBASE_CALL
UpdateNodeParam(int32_t kind, void* record) {
  return g_db.UpdateNodeParam(kind, record);
}

ChanbaseResult CHANBASE_CALL
AddNode(int32_t kind, void* record) {
  return g_db.AddNode(kind, record);
}

ChanbaseResult CHANBASE_CALL
MoveSelectedNodesToPositionByID(int32_t kind, int32_t nodeId) {
  return g_db.MoveSelectedNodesToPositionByID(kind, nodeId);
}

ChanbaseResult CHANBASE_CALL
MoveSelectedNodesToPositionByVisibleIndex(int32_t kind, int32_t index) {
  return g_db.MoveSelectedNodesToPositionByVisibleIndex(kind, index);
}

ChanbaseResult CHANBASE_CALL
SortSelected(int32_t kind, int32_t sortKey) {
  // Only programs can be sorted; kinds 0 and 1 get 5.
  return g_db.SortSelected(kind, sortKey);
}

}  // extern "C"

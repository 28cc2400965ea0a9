#include "DeleteCascade.h"

#include "chanbase/Chanbase.h"

namespace chanbase_cli {

namespace {

// The owner itself goes by selection; a selection the caller left in its
// list is cleared first, or those records would go too.
int32_t DeleteOne(int32_t kind, int32_t id) {
  int32_t result = UnSelectAllNodes(kind);
  if (result == RESULT_OK) result = SelectNode(kind, id);
  if (result == RESULT_OK) result = DeleteSelectedNodes(kind);
  return result;
}

}  // namespace

CascadeCounts SatelliteCascade(const Database& db, int32_t satId) {
  CascadeCounts c;
  c.transponders = static_cast<std::size_t>(db.TPsOfSat(satId));
  c.programs = static_cast<std::size_t>(db.ProgsOfSat(satId));
  return c;
}

CascadeCounts TransponderCascade(const Database& db, int32_t tpId) {
  CascadeCounts c;
  c.programs = static_cast<std::size_t>(db.ProgsOfTP(tpId));
  return c;
}

int32_t DeleteSatellite(int32_t satId) {
  int32_t result = DeleteNodesOfSat(LIST_PROG, satId);
  if (result == RESULT_OK) result = DeleteNodesOfSat(LIST_TP, satId);
  if (result == RESULT_OK) result = DeleteOne(LIST_SAT, satId);
  return result;
}

int32_t DeleteTransponder(int32_t tpId) {
  int32_t result = DeleteNodesOfTP(LIST_PROG, tpId);
  if (result == RESULT_OK) result = DeleteOne(LIST_TP, tpId);
  return result;
}

}  // namespace chanbase_cli

/*
 * Removes a satellite's transponders by matching their one-byte owner field.
 */
#include "Tplist.h"

namespace chanbase {

int32_t CTPList::DeleteNodesOfSat(uint8_t satNodeId) {
  return RemoveOwnedBy(offsetof(TPNodeParam, SatNodeID), 1, satNodeId);
}

}  // namespace chanbase

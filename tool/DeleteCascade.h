// Deleting a satellite or a transponder with everything that hangs on it,
// through the library's exports. The library deletes one list at a time and
// a save drops what names an owner that is gone; these delete the owned
// records first (programs, then transponders, then the owner itself), so
// that no record is ever left naming an owner that is already gone. The
// tool's delete, the editor and the tool's C API all delete this way.
#ifndef CHANBASE_CLI_DELETECASCADE_H_
#define CHANBASE_CLI_DELETECASCADE_H_

#include <cstddef>
#include <cstdint>

#include "Database.h"

namespace chanbase_cli {

// What the deletes below remove beside the owner, counted in db before.
struct CascadeCounts {
  std::size_t transponders = 0;
  std::size_t programs = 0;
};
CascadeCounts SatelliteCascade(const Database& db, int32_t satId);
CascadeCounts TransponderCascade(const Database& db, int32_t tpId);

// The satellite with that node ID, its transponders and its programs. The
// library's result code: RESULT_OK, or the first refusal, after which the
// records deleted before it stay deleted (the library has no undo). An ID
// that names no used record deletes nothing and is no refusal: callers that
// take IDs from a user look them up first.
int32_t DeleteSatellite(int32_t satId);

// The transponder with that node ID and its programs; as above.
int32_t DeleteTransponder(int32_t tpId);

}  // namespace chanbase_cli

#endif  // CHANBASE_CLI_DELETECASCADE_H_

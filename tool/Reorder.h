// The target's programs in the order of a reference file or of a table,
// in one editing session. Each returns the process's exit status
// (Console.h) and prints its errors to stderr, prefixed with "chanbase: ".
#ifndef CHANBASE_TOOL_REORDER_H_
#define CHANBASE_TOOL_REORDER_H_

#include <string>

#include "Console.h"
#include "Database.h"
#include "OrderReport.h"
#include "session/EditSession.h"

namespace chanbase_cli {

int RunReorder(const EditTarget& target, const std::string& like,
               const std::string& order);
// reorder --like with the reference's records copied out before; report,
// when given, gets the report's parts.
int RunReorderLike(const EditTarget& target, const Database& ref,
                   const std::string& source, OrderReport* report = nullptr);

}  // namespace chanbase_cli

#endif  // CHANBASE_TOOL_REORDER_H_

// Programs of another file added to the target with their transponders
// and satellites, in one editing session. Each returns the process's exit
// status (Console.h) and prints its errors to stderr, prefixed with
// "chanbase: ".
#ifndef CHANBASE_TOOL_COPY_H_
#define CHANBASE_TOOL_COPY_H_

#include <string>
#include <vector>

#include "Console.h"
#include "Database.h"
#include "session/EditSession.h"

namespace chanbase_cli {

int RunCopy(const EditTarget& target, const std::string& from,
            const std::vector<std::string>& progs);
// The same from records copied out of the library before; from names them.
int RunCopyFrom(const EditTarget& target, const Database& other,
                const std::string& from, const std::vector<std::string>& progs);

}  // namespace chanbase_cli

#endif  // CHANBASE_TOOL_COPY_H_

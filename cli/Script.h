// edit --script: many edits in one session, one save at the end, each line
// of the script parsed as the command line parses its verb. Returns the
// process's exit status (Console.h) and prints its errors to stderr,
// prefixed with "chanbase: ".
#ifndef CHANBASE_CLI_SCRIPT_H_
#define CHANBASE_CLI_SCRIPT_H_

#include <string>

#include "Console.h"
#include "session/EditSession.h"

namespace chanbase_cli {

int RunScript(const EditTarget& target, const std::string& script);

}  // namespace chanbase_cli

#endif  // CHANBASE_CLI_SCRIPT_H_

// A table exported from a file and edited in a spreadsheet, applied back
// in one editing session. Returns the process's exit status (Console.h)
// and prints its errors to stderr, prefixed with "chanbase: ".
#ifndef CHANBASE_TOOL_APPLY_H_
#define CHANBASE_TOOL_APPLY_H_

#include <string>

#include "Console.h"
#include "session/EditSession.h"

namespace chanbase_cli {

int RunApply(const EditTarget& target, const std::string& table,
             bool keepMissing);
// The same of a table's text that the caller read; name stands for it in
// the messages.
int RunApplyText(const EditTarget& target, const std::string& name,
                 const std::string& text, bool keepMissing);

}  // namespace chanbase_cli

#endif  // CHANBASE_TOOL_APPLY_H_

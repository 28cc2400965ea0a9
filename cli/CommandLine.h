// The parser's side of a CommandForm: the tool's main and the edit script
// turn forms into the parser's subcommands here, and nowhere else.
#ifndef CHANBASE_CLI_COMMANDLINE_H_
#define CHANBASE_CLI_COMMANDLINE_H_

#include <CLI/CLI.hpp>
#include <functional>

#include "CommandForm.h"

namespace chanbase_cli {

// Gives cmd the form's help, options and footer, bound to the variables the
// form names. The function returned completes them once the command line
// is parsed (a kFlagValue's given); call it before the command runs.
std::function<void()> BuildCommand(CLI::App* cmd, const CommandForm& form);

}  // namespace chanbase_cli

#endif  // CHANBASE_CLI_COMMANDLINE_H_

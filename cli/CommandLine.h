// The parser's side of a CommandForm: the tool's main and the edit script
// turn forms into the parser's subcommands here, and nowhere else.
#ifndef CHANBASE_CLI_COMMANDLINE_H_
#define CHANBASE_CLI_COMMANDLINE_H_

#include <CLI/CLI.hpp>
#include <functional>
#include <string>

#include "CommandForm.h"

namespace chanbase_cli {

// Gives cmd the form's help, options and footer, bound to the variables the
// form names. The function returned completes them once the command line
// is parsed (a kFlagValue's given); call it before the command runs.
std::function<void()> BuildCommand(CLI::App* cmd, const CommandForm& form);

// The parser's refusal of a command line, one line in the language chosen:
// the parser words its errors in English only, with the names of the
// options and arguments in them.
std::string ParserMessage(const CLI::Error& e);

// ParserMessage and the pointer to the help: the parser's failure message
// (CLI::App::failure_message) for the tool's main.
std::string ParserFailure(const CLI::App* app, const CLI::Error& e);

}  // namespace chanbase_cli

#endif  // CHANBASE_CLI_COMMANDLINE_H_

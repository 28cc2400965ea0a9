// The parser's side of a CommandForm: the tool's main and the edit script
// turn forms into the parser's subcommands here, and nowhere else.
#ifndef CHANBASE_CLI_COMMANDLINE_H_
#define CHANBASE_CLI_COMMANDLINE_H_

#include <CLI/CLI.hpp>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "CommandForm.h"

namespace chanbase_cli {

// Gives cmd the form's help, options and footer, bound to the variables the
// form names. The function returned completes them once the command line
// is parsed (a kFlagValue's given); call it before the command runs.
std::function<void()> BuildCommand(CLI::App* cmd, const CommandForm& form);

// Reads words[first..] into the variables the form names as the parser
// that BuildCommand sets up reads them, where they take the plainest
// shape: options by a long name of theirs, each at most once; a flag
// alone; a value (one, or for kValues one or more) in words of their own,
// each of them not empty, starting no option and none of reserved (the
// words the parser takes for a command of their own); a choice one of its
// choices; the remaining words the arguments, in order; every required
// option and argument there, no two that exclude each other. True once
// read. False, with no variable touched, for any other words, which are
// the parser's to read or to explain: the edit script reads most of its
// lines here, where the parser takes some microseconds a line.
bool ReadPlainWords(const CommandForm& form,
                    const std::vector<std::string>& words, std::size_t first,
                    const std::vector<std::string>& reserved);

// The parser's refusal of a command line, one line in the language chosen:
// the parser words its errors in English only, with the names of the
// options and arguments in them.
std::string ParserMessage(const CLI::Error& e);

// ParserMessage and the pointer to the help: the parser's failure message
// (CLI::App::failure_message) for the tool's main.
std::string ParserFailure(const CLI::App* app, const CLI::Error& e);

}  // namespace chanbase_cli

#endif  // CHANBASE_CLI_COMMANDLINE_H_

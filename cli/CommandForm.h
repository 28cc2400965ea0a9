// A command as the parser is to know it, written down as data, as git's
// option tables are: its line of help, its arguments and options in the
// order the help lists them, and its footer. Each command fills one in its
// Define (Commands.h); BuildCommand (CommandLine.h) hands it to the parser.
// The commands' units thus never include the parser, which sets up objects
// of its own in every unit that does: the editor's module and the C API
// link those units for their Run, and would carry them.
#ifndef CHANBASE_CLI_COMMANDFORM_H_
#define CHANBASE_CLI_COMMANDFORM_H_

#include <cstddef>
#include <string>
#include <vector>

#include "Names.h"

namespace chanbase_cli {

struct OptionForm {
  enum Kind {
    kArgument,   // a positional argument, required, named in the usage line
    kValue,      // an option that takes a value
    kValues,     // an option that takes one value or more
    kFlag,       // an option without a value
    kFlagValue,  // a flag that may take =VALUE; names hold {DEFAULT}
    kEncoding,   // --encoding ENC, read into a NameEncoding
  };
  Kind kind = kValue;
  std::string names, help, typeName;
  bool required = false;
  std::string* text = nullptr;                // kArgument, kValue, kFlagValue
  std::vector<std::string>* texts = nullptr;  // kValues
  // kFlag: set when given; kFlagValue: set after the parse to whether it
  // was given at all, which an empty value cannot tell.
  bool* flag = nullptr;
  NameEncoding* encoding = nullptr;  // kEncoding
  std::vector<std::string> choices;  // when not empty: one of these
  // The index of an earlier option that this one excludes and that
  // excludes it; -1 for none.
  int excludes = -1;
};

struct CommandForm {
  std::string name;  // the table's, set before Define is called
  std::string about;
  std::vector<OptionForm> options;
  std::string footer;

  // Each adds an option and returns its index.
  std::size_t Argument(const char* argName, std::string* value,
                       const char* argHelp);
  std::size_t Value(const char* optNames, std::string* value,
                    const char* optHelp, const char* typeName,
                    bool required = false);
  std::size_t Values(const char* optNames, std::vector<std::string>* values,
                     const char* optHelp, const char* typeName,
                     bool required = false);
  // Required, one of choices.
  std::size_t Choice(const char* optNames, std::string* value,
                     const char* optHelp, const char* typeName,
                     const std::vector<std::string>& choices);
  std::size_t Flag(const char* optNames, bool* value, const char* optHelp);
  std::size_t FlagValue(const char* optNames, std::string* value, bool* given,
                        const char* optHelp);
  std::size_t Encoding(NameEncoding* value, const std::string& optHelp);
};

}  // namespace chanbase_cli

#endif  // CHANBASE_CLI_COMMANDFORM_H_

// The editing verbs sort, delete, move and rename: their help and options,
// without FILE and the output options, which the command line and each line
// of an edit script take alike. On the command line, DefineEditVerb
// (Commands.h) puts FILE and the output options in front.
#ifndef CHANBASE_CLI_VERBS_H_
#define CHANBASE_CLI_VERBS_H_

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

#include "CommandForm.h"
#include "EditSteps.h"

namespace chanbase_cli {

struct EditVerbs {
  CLI::App* sort = nullptr;
  CLI::App* del = nullptr;
  CLI::App* move = nullptr;
  CLI::App* rename = nullptr;
  // The verbs' forms, bound to the same arguments, and the verbs' names.
  std::vector<CommandForm> forms;
  std::vector<std::string> names;
};

// The four verbs as subcommands of app, their options bound to *args.
EditVerbs AddEditVerbs(CLI::App* app, EditArgs* args);

// The step of the verb that was parsed; an empty function when none was.
EditStep ParsedStep(const EditVerbs& verbs, const EditArgs& args);

// The step of words (a verb and its options) in the shape ReadPlainWords
// reads, read into args, to which AddEditVerbs bound verbs; an empty
// function, with args untouched, for words the parser is to read.
EditStep PlainStep(const EditVerbs& verbs,
                   const std::vector<std::string>& words,
                   const EditArgs& args);

}  // namespace chanbase_cli

#endif  // CHANBASE_CLI_VERBS_H_

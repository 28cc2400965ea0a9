// The editing verbs' options, without FILE and the output options: the
// command line and each line of an edit script take the same ones.
#ifndef CHANBASE_CLI_VERBS_H_
#define CHANBASE_CLI_VERBS_H_

#include <CLI/CLI.hpp>
#include <functional>

#include "EditSteps.h"

namespace chanbase_cli {

struct EditVerbs {
  CLI::App* sort = nullptr;
  CLI::App* del = nullptr;
  CLI::App* move = nullptr;
  CLI::App* rename = nullptr;
};

// first, when set, adds each verb's leading options (FILE, the output)
// before the verb's own.
EditVerbs AddEditVerbs(
    CLI::App* app, EditArgs* args,
    const std::function<void(CLI::App*)>& first = nullptr);

// The step of the verb that was parsed; an empty function when none was.
EditStep ParsedStep(const EditVerbs& verbs, const EditArgs& args);

}  // namespace chanbase_cli

#endif  // CHANBASE_CLI_VERBS_H_

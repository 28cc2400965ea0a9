#include <memory>
#include <string>

#include "Commands.h"
#include "Compare.h"
#include "Options.h"

namespace chanbase_cli {

CommandRun DefineDupes(CommandForm* form) {
  form->about = "List the programs with the same name on the same transponder.";
  const auto file = std::make_shared<std::string>();
  AddFileArgument(form, file.get());
  form->footer =
      "'chanbase delete FILE --duplicates' keeps the first of each group.\n";
  return [file] { return RunDupes(*file); };
}

}  // namespace chanbase_cli

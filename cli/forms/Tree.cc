#include <memory>
#include <string>

#include "Commands.h"
#include "Inspect.h"
#include "Options.h"

namespace chanbase_cli {

CommandRun DefineTree(CommandForm* form) {
  form->about = "Show satellites, their transponders and their programs.";
  const auto file = AddFile(form);
  return [file] { return RunTree(*file); };
}

}  // namespace chanbase_cli

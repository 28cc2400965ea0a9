#include <memory>
#include <string>

#include "Commands.h"
#include "Inspect.h"
#include "Options.h"

namespace chanbase_cli {

CommandRun DefineInfo(CommandForm* form) {
  form->about = "Show the file's lengths, checksum, trailer and record counts.";
  const auto file = AddFile(form);
  return [file] { return RunInfo(*file); };
}

}  // namespace chanbase_cli

/*
 * Sets up the info command, which takes just a file; the closure dereferences the path only when
 * run, after parsing.
 */
#include <memory>
#include <string>

#include "Commands.h"
#include "Inspect.h"
#include "Options.h"
#include "Translate.h"

namespace chanbase_cli {

using chanbase_i18n::Tr;

CommandRun DefineInfo(CommandForm* form) {
  form->about =
      Tr("Show the file's lengths, checksum, trailer and record counts.");
  const auto file = AddFile(form);
  return [file] { return RunInfo(*file); };
}

}  // namespace chanbase_cli

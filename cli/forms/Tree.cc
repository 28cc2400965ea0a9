/*
 * Describes the tree command, whose one file argument is shared between the form and the closure
 * that reads it later.
 */
#include <memory>
#include <string>

#include "Commands.h"
#include "Inspect.h"
#include "Options.h"
#include "Translate.h"

namespace chanbase_cli {

using chanbase_i18n::Tr;

CommandRun DefineTree(CommandForm* form) {
  form->about = Tr("Show satellites, their transponders and their programs.");
  const auto file = AddFile(form);
  return [file] { return RunTree(*file); };
}

}  // namespace chanbase_cli
